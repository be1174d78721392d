/*
 * Holds the fixed table that lets one editor class serve seven kinds of object. The table is
 * filled once, on the first call of DisableKinds, and FindDisableKind looks a row up by its code.
 * A row mixes captions, field names, layout keys and a picker function, so much of what differs
 * between kinds is data here rather than branches in a form. The list lives until the program
 * ends, which is why the references and pointers handed out can be kept.
 */
#include "rules/disable/DisableKinds.h"

#include "grids/launch/PickerLaunchers.h"
#include "grids/rules/DisableRules.h"

namespace
{
using B = TDisableInfoButton;

// The class-course picker lets several courses of one class be ticked.
bool pickClassHours(TQMemTable &currentRows, TQMemTable &result)
{
    // TDisablePicker takes two tables only, so this wrapper fixes the third argument and gives
    // PickManyClassHours the shape the Pick member needs.
    return PickManyClassHours(currentRows, result, false);
}

// Each row is aggregate initialised, so its values go in by position in TDisableKind. A member
// added or moved in the struct needs the same change in all seven rows, and because many
// neighbours are plain strings, two swapped captions still compile. The editor reads captions as
// UTF-8 but field names, layout keys and its class name as Latin-1, so those have to stay ASCII.
QList<TDisableKind> buildKinds()
{
    QList<TDisableKind> kinds;
    // The one row with HasMarkList true. The view side splits a class into three columns, while
    // the editor shows the single class_complete_name, a field extraNameFields adds to the
    // editor's table.
    kinds << TDisableKind{
        DisableKind::Class,
        "Tfrmcourseclassdisablefixed",
        100301,
        "班级禁排固排",
        "禁排班级组",
        "班级组名",
        180,
        {{"dept_name", "学部名称", 70}, {"grade_name", "年级名称", 70}, {"class_name", "班级名称", 70}},
        "ascourseclassdisablefixed",
        "ascourseclassdisablefixedline",
        "班级",
        "班级组",
        "清空当前班级组",
        "清空所选班级组",
        "复制班级组",
        {B::ClassHours, B::ClassInfo, B::CheckData},
        true,
        "Tfrmcourseclassdisableinfo",
        "班级组禁固",
        "班级组",
        "导入班级",
        {{"class_complete_name", "班级名称", 120}},
        "ascourseclassdisableinfo",
        PickManyClasses,
        "至少要选择一个班级"};
    // The four editor fields are the same ones extraNameFields adds to the editor's table for this
    // kind. A column whose field is not in that table would have no data to show, so the two
    // places change together.
    kinds << TDisableKind{DisableKind::ClassHours,
                          "Tfrmcourseclasshoursdisable",
                          100302,
                          "班级课程禁排",
                          "禁排班级课程组",
                          "班级课程组名",
                          160,
                          {{"course_name", "课程名称", 70},
                           {"class_name", "班级名称", 70},
                           {"grade_name", "年级名称", 53},
                           {"dept_name", "学部", 53}},
                          "ascourseclasshoursdisable",
                          "ascourseclasshoursdisableline",
                          "班级课程",
                          "班级课程组",
                          "清空当前课程",
                          "清空所选课程",
                          "复制禁排",
                          {B::ClassInfo, B::ClassHours},
                          false,
                          "Tfrmcourseclasshoursdisableinfo",
                          "班级课程组禁排",
                          "班级课程组",
                          "导入班级课程",
                          {{"course_name", "课程名称", 120},
                           {"class_name", "班级名称", 90},
                           {"grade_name", "年级名称", 70},
                           {"dept_name", "学部", 70}},
                          "ascourseclasshoursdisableinfo",
                          pickClassHours,
                          "至少要选择一个班级课程"};
    // The editor's only column reads course_name, which extraNameFields does not add for this
    // kind, so it relies on DisableObjectNameField giving that field.
    kinds << TDisableKind{DisableKind::Course,
                          "Tfrmcoursecoursedisable",
                          100303,
                          "课程排课设置",
                          "禁排课程组",
                          "课程组名",
                          180,
                          {{"course_name", "课程名称", 120}},
                          "ascoursecoursedisable",
                          "ascoursecoursedisableline",
                          "课程",
                          "课程组",
                          "清空当前课程",
                          "清空所选课程",
                          "复制禁排",
                          {B::CourseInfo},
                          false,
                          "Tfrmcoursecoursedisableinfo",
                          "课程组禁排",
                          "课程组",
                          "导入课程",
                          {{"course_name", "课程名称", 120}},
                          "ascoursecoursedisableinfo",
                          PickManyCourses,
                          "至少要选择一个课程"};
    // KindCaption and GroupLabel are the same word here; in the other rows they differ, as in 课程
    // and 课程组.
    kinds << TDisableKind{DisableKind::TeacherGroup,
                          "Tfrmcourseteachergroupdisable",
                          100304,
                          "教研组排课设置",
                          "禁排教研组",
                          "教研组名称",
                          180,
                          {{"teacher_group_name", "教研组名称", 120}},
                          "ascourseteachergroupdisable",
                          "ascourseteachergroupdisableline",
                          "教研组",
                          "教研组",
                          "清空当前教研组",
                          "清空所选教研组",
                          "复制禁排",
                          {B::TeacherGroup},
                          false,
                          "Tfrmcourseteachergroupdisableinfo",
                          "教研组禁排",
                          "教研组",
                          "导入教研组",
                          {{"teacher_group_name", "教研组名称", 120}},
                          "ascourseteachergroupdisableinfo",
                          PickManyTeacherGroups,
                          "至少要选择一个教研组"};
    // The view and the editor keep separate column lists: teacher_group_name is 教研组 at width 120
    // in the first and 教研组名称 at 80 in the second, and a change to one does not reach the other.
    kinds << TDisableKind{DisableKind::Teacher,
                          "Tfrmcourseteacherdisable",
                          100305,
                          "教师排课设置",
                          "禁排教师组",
                          "教师组名",
                          180,
                          {{"teacher_name", "教师名称", 120}, {"teacher_group_name", "教研组", 120}},
                          "ascourseteacherdisable",
                          "ascourseteacherdisableline",
                          "教师",
                          "教师组",
                          "清空当前教师组",
                          "清空所选教师组",
                          "复制教师组禁排",
                          {B::Teacher},
                          false,
                          "Tfrmcourseteacherdisableinfo",
                          "教师组禁排",
                          "教师组",
                          "导入教师",
                          {{"teacher_name", "教师名称", 120}, {"teacher_group_name", "教研组名称", 80}},
                          "ascourseteacherdisableinfo",
                          PickManyTeachers,
                          "至少要选择一个教师"};
    // The empty braces mean no information buttons, the only row without one. They must stay,
    // since leaving them out would shift the values after them by one member. The editor looks
    // this kind's object ids up in school.class, as it does for classes.
    kinds << TDisableKind{DisableKind::ClassTeacher,
                          "Tfrmcourseclassteacherdisable",
                          100306,
                          "班主任排课设置",
                          "禁排班主任组",
                          "班主任组名",
                          160,
                          {{"class_teacher_name", "班主任", 120}, {"class_complete_name", "班级名称", 120}},
                          "ascourseclassteacherdisable",
                          "ascourseclassteacherdisableline",
                          "班主任",
                          "班主任组",
                          "清空当前班主任",
                          "清空所选班主任",
                          "复制禁排",
                          {},
                          false,
                          "Tfrmcourseclassteacherdisableinfo",
                          "班主任组禁排",
                          "班主任组",
                          "导入班主任",
                          {{"class_teacher_name", "班主任", 120}, {"class_complete_name", "班级名称", 80}},
                          "ascourseclassteacherdisableinfo",
                          PickManyClassTeachers,
                          "至少要选择一个班主任"};
    // As in the other rows, the group grid, the object grid and the editor grid have three
    // different layout keys, and no key is used by two rows.
    kinds << TDisableKind{DisableKind::Place,
                          "Tfrmcourseplacedisable",
                          100307,
                          "场地排课设置",
                          "禁排场地组",
                          "场地组名",
                          160,
                          {{"place_name", "场地名称", 120}},
                          "ascourseplacedisable",
                          "ascourseplacedisableline",
                          "场地",
                          "场地组",
                          "清空当前场地",
                          "清空所选场地",
                          "复制禁排",
                          {B::Place},
                          false,
                          "Tfrmcourseplacedisableinfo",
                          "场地组禁排",
                          "场地组",
                          "导入场地",
                          {{"place_name", "场地名称", 120}},
                          "ascourseplacedisableinfo",
                          PickManyPlaces,
                          "至少要选择一个场地"};
    return kinds;
}
} // namespace

const QList<TDisableKind> &DisableKinds()
{
    // A local static is initialised on first use, once even with several threads, so it does not
    // depend on the order in which globals of other files start. Being const, the list cannot grow
    // and move its rows, which TDisableRuleEditor counts on because it stores a reference to one.
    static const QList<TDisableKind> kinds = buildKinds();
    return kinds;
}

const TDisableKind *FindDisableKind(int code)
{
    // The loop variable is a reference into the shared list; with a copy, the returned pointer
    // would dangle as soon as the function ended.
    for (const TDisableKind &k : DisableKinds())
        if (k.Code == code)
            return &k;
    return nullptr;
}
