#pragma once
// One teaching-plan record (course.class.hours) with its lines
// (course.class.hours.line) as the class-hours editor edits it: the checks
// of an OK press, the combined name texts and the one-batch save.
#include <QList>
#include <QString>
#include <QStringList>

class TRemoteApi;

// One line: a course, its teacher, an optional place and the week type
// (0 every week, 1 单周, 2 双周). Names are the texts shown in the editor.
struct TPlanLine {
    int CourseId = 0;
    QString CourseName;
    int TeacherId = 0;
    QString TeacherName;
    int TeacherGroupId = 0;
    QString TeacherGroupName;
    int PlaceId = 0;
    QString PlaceName;
    int WeekNum = 0;
};

// The nine hour and consecutive counts, in the order of the editor.
inline constexpr int PlanHourCount = 9;
// weekly_class_hours, continuous_count, continuous_qty, then the morning and
// the evening triples.
const char *PlanHourField(int index);

struct TPlanRecord {
    int Id = 0;      // > 0: the stored record is updated and its lines pruned
    int ClassId = 0; // < 1: no class chosen
    int Hours[PlanHourCount] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    int Sequence = 0;
    QList<TPlanLine> Lines;
};

// The combined texts of a record's lines: courses with "(单)"/"(双)" joined
// by "&" (repeats kept); teachers, groups and places joined by "&", a name
// left out only when it equals the whole text built so far.
struct TPlanAllNames {
    QString Course;
    QString Teacher;
    QString TeacherGroup;
    QString Place;
};
TPlanAllNames BuildPlanAllNames(const QList<TPlanLine> &lines);

// The refusals of an OK press, in the order they are shown (each ending in
// "，操作被取消"); empty when the record may be saved.
QStringList CheckPlanRecord(const TPlanRecord &record);

// Saves the record and exactly its lines in one command document: a new
// record gets a reserved id; a stored one (Id > 0) is updated, lines kept
// unchanged keep their ids, lines no longer listed are deleted. The row's
// name is ClassHoursDisplayName of the class and the course text. Answers
// the record id, 0 when the save failed (msg says why; the data layer has
// shown it when showErrors).
int SavePlanRecord(TRemoteApi &api, const TPlanRecord &record, QString &msg, bool showErrors = true);

// The lines of a stored record in the order of their ids; false when the
// query failed (lines then empty).
bool LoadPlanLines(TRemoteApi &api, int recordId, QList<TPlanLine> &lines);

// The next free display order of the plan records.
int NextPlanSequence(TRemoteApi &api);
