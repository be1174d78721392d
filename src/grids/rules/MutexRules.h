#pragma once
// Mutual-exclusion rules: one course.mutex header per rule, its objects in
// course.mutex.object (group_index 0 for one group, 1 and 2 for two) and
// its marked slots or weekdays in course.mutex.line. These routines list,
// fill, check, save and delete rules for the rule editors, the exclusion
// grid and the weekday workbook; they keep no state. Reads go through
// query lists, writes through one command document each.
#include <QString>

class TQMemTable;
class TRemoteApi;

// Rule kinds (mutex_type): exclusion within marked slots, by period group
// and by weekday, each for teachers, courses and places.
namespace MutexKind
{
constexpr int TeacherSlot = 2001;
constexpr int CourseSlot = 2002;
constexpr int PlaceSlot = 2003;
constexpr int TeacherPeriod = 2201;
constexpr int CoursePeriod = 2202;
constexpr int PlacePeriod = 2203;
constexpr int TeacherWeekday = 2301;
constexpr int CourseWeekday = 2302;
constexpr int PlaceWeekday = 2303;
} // namespace MutexKind

enum class MutexFamily { None, Slot, Period, Weekday };
MutexFamily MutexFamilyOf(int mutexType);
// Teacher kinds carry the teacher group columns in their object lists.
bool IsTeacherMutexKind(int mutexType);

// "teacher_id" / "course_id" / "place_id"; field is left as it was for
// unknown codes.
void GetMutexObjectField(int mutexType, QString &field);
// "教师" / "课程" / "场地"; caption is left as it was for unknown codes.
void GetMutexObjectKindName(int mutexType, QString &caption);
// "teacher_id" -> "teacher_name".
QString MutexObjectNameField(const QString &objectField);

// The weekday query of the current week type (project setting
// "asweektype"): where text with its order, and the field list.
void BuildWeekdayFilter(QString &where, QString &fields);

// Gives both lists the object-list fields of the kind (checked, id, object
// column, name column, teacher group columns for teacher kinds), closed.
void PrepareMutexObjectDataset(int mutexType, TQMemTable &list1, TQMemTable &list2);

// Appends one line per object found in both groups to msg; true when any.
bool CheckMutexGroupOverlap(int mutexType, const TQMemTable &group1, const TQMemTable &group2, QString &msg);
// True when the rule may NOT be saved; msg then holds one bullet line per
// problem (empty groups, fewer than two objects, objects in both groups).
bool ValidateMutexGroups(int mutexType, const TQMemTable &group1, const TQMemTable &group2, bool isGroup,
                         QString &msg);

// Rule texts. Each answers false (texts empty) when the lists are not
// filled: group 1 always, group 2 for two groups, a weekday for the
// weekday family, an object for the period family.
bool BuildMutexRuleTexts(int mutexType, const TQMemTable &group1, const TQMemTable &group2, bool isGroup,
                         QString &name, QString &objectList);
// weekdays: the chosen weekdays with a "name" column.
bool BuildWeeklyMutexTexts(int mutexType, const TQMemTable &group1, const TQMemTable &group2,
                           const TQMemTable &weekdays, bool isGroup, QString &name, QString &objectList,
                           QString &weeklyList);
bool BuildSectionMutexTexts(int mutexType, const TQMemTable &objects, QString &name, QString &objectList);

// The rules of a kind (id, name, is_global, is_group, is_class, active,
// sequence, checked 0) by sequence, then id; emptied first, closed when empty.
bool LoadMutexRuleList(TRemoteApi &api, TQMemTable &dest, int mutexType);
// The objects of one rule by group, with group_index_name and checked 0.
bool LoadMutexObjects(TRemoteApi &api, TQMemTable &dest, int orderId, int mutexType);
// Loads a rule's objects into its group lists (group 1 and 2, or all into
// group 1 for a one-group rule).
bool FilterMutexGroup(TRemoteApi &api, TQMemTable &group1, TQMemTable &group2, int orderId, int mutexType,
                      bool isGroup);
// Adds the source rows whose object is not yet in dest (dest keeps its rows).
void MergePickedMutexObjects(int mutexType, TQMemTable &source, TQMemTable &dest);
// Drops every row whose "checked" is not 0.
void DeleteCheckedMutexObjects(int mutexType, TQMemTable &list);

// Save routines: an insert, or an update of api.CurrentId in edit mode
// where objects (and weekday lines) no longer listed, and the rows of the
// other group layout, are deleted in the same document. A rule that may
// not be saved answers false with the reason in msg and writes nothing; a
// failed document answers false after the data layer's message (msg empty).
bool SaveMutexRule(TRemoteApi &api, int mutexType, const TQMemTable &group1, const TQMemTable &group2,
                   int sequence, bool isGlobal, bool isGroup, bool active, QString &msg);
bool SaveSectionMutexRule(TRemoteApi &api, int mutexType, const TQMemTable &objects, int sequence,
                          bool active, QString &msg);
// weekdays: the chosen weekdays with "id" and "name". After an insert
// api.CurrentId holds the new rule's id.
bool SaveWeeklyMutexRule(TRemoteApi &api, int mutexType, const TQMemTable &group1, const TQMemTable &group2,
                         const TQMemTable &weekdays, int sequence, bool isClass, bool isGroup, bool active,
                         QString &msg);

// The checked rules of the list, or the current one when none is checked,
// with their lines and objects, in one document.
bool DeleteMutexRules(TRemoteApi &api, TQMemTable &ruleList);

// A weekday rule's objects into its group lists and its weekday ids
// ("weekly_id") into weekdayLines, in one query request.
bool LoadWeeklyMutexObjects(TRemoteApi &api, TQMemTable &group1, TQMemTable &group2, TQMemTable &weekdayLines,
                            int orderId, int mutexType, bool isGroup);
