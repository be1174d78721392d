#pragma once
// The writes of merged classes (course.class.merge with its member lines in
// course.class.merge.line): one merged class from the editor, and the
// workbook import that resolves "course,grade,class|…" texts into lessons
// of the teaching plan. Each is one command document.
#include "coursedata/MergeChecks.h"
#include "schooldata/lists/SchoolImports.h"

#include <QList>
#include <QString>

class TQMemTable;
class TRemoteApi;

struct TMergeRecord {
    int Id = 0; // 0: a new record
    QString Name;
    QString Line;
    int Counts[MergeCountCount] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    int Sequence = 0;
    bool Active = true;
};

// Writes the record and exactly the given lessons as its lines: lines of
// lessons no longer listed are deleted, the others kept. Answers the
// record id, 0 when the write failed (the data layer told why).
int SaveClassMerge(TRemoteApi &api, const TMergeRecord &record, const QList<int> &classHoursIds);

// Rows carry merge_class_line and the nine counts. Each part is looked up
// as course, grade and class among the plan rows (exact names); parts that
// find none are listed ("第%d行：[%s]"), and so are rows whose counts give
// no period, which are left out. A row whose set of lessons equals a
// stored merged class (or an earlier row) updates it; any other row with a
// lesson adds a merged class.
TImportOutcome ImportClassMerges(TRemoteApi &api, const TQMemTable &rows);
