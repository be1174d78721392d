#pragma once
// Launchers of the tick-tree pickers. Each creates its picker by class
// name, loads and expands its tree, ticks the caller's current rows (their
// "id" fields receive the tree's node keys), shows it modally and, on OK,
// loads Result with the chosen list (its fields and rows exactly); Result
// is left as it was otherwise. Answers true on OK. A picker not built yet
// answers "该功能尚未完成" and false.
//
// CurrentRows must carry the picker's key column (class_id,
// class_hours_id, teacher_id, place_id, course_id, teacher_group_id) and
// an integer "id" field.
class TQMemTable;

bool PickManyClasses(TQMemTable &currentRows, TQMemTable &result);
// With oneLessonPerClass at most one lesson of a class can be chosen.
bool PickManyClassHours(TQMemTable &currentRows, TQMemTable &result, bool oneLessonPerClass);
bool PickManyClassTeachers(TQMemTable &currentRows, TQMemTable &result);
bool PickManyTeachers(TQMemTable &currentRows, TQMemTable &result);
bool PickManyPlaces(TQMemTable &currentRows, TQMemTable &result);
bool PickManyCourses(TQMemTable &currentRows, TQMemTable &result);
bool PickManyTeacherGroups(TQMemTable &currentRows, TQMemTable &result);
