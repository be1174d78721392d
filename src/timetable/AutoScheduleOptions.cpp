/*
 * Carries the switches of an automatic run between three forms: stored settings, an array of ticks
 * and the fields of TScheduleOptions. A tick's index is the row of its switch in kOptions, so the
 * loops here share that one order. ApplyPeriodRange adjusts the ticks and returns a mask in the
 * form that CopyAutoScheduleTicksIntoOptions takes as visible. The rows marked Negated form the
 * group that the two cancel-box helpers work on.
 */
#include "timetable/AutoScheduleOptions.h"

#include "core/settings/Settings.h"
#include "engine/job/ScheduleRequest.h"

namespace
{

using J = TScheduleOptions;

// The table must stay full: with a row too few it still compiles, and the last entry would hold
// null names and a null Field. Moving a row changes its tick index but not its stored setting,
// which goes by Key.
const std::array<TAutoScheduleOption, AutoScheduleOptionCount> kOptions{{
    {"chkmorningselfstudy", "早读", "asmorningselfstudy", &J::MorningSelfStudyEnabled, false},
    {"chkregular", "正课(上、下、晚)", "asregular", &J::RegularEnabled, false},
    {"chkeveningselfstudy", "晚修", "aseveningselfstudy", &J::EveningSelfStudyEnabled, false},
    {"chkunscheduledlog", "显示未排课日志", "asunscheduledlog", &J::UnscheduledLog, false},
    {"chkretrynuschedule", "排课完后，将未排班级再做一次局部重排", "asretrynuschedule", &J::RetryUnscheduled,
     false},
    {"chkearlyFirstConsecutive", "同一教师早自习和上午第一节连排", "asearlyFirstConsecutive",
     &J::EarlyFirstConsecutive, false},
    {"chklastAMfirstPMConsecutive", "同一教师上午最后一节和下午第一节允许连排", "aslastAMfirstPMConsecutive",
     &J::LastAmFirstPmConsecutive, false},
    {"chkDailyDuplicateCourse", "允许一个班同一科目一天排两次课", "asDailyDuplicateCourse",
     &J::DailyDuplicateCourse, false},
    {"chkclasshoursdisable", "班级课程禁排", "asclasshoursdisable", &J::UseClassHoursDisable, true},
    {"chkcoursedisable", "课程禁排", "ascoursedisable", &J::UseCourseDisable, true},
    {"chkclassteacherdisable", "班主任禁排", "asclassteacherdisable", &J::UseClassTeacherDisable, true},
    {"chkteacherdisable", "教师禁排", "asteacherdisable", &J::UseTeacherDisable, true},
    {"chkteachergroupdisable", "教研组禁排", "asteachergroupdisable", &J::UseTeacherGroupDisable, true},
    {"chkplacedisable", "场地禁排", "asplacedisable", &J::UsePlaceDisable, true},
    {"chkteachermutex", "教师互斥", "asteachermutex", &J::UseTeacherMutex, true},
    {"chkcoursemutex", "课程互斥", "ascoursemutex", &J::UseCourseMutex, true},
    {"chkplacemutex", "场地互斥", "asplacemutex", &J::UsePlaceMutex, true},
    {"chkteachersectionmutex", "教师节次互斥", "asteachersectionmutex", &J::UseTeacherSectionMutex, true},
    {"chkcoursesectionmutex", "课程节次互斥", "ascoursesectionmutex", &J::UseCourseSectionMutex, true},
    {"chkplacesectionmutex", "场地节次互斥", "asplacesectionmutex", &J::UsePlaceSectionMutex, true},
    {"chkteacherweeklymutex", "教师工作日互斥", "asteacherweeklymutex", &J::UseTeacherWeeklyMutex, true},
    {"chkcourseweeklymutex", "课程工作日互斥", "ascourseweeklymutex", &J::UseCourseWeeklyMutex, true},
    {"chkplaceweeklymutex", "场地工作日互斥", "asplaceweeklymutex", &J::UsePlaceWeeklyMutex, true},
    {"chkteacherlimitcondition", "教师特殊设置", "asteacherlimitcondition", &J::UseTeacherLimitCondition,
     true},
    {"chkclasshourslimitcondition", "班级课时特殊", "asclasshourslimitcondition",
     &J::UseClassHoursLimitCondition, true},
    {"chkprefixed", "预排固排", "asprefixed", &J::UsePrefixed, true},
    {"chkteacherrotation", "按教师轮次教学排课", "asteacherrotation", &J::TeacherRotation, false},
}};

} // namespace

const std::array<TAutoScheduleOption, AutoScheduleOptionCount> &AutoScheduleOptions()
{
    return kOptions;
}

int AutoScheduleOptionIndex(const QString &controlOrKey)
{
    // Control and Key are tried together, and the first row that matches either wins.
    for (std::size_t i = 0; i < kOptions.size(); ++i)
        if (controlOrKey == QLatin1String(kOptions[i].Control) ||
            controlOrKey == QLatin1String(kOptions[i].Key))
            return int(i);
    return -1;
}

TAutoScheduleTicks LoadAutoScheduleTicks()
{
    TAutoScheduleTicks ticks{};
    // Spaces around the value are dropped, so " 1 " ticks the box, while "01" or an empty value
    // does not.
    for (std::size_t i = 0; i < kOptions.size(); ++i)
        ticks[i] = TSettings::GetStr(QLatin1String(kOptions[i].Key)).trimmed() == QLatin1String("1");
    return ticks;
}

bool SaveAutoScheduleTicks(const TAutoScheduleTicks &ticks, TRemoteApi &api)
{
    // The settings are changed before the send, and a false result does not put the old values
    // back.
    for (std::size_t i = 0; i < kOptions.size(); ++i)
        TSettings::SetInt(QLatin1String(kOptions[i].Key), ticks[i] ? 1 : 0);
    return TSettings::Store().SaveToServer(api);
}

void CopyAutoScheduleTicksIntoOptions(const TAutoScheduleTicks &ticks, const TAutoScheduleTicks &visible,
                                      TScheduleOptions &options)
{
    for (std::size_t i = 0; i < kOptions.size(); ++i) {
        const TAutoScheduleOption &o = kOptions[i];
        // For a visible cancel box, ticked gives false and unticked gives true; a visible plain
        // box passes its tick through. A hidden box gives false either way, even a cancel box that
        // is unticked.
        options.*o.Field = visible[i] && (o.Negated ? !ticks[i] : ticks[i]);
    }
}

// Masks boxes without clearing their ticks: with counts 0 and 2 the morning box is out of reach
// but keeps its tick. The one tick it can change is chkregular, set when both counts are 0 or
// less.
TAutoScheduleTicks ApplyPeriodRange(TAutoScheduleTicks &ticks, int morningCount, int eveningCount)
{
    TAutoScheduleTicks reach;
    reach.fill(true);
    auto at = [](const char *control) {
        // A name missing from the table gives -1, which turns into a huge index here, so the names
        // passed must match kOptions exactly.
        return std::size_t(AutoScheduleOptionIndex(QLatin1String(control)));
    };
    reach[at("chkDailyDuplicateCourse")] = false;
    reach[at("chkteacherrotation")] = false;
    reach[at("chkmorningselfstudy")] = morningCount > 0;
    reach[at("chkeveningselfstudy")] = eveningCount > 0;
    if (morningCount <= 0 && eveningCount <= 0)
        ticks[at("chkregular")] = true;
    return reach;
}

bool AllCancelBoxesTicked(const TAutoScheduleTicks &ticks)
{
    for (std::size_t i = 0; i < kOptions.size(); ++i)
        if (kOptions[i].Negated && !ticks[i])
            return false;
    return true;
}

// Plain boxes keep their ticks. After a call with true, AllCancelBoxesTicked returns true until
// one cancel box is unticked.
void SetAllCancelBoxes(TAutoScheduleTicks &ticks, bool state)
{
    for (std::size_t i = 0; i < kOptions.size(); ++i)
        if (kOptions[i].Negated)
            ticks[i] = state;
}
