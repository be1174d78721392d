/*
 * Holds the table that makes one list class and one editor class serve three kinds of weekday
 * exclusion. Registration walks through the whole table, and each view then reads its captions,
 * fields, layout keys and picker from one entry.
 */
#include "rules/mutex/WeeklyMutexMembers.h"

#include "grids/launch/PickerLaunchers.h"
#include "grids/rules/MutexRules.h"
#include "shell/images/ToolImageNumbers.h"

const std::vector<TWeeklyMutexMember> &WeeklyMutexMembers()
{
    // Built on the first call and kept until the program ends. Views and registered factories hold
    // references or pointers to the entries, so the vector must stay constant. The values are
    // matched to the struct by position: a field added in the middle of TWeeklyMutexMember shifts
    // all that follow.
    static const std::vector<TWeeklyMutexMember> members{
        {MutexKind::TeacherWeekday,
         "教师",
         "Tfrmselcourseteacherweeklymutex",
         "教师工作日互斥",
         "name",
         "互斥教师列表",
         "asselcourseteacherweeklymutex",
         {{"教研组", "asteachergroup", ToolImageNo::TeacherGroup},
          {"教师", "ascourseteacher", ToolImageNo::Teacher}},
         "Tfrmcourseteacherweeklymutexinfo",
         "教师工作日互斥信息",
         "互斥教师组",
         {{"teacher_name", "教师名称", 120}, {"teacher_group_name", "教研组", 90}},
         "ascourseteacherweeklymutexinfo1",
         "ascourseteacherweeklymutexinfo2",
         PickManyTeachers},
        {MutexKind::CourseWeekday,
         "课程",
         "Tfrmselcoursecourseweeklymutex",
         "课程工作日互斥",
         "mutex_object_list",
         "互斥课程列表",
         "asselcoursecourseweeklymutex",
         {{"教研组", "asteachergroup", ToolImageNo::TeacherGroup},
          {"教师", "ascourseteacher", ToolImageNo::Teacher}},
         "Tfrmcoursecourseweeklymutexinfo",
         "课程工作日互斥信息",
         "互斥课程组",
         {{"course_name", "课程名称", 120}},
         "ascoursecourseweeklymutexinfo1",
         "ascoursecourseweeklymutexinfo2",
         PickManyCourses},
        {MutexKind::PlaceWeekday,
         "场地",
         "Tfrmselcourseplaceweeklymutex",
         "场地工作日互斥",
         "mutex_object_list",
         "互斥场地列表",
         "asselcourseplaceweeklymutex",
         {{"场地", "ascourseplace", ToolImageNo::Place}},
         "Tfrmcourseplaceweeklymutexinfo",
         "场地工作日互斥信息",
         "场地组",
         {{"place_name", "场地名称", 120}},
         "ascourseplaceweeklymutexinfo1",
         "ascourseplaceweeklymutexinfo2",
         PickManyPlaces},
    };
    return members;
}

// The fallback uses front(), so the table must never be empty.
const TWeeklyMutexMember &WeeklyMutexMember(int mutexType)
{
    for (const TWeeklyMutexMember &m : WeeklyMutexMembers())
        if (m.MutexType == mutexType)
            return m;
    return WeeklyMutexMembers().front();
}
