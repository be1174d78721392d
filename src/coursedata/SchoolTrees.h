#pragma once
// School and course trees: flat tables (id, name, parent_id, img_state and
// the kind's own fields) from which pickers and tree views build their trees.
// The root row has node id 0, caption "全部" and parent -1; first-level nodes
// have parent 0. Trees of several levels number their nodes from 1001 level
// by level; one-level trees use the record id as node id. img_state: 0 root
// and inner nodes, 1 unlocked leaf, 3 locked leaf.
//
// Every entry point reads through one query request of the caller's data
// object and answers True when the tree was copied into `dest` (which is left
// as it was otherwise).
#include <QString>

class TRemoteApi;
class TQMemTable;

// Adds 1 to the counter and answers the new value.
int IncAndGet(int &counter);

bool LoadDeptGradeTree(TRemoteApi &api, TQMemTable &dest, int &firstGradeNode);

// Departments, grades and the classes matching `classCondition`; with
// teacherCaption the class captions read "class-class teacher".
bool BuildClassTree(TRemoteApi &api, TQMemTable &dest, const QString &classCondition, int &firstClassNode,
                    bool teacherCaption = false);
bool LoadClassTree(TRemoteApi &api, TQMemTable &dest, int &firstClassNode);
bool LoadClassTreeExcept(TRemoteApi &api, TQMemTable &dest, int classId);
bool LoadClassTreeWithClassTeacher(TRemoteApi &api, TQMemTable &dest, int classId);

// Teacher groups with their teachers; teachers whose group is missing come
// under the node "未分组教师" (teacher_group_id 0), shown only when needed.
bool BuildTeacherTree(TRemoteApi &api, TQMemTable &dest, const QString &teacherCondition,
                      int &firstTeacherNode);
bool LoadTeacherTree(TRemoteApi &api, TQMemTable &dest, int &firstTeacherNode);
bool LoadTeacherTreeExcept(TRemoteApi &api, TQMemTable &dest, int teacherId);

bool BuildTeacherGroupTree(TRemoteApi &api, TQMemTable &dest, const QString &condition, int &firstGroupId);
bool LoadTeacherGroupTreeExcept(TRemoteApi &api, TQMemTable &dest, int groupId);

bool BuildPlaceTree(TRemoteApi &api, TQMemTable &dest, const QString &condition, int &firstPlaceId);
bool LoadPlaceTree(TRemoteApi &api, TQMemTable &dest, int &firstPlaceId);
bool LoadPlaceTreeExcept(TRemoteApi &api, TQMemTable &dest, int placeId);

bool BuildCourseTree(TRemoteApi &api, TQMemTable &dest, const QString &condition, int &firstCourseId);
bool LoadCourseTreeExcept(TRemoteApi &api, TQMemTable &dest, int courseId);

// Grades with one node per teacher who has plan lines in the grade.
bool LoadGradeTeacherTree(TRemoteApi &api, TQMemTable &dest, int &firstTeacherNode);

// Departments, grades, classes and the plan rows matching `where`.
bool LoadClassHoursTree(TRemoteApi &api, TQMemTable &dest, int &firstNode, const QString &where);
bool LoadClassHoursTreeExcept(TRemoteApi &api, TQMemTable &dest, int classHoursId);

// The active lesson periods ordered by period type and index; an open dest
// is emptied first. Answers whether the query succeeded.
bool LoadSectionPeriods(TRemoteApi &api, TQMemTable &dest);

// Filters a period table by period type: morning reading (1), regular lessons
// (2 to 4), evening study (5). All three chosen leaves the filter as it was;
// none chosen shows no rows.
void FilterPeriodsByTimeType(TQMemTable &dataset, bool morning, bool regular, bool evening);
