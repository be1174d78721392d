#pragma once
// The writes and checks of the public-course list that take many rows: the
// workbook import (one command document, matched by name among the public
// courses only) and the fixed slots that keep a course from being deleted.
#include <QHash>
#include <QList>

class TQMemTable;
class TRemoteApi;
struct TImportOutcome;

// Rows with name, complete_name, short_name and sequence. A row whose name
// matches a public course updates it, else adds one; a later row of the same
// name and a row without a name are listed, not written. Names, short names
// and display order as the sheet gives them (a blank or non-numeric order
// keeps the stored one); pinyin initials rebuilt; the course active.
TImportOutcome ImportPublicCourses(TRemoteApi &api, const TQMemTable &rows);

// The number of forbidden-slot lines that fix each of the courses in a
// slot (courses without any are left out); false when the read failed.
bool CountFixedSlots(TRemoteApi &api, const QList<qint64> &courseIds, QHash<qint64, int> &counts);
