/*
 * Declares, as data, what sets the pickers apart. A spec's LoadTree fills the tree, ConditionField
 * decides which rows are objects, Fields describes how a chosen row is built from a tree row, and
 * KeyField matches the caller's rows. The specs are function-local statics, built on first use and
 * handed out by reference, because the pickers keep that reference. The initialisers are
 * positional, so their order must follow the members of TTickPickerSpec.
 */
#include "schooldata/pickers/TickPickerSpec.h"

#include "coursedata/SchoolTrees.h"

#include <QString>

namespace
{
// The loaders as the pickers call them: nothing left out.
bool classHoursTree(TRemoteApi &api, TQMemTable &dest)
{
    // Receives an output of the loader that the picker has no use for. The condition "1=1" holds
    // for every row.
    int ignored = 0;
    return LoadClassHoursTree(api, dest, ignored, QStringLiteral("1=1"));
}
// This wrapper, like its neighbours, exists because the spec's function pointer takes just an api
// and a destination, while the loader wants a further argument.
bool classTeacherTree(TRemoteApi &api, TQMemTable &dest)
{
    return LoadClassTreeWithClassTeacher(api, dest, 0);
}
bool courseTree(TRemoteApi &api, TQMemTable &dest)
{
    return LoadCourseTreeExcept(api, dest, 0);
}
bool placeTree(TRemoteApi &api, TQMemTable &dest)
{
    return LoadPlaceTreeExcept(api, dest, 0);
}
bool teacherTree(TRemoteApi &api, TQMemTable &dest)
{
    return LoadTeacherTreeExcept(api, dest, 0);
}
bool teacherGroupTree(TRemoteApi &api, TQMemTable &dest)
{
    return LoadTeacherGroupTreeExcept(api, dest, 0);
}
} // namespace

bool LoadWholeClassTree(TRemoteApi &api, TQMemTable &dest)
{
    return LoadClassTreeExcept(api, dest, 0);
}

// Returns by value so that a caller can extend its copy before keeping it. Text pointers are
// stored as given, not copied, so they must outlive the spec; string literals do. LessonTools
// keeps its default of false.
TTickPickerSpec ClassTickSpec(const char *caption, const char *model,
                              bool (*loadTree)(TRemoteApi &, TQMemTable &), const char *conditionField,
                              const char *layoutKey, const char *refusalText)
{
    return {caption,
            "tsClass",
            "已选班级",
            model,
            loadTree,
            "class_id",
            conditionField,
            {{"id", false, "id"},
             {"class_id", false, "class_id"},
             {"grade_id", false, "grade_id"},
             {"dept_id", false, "dept_id"},
             {"class_name", true, "name"},
             {"grade_name", true, "grade_name"},
             {"dept_name", true, "dept_name"}},
            {{"class_name", "班级名称", 90}, {"grade_name", "年级名称", 90}, {"dept_name", "学部", 90}},
            layoutKey,
            "asClassData",
            refusalText};
}

// Extends the common class spec inside a lambda that runs once, on the first call. The added
// class_complete_name is the last field of a chosen row and has no grid column, so it is handed on
// without being shown.
const TTickPickerSpec &ClassPickerSpec()
{
    static const TTickPickerSpec spec = [] {
        TTickPickerSpec s = ClassTickSpec("选择班级", "course.class", LoadWholeClassTree, "class_id",
                                          "asselcheckedclass", "至少勾选一个班级");
        s.Fields.push_back({"class_complete_name", true, "class_complete_name"});
        return s;
    }();
    return spec;
}

// Key and condition are both class_hours_id, so department, grade and class rows with 0 there are
// never listed. The "checked" field has no source and is always 0. The closing true switches
// LessonTools on.
const TTickPickerSpec &ClassHoursPickerSpec()
{
    static const TTickPickerSpec spec{"选择班级课时",
                                      "tsClass",
                                      "已选班级课时",
                                      "course.class.hours",
                                      classHoursTree,
                                      "class_hours_id",
                                      "class_hours_id",
                                      {{"checked", false, nullptr},
                                       {"id", false, "id"},
                                       {"class_hours_id", false, "class_hours_id"},
                                       {"class_hours_name", true, "course_name", "class_hours_name", true},
                                       {"class_id", false, "class_id"},
                                       {"course_name", true, "course_name"},
                                       {"teacher_name", true, "teacher_name"},
                                       {"class_name", true, "class_name"},
                                       {"grade_name", true, "grade_name"},
                                       {"dept_name", true, "dept_name"}},
                                      {{"course_name", "课程名称", 90},
                                       {"teacher_name", "教师名称", 100},
                                       {"class_name", "班级名称", 90},
                                       {"grade_name", "年级名称", 90},
                                       {"dept_name", "学部", 90}},
                                      "asselclass",
                                      "asClassHoursData",
                                      "至少勾选一个班级课时",
                                      true};
    return spec;
}

// Condition and key differ here. A class whose class_teacher_id is 0 is no object, so ticking it
// lists nothing. Rows are matched by class_id, so the list goes by class and not by teacher: if
// classes 5 and 6 both have teacher 9, ticking both gives two rows for 9.
const TTickPickerSpec &ClassTeacherPickerSpec()
{
    static const TTickPickerSpec spec{
        "选择班主任",
        "tsCourse",
        "已选班主任组",
        "course.class",
        classTeacherTree,
        "class_id",
        "class_teacher_id",
        {{"id", false, "id"},
         {"class_teacher_id", false, "class_teacher_id"},
         {"class_teacher_name", true, "class_teacher_name"},
         {"class_id", false, "class_id"},
         {"class_name", true, "class_name"},
         {"class_complete_name", true, "class_complete_name"}},
        {{"class_teacher_name", "班主任", 90}, {"class_complete_name", "班级名称", 90}},
        "asselcheckedclassteacher",
        "asClassTeacherData",
        "至少要选择一个班主任"};
    return spec;
}

// The condition is the node key itself, so a ticked row with an id above 0 is listed. The chosen
// id and course_id are both read from that id; for a caller's row, course_id repeats the caller's
// key instead. FindObject looks for that key in the tree's course_id column.
const TTickPickerSpec &CoursePickerSpec()
{
    static const TTickPickerSpec spec{
        "选择课程",
        "tsCourse",
        "已选课程",
        "course.course",
        courseTree,
        "course_id",
        "id",
        {{"id", false, "id"}, {"course_id", false, "id"}, {"course_name", true, "name"}},
        {{"course_name", "课程名称", 90}},
        "asselcheckedcourse",
        "asCourseData",
        "至少勾选一个课程"};
    return spec;
}

// Works as the course spec does: id serves as condition and as source of place_id, and place_name
// is the node's label.
const TTickPickerSpec &PlacePickerSpec()
{
    static const TTickPickerSpec spec{
        "选择场地",
        "tsCourse",
        "已选场地",
        "course.place",
        placeTree,
        "place_id",
        "id",
        {{"id", false, "id"}, {"place_id", false, "id"}, {"place_name", true, "name"}},
        {{"place_name", "场地名称", 90}},
        "asselcheckedplace",
        "asPlaceData",
        "至少勾选一个场地"};
    return spec;
}

// The condition is teacher_id rather than id, because group rows have node keys of their own but
// carry 0 in teacher_id. Ticking a group therefore adds no row for the group itself.
// teacher_group_id travels with the row but is not a grid column.
const TTickPickerSpec &TeacherPickerSpec()
{
    static const TTickPickerSpec spec{
        "选择教师",
        "tsTeacher",
        "已选教师",
        "course.teacher",
        teacherTree,
        "teacher_id",
        "teacher_id",
        {{"id", false, "id"},
         {"teacher_id", false, "teacher_id"},
         {"teacher_group_id", false, "teacher_group_id"},
         {"teacher_name", true, "name"},
         {"teacher_group_name", true, "teacher_group_name"}},
        {{"teacher_name", "教师名称", 90}, {"teacher_group_name", "教研组", 100}},
        "asselcheckedteacher",
        "asTeacherData",
        "至少勾选一个教师"};
    return spec;
}

// Here the groups themselves are the objects, so the condition is id, where the teacher picker
// needs teacher_id to keep groups out.
const TTickPickerSpec &TeacherGroupPickerSpec()
{
    static const TTickPickerSpec spec{
        "选择教研组",
        "tsCourse",
        "已选教研组",
        "course.teacher.group",
        teacherGroupTree,
        "teacher_group_id",
        "id",
        {{"id", false, "id"}, {"teacher_group_id", false, "id"}, {"teacher_group_name", true, "name"}},
        {{"teacher_group_name", "教研组名称", 90}},
        "asselcheckedteachergroup",
        "asTeacherGroupData",
        "至少勾选一个教研组"};
    return spec;
}
