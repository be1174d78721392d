#pragma once
// The conditions of the teacher list beyond its name search: the group of
// the tree node, the teachers on plan lines of ticked grades, and the class
// teachers included, left out or shown alone.
#include <QList>
#include <QString>

class TRemoteApi;

enum class TClassTeacherFilter { Include, Exclude, Only };

// The node's group: above 1 that group, 1 the teachers without a group, the
// root (0) every teacher.
QString TeacherGroupCondition(int node);

// " and ( id in(…) ) " over the teachers of the plan lines matching the
// grade condition (" and ( grade_id = … ) "); empty when the condition is
// empty or no plan line matches, so the list stays unfiltered by grade.
QString GradeTeacherCondition(TRemoteApi &api, const QString &gradeCondition);

// The class teachers of all classes, each once, in class order.
QList<int> LoadClassTeacherIds(TRemoteApi &api);

// " and id not in (…) " or " and id in (…) " over the class teachers; with
// none, "不包含" leaves every teacher and "仅显示" shows nobody.
QString ClassTeacherCondition(TClassTeacherFilter filter, const QList<int> &classTeachers);
