#pragma once
// The writes of cross-class consecutive rules (course.cross.class.consecutive
// with their class courses in course.cross.class.consecutive.line): one rule
// from the editor, and the workbook import that resolves
// "course,grade,class|…" texts into class courses of the teaching plan. Each
// is one command document (one transaction).
#include "schooldata/lists/SchoolImports.h"

#include <QList>
#include <QString>

class TQMemTable;
class TRemoteApi;

struct TCrossClassRecord {
    int Id = 0; // 0: a new rule
    QString Name;
    QString Line;
    int ContinuousCount = 1;
    int MorningCount = 0;
    int EveningCount = 0;
    int Sequence = 0;
    bool Active = true;
};

// One class course of a rule as the texts are built from it.
struct TCrossClassLesson {
    int ClassHoursId = 0;
    int ClassId = 0;
    QString Course;
    QString Grade;
    QString Class;
};

// The course names joined by "," and the "course,grade,class" parts joined
// by "|", in line order.
QString CrossClassNameText(const QList<TCrossClassLesson> &lessons);
QString CrossClassLineText(const QList<TCrossClassLesson> &lessons);

// The editor's refusals as bullet lines, empty when the rule may be saved:
// no line, fewer than two, a class listed twice, a regular count below 1.
QString CrossClassRefusals(const QList<TCrossClassLesson> &lessons, int continuousCount);

// Writes the rule and exactly the given class courses as its lines, in
// their order (sequence 1, 2, …): lines of class courses no longer listed
// are deleted, the others keep their ids. Answers the rule's id, 0 when the
// write failed (the data layer told why).
int SaveCrossClassRule(TRemoteApi &api, const TCrossClassRecord &record, const QList<int> &classHoursIds);

// Rows carry cross_class_consecutive_line and the three counts. Each part
// of the text is matched whole against "course,grade,class" of the plan's
// class courses, so a "," inside a name still matches; parts that find
// none ("第%d行：未找到【%s】"), a second class course of one class, rows
// whose counts are out of range and filled rows without a detail text are
// listed; blank rows are passed over. A row whose set of class
// courses equals a stored rule (or an earlier row) updates it; any other
// row with a class course adds a rule.
TImportOutcome ImportCrossClassRules(TRemoteApi &api, const TQMemTable &rows);
