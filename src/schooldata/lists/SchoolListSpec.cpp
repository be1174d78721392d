/*
 * Holds the declarations of the department, grade and class lists as plain data. Each function
 * builds its spec on the first call and returns a reference to that one constant object, which
 * lives until the program ends, so callers may keep the reference. The values are positional and
 * have to follow the member order of TSchoolListSpec; swapping two neighbours of the same type,
 * such as the two flags, would still compile.
 */
#include "schooldata/lists/SchoolListSpec.h"

#include "shell/images/ToolImageNumbers.h"

// The one spec here with batch add switched on. Its exchange fields leave out the sequence, so
// display order is shown in the list but isn't part of import or export.
const TSchoolListSpec &DepartmentListSpec()
{
    static const TSchoolListSpec spec{
        "学部/院系/专业",
        "school.department",
        "asselschooldept",
        "是否确认保存【学部/院系/专业】显示排序?",
        {{"name", "学部/院系/专业", 180}, {"short_name", "简称", 70}, {"sequence", "显示排序", 70}},
        "id,name,short_name,alias,sequence",
        "order by sequence,id",
        true,
        false,
        {},
        "学部院系专业",
        "学部/院系/专业",
        {{"学部/院系/专业", "name", false, true}, {"简称", "short_name", false, true}},
        {"name", "short_name"},
        {"sequence"},
    };
    return spec;
}

const TSchoolListSpec &GradeListSpec()
{
    static const TSchoolListSpec spec{
        "全校年级",
        "school.grade",
        "asselschoolgrade",
        "是否确认保存【年级】显示排序?",
        {{"name", "年级名称", 150},
         {"short_name", "简称", 70},
         {"dept_name", "学部/院系/专业", 90},
         {"sequence", "显示排序", 70}},
        "id,name,short_name,alias,dept_id,dept_name,sequence",
        "order by sequence,id",
        false,
        false,
        {{"学部", "asschooldept", ToolImageNo::Department, true}},
        "全校年级",
        "全校年级",
        {{"年级名称", "name", false, true},
         {"年级简称", "short_name", false, true},
         {"学部/院系/专业", "dept_name", false, true},
         {"排序", "sequence", true, true}},
        {"name", "dept_name"},
        {"dept_id"},
    };
    return spec;
}

// Sorts by department, then grade, then the class's own sequence. The ids after each sequence
// break ties, so two grades that share sequence 0 don't get their classes interleaved.
const TSchoolListSpec &ClassListSpec()
{
    static const TSchoolListSpec spec{
        "全校班级",
        "school.class",
        "asselschoolclass",
        "是否确认保存【班级】显示排序?",
        {{"name", "班级名称", 70},
         {"complete_name", "班级全称", 100},
         {"class_room_name", "教室名称", 70},
         {"class_teacher_name", "班主任", 70},
         {"grade_name", "年级名称", 70},
         {"dept_name", "学部/院系/专业", 90},
         {"sequence", "显示排序", 70}},
        "id,name,complete_name,alias,class_room_id,class_room_name,grade_id,grade_name,dept_id,dept_name,"
        "class_teacher_id,class_teacher_name,sequence",
        "order by  dept_sequence,dept_id,grade_sequence,grade_id,sequence,id",
        false,
        true,
        {{"学部", "asschooldept", ToolImageNo::Department, false},
         {"年级", "asschoolgrade", ToolImageNo::Grade, false},
         {"教师", "ascourseteacher", ToolImageNo::Teacher, true}},
        "全校班级",
        "全校班级",
        {{"学部/院系/专业", "dept_name", false, true},
         {"年级名称", "grade_name", false, true},
         {"班级名称", "name", false, true},
         {"班主任", "class_teacher_name", false, true},
         {"教室名称", "class_room_name", false, true},
         {"排序", "sequence", true, false}},
        {"name"},
        {},
    };
    return spec;
}
