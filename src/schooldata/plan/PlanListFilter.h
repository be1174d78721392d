#pragma once
// The row filter of the teaching-plan view: the condition a node of the
// class tree or of the teacher tree puts on the plan rows, the name
// columns that node leaves worth showing, and the search text's condition.
// Outside texts are matched literally.
#include <QString>

class TRemoteApi;

// Which of the five name columns the grid shows.
struct TPlanNameColumns {
    bool Dept = true;
    bool Grade = true;
    bool Class = true;
    bool TeacherGroup = true;
    bool Teacher = true;
};

struct TPlanNodeFilter {
    QString Condition; // " and ..." or empty (every row)
    TPlanNameColumns Columns;
};

// A node of the department > grade > class tree (keys 0 where the node has
// none). A class node hides the three names it fixes, a grade node the
// department and grade, a department node the department.
TPlanNodeFilter ClassNodeFilter(int deptId, int gradeId, int classId);

// "id in (…)" over the plan rows that own a line matching lineCondition
// (a condition on course.class.hours.line), " 1 <> 1" when no line matches.
// False when the read failed (the data layer has told why).
bool BuildTeacherPlanFilter(TRemoteApi &api, const QString &lineCondition, QString &filter);

// A node of the teacher group > teacher tree; reads the lines of the group
// or teacher. A group node hides the group column, a teacher node both.
bool TeacherNodeFilter(TRemoteApi &api, int groupId, int teacherId, TPlanNodeFilter &out);

// " and (class_name like … or course_all_name like … or teacher_all_name
// like …)" for a search text (trimmed first), empty for a blank one.
QString PlanSearchCondition(const QString &text);

// The order of the plan rows: department, grade, class, then the row's own
// display order.
QString PlanListOrder();

// The whole where text of the plan rows of a node and a search text.
QString PlanListWhere(const TPlanNodeFilter &node, const QString &searchText);
