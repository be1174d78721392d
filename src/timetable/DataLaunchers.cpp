/*
 * Keeps one table of school-data launchers, each tying a caption and an action name to the
 * function to call, and hands it out as a read-only span.
 */
#include "timetable/DataLaunchers.h"

#include "shell/images/ToolImageNumbers.h"
#include "shell/session/MenuCommands.h"

std::span<const TDataLauncher> DataLaunchers()
{
    // Static, because the returned span points into the array, which must outlive the call. Tool
    // bars with fewer buttons take the first rows by count: 8 rows end at 授课计划 and 11 at 教师特殊设置,
    // so a row added or moved before those points needs the header's counts checked.
    static const TDataLauncher launchers[] = {
        {"学校信息", "asSchoolSetting", ShowSchoolSettings, true, ToolImageNo::SchoolSettings},
        {"学部", "asschooldept", ShowDepartmentList, false, ToolImageNo::Department},
        {"年级", "asschoolgrade", ShowGradeList, false, ToolImageNo::Grade},
        {"班级", "asschoolclass", ShowClassList, true, ToolImageNo::SchoolClass},
        {"教师", "ascourseteacher", ShowTeacherList, false, ToolImageNo::Teacher},
        {"课程", "ascoursecourse", ShowCourseList, false, ToolImageNo::Course},
        {"场地", "ascourseplace", ShowPlaceList, true, ToolImageNo::Place},
        {"授课计划", "asclasshours", ShowTeachingPlan, true, ToolImageNo::TeachingPlan},
        {"合班设置", "asmergeclass", ShowClassMergeList, false, ToolImageNo::ClassMerge},
        {"跨班连堂", "ascrossclassconsecutive", ShowCrossClassConsecutiveList, false,
         ToolImageNo::CrossClass},
        {"教师特殊设置", "ascourseteacherlimit", ShowTeacherLimitList, false, ToolImageNo::TeacherLimit},
        {"班级课时特殊设置", "asclasshourslimit", ShowClassHoursLimitList, true,
         ToolImageNo::ClassHoursLimit},
        {"公共时段", "asbreaktimesetting", ShowClassBreakTime, false, ToolImageNo::BreakTime},
        {"节次时间", "assectiontimesetting", ShowSectionTimeSetting, true, ToolImageNo::SectionTime},
    };
    return launchers;
}
