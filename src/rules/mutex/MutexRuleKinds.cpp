/*
 * Holds the constant table from which the exclusion views and editors take their differences,
 * together with the lookups over it. The table is built on the first call of MutexRuleKinds and
 * then handed out by const reference, so the row pointers returned by the find functions stay
 * valid for the rest of the run. The three find functions share one linear scan and differ only in
 * the field they compare.
 */
#include "rules/mutex/MutexRuleKinds.h"

#include "grids/launch/PickerLaunchers.h"
#include "grids/rules/MutexRules.h"
#include "shell/session/MenuCommands.h"

namespace
{

// Rows are filled by position, so each value must stand in the field order of TMutexRuleKind; most
// fields are plain strings, and two swapped ones would still compile. Period rows leave the new
// and edit captions, both group captions and EditorKey2 empty, while slot rows leave EmptyRefusal
// empty. Class names, field names and layout keys must stay ASCII because they are read as
// Latin-1; captions are read as UTF-8.
QList<TMutexRuleKind> buildKinds()
{
    using M = TMutexRuleMode;
    const QList<TMutexColumn> teacherEditor{{"teacher_name", "教师名称", 70},
                                            {"teacher_group_name", "教研组", 70}};
    // Same fields as the slot editor's list; only the name column is wider, 120 instead of 70.
    const QList<TMutexColumn> teacherSectionEditor{{"teacher_name", "教师名称", 120},
                                                   {"teacher_group_name", "教研组", 70}};
    return {
        {M::Slot,
         MutexKind::TeacherSlot,
         100311,
         "Tfrmcourseteachermutex",
         "教师互斥设置",
         "教师互斥组",
         "ascourseteachermutex",
         {{"teacher_name", "互斥教师", 70},
          {"teacher_group_name", "教研组", 70},
          {"group_index_name", "组别", 70}},
         "ascourseteachermutexline",
         "btnTeacher",
         "教师信息",
         &ShowTeacherList,
         "spLeft",
         "Tfrmcourseteachermutexinfo",
         "教师互斥组",
         "新建教师互斥组",
         "编辑教师互斥组",
         "tsmutexteacher",
         "互斥教师组",
         "教师组1",
         "教师组2",
         teacherEditor,
         "ascourseteachermutexinfo1",
         "ascourseteachermutexinfo2",
         "导入教师",
         &PickManyTeachers,
         ""},
        {M::Slot,
         MutexKind::CourseSlot,
         100312,
         "Tfrmcoursecoursemutex",
         "课程互斥设置",
         "课程互斥组",
         "ascoursecoursemutex",
         {{"course_name", "互斥课程", 100}, {"group_index_name", "组别", 70}},
         "ascoursecoursemutexline",
         "btnCourseInfo",
         "课程信息",
         &ShowCourseList,
         "spLeft",
         "Tfrmcoursecoursemutexinfo",
         "课程互斥组",
         "新建课程互斥组",
         "编辑课程互斥组",
         "tsmutexcourse",
         "互斥课程组",
         "课程组1",
         "课程组2",
         {{"course_name", "课程名称", 100}},
         "ascoursecoursemutexinfo1",
         "ascoursecoursemutexinfo2",
         "导入课程",
         &PickManyCourses,
         ""},
        {M::Slot,
         MutexKind::PlaceSlot,
         100313,
         "Tfrmcourseplacemutex",
         "场地互斥设置",
         "场地互斥组",
         "ascourseplacemutex",
         {{"place_name", "互斥场地", 100}, {"group_index_name", "组别", 70}},
         "ascourseplacemutexline",
         "btnplace",
         "场地信息",
         &ShowPlaceList,
         "spLeft",
         "Tfrmcourseplacemutexinfo",
         "场地互斥组",
         "新建场地互斥组",
         "编辑场地互斥组",
         "tsmutexplace",
         "场地组",
         "场地组1",
         "场地组2",
         {{"place_name", "场地名称", 100}},
         "ascourseplacemutexinfo1",
         "ascourseplacemutexinfo2",
         "导入场地",
         &PickManyPlaces,
         ""},
        {M::Period,
         MutexKind::TeacherPeriod,
         100314,
         "Tfrmcourseteachersectionmutex",
         "教师节次互斥",
         "教师节次互斥组",
         "ascourseteachersectionmutex",
         {{"teacher_name", "教师名称", 120}, {"teacher_group_name", "教研组", 70}},
         "ascourseteachersectionmutexline",
         "btnTeacher",
         "教师信息",
         &ShowTeacherList,
         "spRgt",
         "Tfrmcourseteachersectionmutexinfo",
         "教师节次互斥",
         "",
         "",
         "tsteachergroup",
         "教师组",
         "",
         "",
         teacherSectionEditor,
         "ascourseteachersectionmutexinfo",
         "",
         "导入教师",
         &PickManyTeachers,
         "至少要选择一个教师"},
        {M::Period,
         MutexKind::CoursePeriod,
         100315,
         "Tfrmcoursecoursesectionmutex",
         "课程节次互斥",
         "课程节次互斥组",
         "ascoursecoursesectionmutex",
         {{"course_name", "互斥课程", 200}},
         "ascoursecoursesectionmutexline",
         "btnCourseInfo",
         "课程信息",
         &ShowCourseList,
         "spLeft",
         "Tfrmcoursecoursesectionmutexinfo",
         "课程节次互斥",
         "",
         "",
         "tscoursegroup",
         "课程组",
         "",
         "",
         {{"course_name", "课程名称", 100}},
         "ascoursecoursesectionmutexinfo",
         "",
         "导入课程",
         &PickManyCourses,
         "至少要选择一个课程"},
        {M::Period,
         MutexKind::PlacePeriod,
         100316,
         "Tfrmcourseplacesectionmutex",
         "场地节次互斥",
         "场地节次互斥组",
         "ascourseplacesectionmutex",
         {{"place_name", "互斥场地", 200}},
         "ascourseplacesectionmutexline",
         "btnplace",
         "场地信息",
         &ShowPlaceList,
         "spLeft",
         "Tfrmcourseplacesectionmutexinfo",
         "场地节次互斥",
         "",
         "",
         "tsplacegroup",
         "场地组",
         "",
         "",
         {{"place_name", "场地名称", 100}},
         "ascourseplacesectionmutexinfo",
         "",
         "导入场地",
         &PickManyPlaces,
         "至少要选择一个场地"},
    };
}

// Returns the address of the first row the predicate accepts, or null when there is none, so
// callers must test the result.
template <class Pred> const TMutexRuleKind *findKind(Pred pred)
{
    // The loop variable has to be a reference: with a copy, the returned address would point at a
    // local that is gone after the return.
    for (const TMutexRuleKind &k : MutexRuleKinds())
        if (pred(k))
            return &k;
    return nullptr;
}

} // namespace

const QList<TMutexRuleKind> &MutexRuleKinds()
{
    // A function-local static is initialised once, even when several threads make the first call,
    // and does not depend on the initialisation order of other source files.
    static const QList<TMutexRuleKind> kinds = buildKinds();
    return kinds;
}

// Compares with MutexType, not with the view id: MutexKind::PlaceSlot finds the row whose ViewId
// is 100313.
const TMutexRuleKind *FindMutexRuleKind(int mutexType)
{
    return findKind([mutexType](const TMutexRuleKind &k) { return k.MutexType == mutexType; });
}

// The whole name must match, case included. "Tfrmcourseplacemutex" finds the place slot row, while
// "Tfrmcourseplacemutexinfo" finds nothing here because it is an editor class.
const TMutexRuleKind *FindMutexRuleKindByView(const QString &viewClass)
{
    return findKind(
        [&viewClass](const TMutexRuleKind &k) { return viewClass == QLatin1String(k.ViewClass); });
}

// Counterpart for editor names: "Tfrmcourseplacemutexinfo" leads to the same place slot row that
// its view name finds.
const TMutexRuleKind *FindMutexRuleKindByEditor(const QString &editorClass)
{
    return findKind(
        [&editorClass](const TMutexRuleKind &k) { return editorClass == QLatin1String(k.EditorClass); });
}

QString MutexKindLabel(const TMutexRuleKind &kind)
{
    // The word comes back through the reference parameter, looked up by the rule type; the table
    // itself has no field for it.
    QString label;
    GetMutexObjectKindName(kind.MutexType, label);
    return label;
}
