#pragma once
// Small services over courses, classes and teaching-plan rows shared by the
// school-data views, the plan views, the data-reset tool and the plan
// imports. Every read goes through the query lists of the caller's data
// object; every write is one command batch run in one transaction.
#include <QList>
#include <QString>

class TRemoteApi;
class TQMemTable;

// Non-public courses ("id,name,alias,complete_name,short_name,sequence"),
// ordered by sequence and id; answers whether the query succeeded.
bool LoadCourses(TRemoteApi &api, TQMemTable &dataset);

// Classes matching `where` (id, name, grade, department and class teacher);
// an open dataset is emptied first.
void LoadClasses(TRemoteApi &api, TQMemTable &dataset, const QString &where);

// The field list with which the plan list views query plan rows.
QString GetClassHoursFieldList(bool withCounts);

// "单周" for 1, "双周" for 2, otherwise empty.
QString GetWeekTypeName(int weekType);

// The timetable condition "class_hours_id in (…)" over the plan rows that own
// a line matching `where` (ids in the order of the answer). False, with an
// empty filter, for an empty where text, a failed query or no rows.
bool GetClassHoursIdFilter(TRemoteApi &api, const QString &where, QString &filter);

// A class's full name: its complete name, else grade and class name joined.
QString ClassFullName(const QString &completeName, const QString &gradeName, const QString &className);

// The name a plan row shows for itself: the class's full name, a space and
// the course text ("高一(1)班 数学").
QString ClassHoursDisplayName(const QString &classFullName, const QString &courseText);

// One plan line as the combined names read it.
struct TClassHoursNameLine {
    QString Course, Teacher, TeacherGroup, Place;
    int WeekNum = 0;
};
struct TClassHoursNames {
    QString Course, Teacher, TeacherGroup, Place;
};
// The combined names of a plan row from its lines, taken in week order (the
// order of the lines within a week kept): every course joined by "&", with
// "(单)"/"(双)" for odd/even weeks; a teacher, group or place is appended
// unless it equals the whole text so far (A,A → A; A,B,B → A&B&B). Every
// plan writer and the rebuild use it, so a refresh never rewrites a saved row.
TClassHoursNames BuildClassHoursNames(QList<TClassHoursNameLine> lines);

// Recomputes the combined name texts (courses, teachers, groups, places) and
// the display name of every plan row from its lines and writes the rows that
// changed in one batch. Answers -1 when a read or the write failed, 0 when
// nothing changed, else the number of rows written.
int RebuildClassHoursNames(TRemoteApi &api, QString *msg = nullptr);
