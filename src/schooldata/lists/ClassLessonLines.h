#pragma once
// The class-course lines of the editors that pick lessons of the teaching
// plan for one record (merged classes, cross-class rules): the table
// (checked, id, class_hours_id, class_id and the names), its grid columns,
// the stored lines of a record, and what the picker hands back.
#include <QHash>
#include <QSet>
#include <QString>

class TBaseDBGridEh;
class TDataGrid;
class TQMemTable;
class TRemoteApi;

// Closes the table and defines the line fields.
void DefineClassLessonLines(TQMemTable &lines);
// The lines grid of an editor: course, teacher, class, grade and
// department, left aligned, a tick column, read-only, its layout saved
// under moduleNo.
void SetUpClassLessonGrid(TBaseDBGridEh &helper, TDataGrid *grid, TQMemTable &lines, const QString &moduleNo);

struct TLineAppend {
    bool SkipNoLesson = false; // rows without a lesson are left out
    // A row of a class already listed is left out too, unless its lesson
    // is one of FormerLessons.
    bool OneLessonPerClass = false;
    QSet<int> FormerLessons;
};
// Appends the rows whose lesson is not listed yet, then goes to the first.
void AppendClassLessonLines(TQMemTable &lines, const TQMemTable &rows, const TLineAppend &how = {});

// The stored lines of the record orderId in lineModel, ordered by orderBy.
bool QueryClassLessonLines(TRemoteApi &api, const QString &lineModel, const QString &orderBy, int orderId,
                           TQMemTable &rows);

// The class of each listed lesson.
QHash<int, int> LineClasses(const TQMemTable &lines);
// Pre-ticked picker rows may come back without their class: takes it from
// classOf (lesson -> class).
void FillMissingClasses(TQMemTable &rows, const QHash<int, int> &classOf);

// Deletes the ticked rows (checked = 1) and goes to the first; false when
// the table had no rows.
bool DeleteCheckedLines(TQMemTable &lines);
