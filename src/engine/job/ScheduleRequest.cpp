/*
 * Fills in scheduling requests. Classes and lesson priorities are searched before being added, so
 * a repeat changes nothing, and the reschedule request starts from options that are all off.
 */
#include "engine/job/ScheduleRequest.h"

#include <algorithm>

void TScheduleOptions::SetAllRuleSwitches(bool value)
{
    // A new Use field must be added to this list, or it will keep its old value when all switches
    // are set.
    for (bool *flag : {&UseClassHoursDisable, &UseCourseDisable, &UseClassTeacherDisable,
                       &UseCourseWeeklyMutex, &UsePlaceWeeklyMutex, &UsePrefixed, &UseTeacherWeeklyMutex,
                       &UseCourseMutex, &UseCourseSectionMutex, &UsePlaceSectionMutex, &UsePlaceDisable,
                       &UsePlaceMutex, &UseTeacherDisable, &UseTeacherGroupDisable, &UseTeacherMutex,
                       &UseTeacherSectionMutex, &UseClassHoursLimitCondition, &UseTeacherLimitCondition})
        *flag = value;
}

void TScheduleRequest::AddClass(int classId)
{
    if (std::find(Classes.begin(), Classes.end(), classId) == Classes.end())
        Classes.push_back(classId);
}

void TScheduleRequest::AddLessonPriority(int lessonId, int priority)
{
    const auto same = [lessonId](const TLessonPriority &p) { return p.LessonId == lessonId; };
    if (std::none_of(LessonPriorities.begin(), LessonPriorities.end(), same))
        LessonPriorities.push_back({lessonId, priority});
}

TScheduleRequest ClassRescheduleRequest(int classId, bool fixedTake)
{
    TScheduleRequest request;
    request.AddClass(classId);
    // Reaches the rule switches only, so the three parts of the day are turned on one by one and
    // the remaining options stay off.
    request.Options.SetAllRuleSwitches(true);
    request.Options.MorningSelfStudyEnabled = true;
    request.Options.RegularEnabled = true;
    request.Options.EveningSelfStudyEnabled = true;
    request.FixedTake = fixedTake;
    return request;
}
