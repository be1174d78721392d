/*
 * Moves lesson content between timetable cells: an exchange leaves slot ids, marks and rule fields
 * where they are, while a copy first empties the target's marks and rule. It also joins a slot's
 * two ids into a text key, such as 3-5.
 */
#include "grids/schedule/ScheduleGridData.h"

#include <utility>

void TScheduleGridData::Clear()
{
    Lessons.clear();
    ClassHoursId = 0;
    IsMarkedLesson = false;
    IsSwapRefused = false;
    IsMerged = false;
    IsFixed = false;
    IsCross = false;
    RuleKind = 0;
    RuleText.clear();
}

bool TScheduleGridData::AddLesson(int position, int lesson)
{
    return Lessons.emplace(position, lesson).second;
}

void TScheduleGridData::Assign(const TScheduleGridData &source, TScheduleGridData &target, bool withIds)
{
    // Copying a cell onto itself has to stop here, because Clear would wipe the lessons before
    // they are read.
    if (&source == &target)
        return;
    target.Clear();
    if (withIds) {
        target.SectionPeriodId = source.SectionPeriodId;
        target.WeeklyId = source.WeeklyId;
    }
    target.ClassHoursId = source.ClassHoursId;
    target.Lessons = source.Lessons;
}

void TScheduleGridData::Swap(TScheduleGridData &a, TScheduleGridData &b)
{
    std::swap(a.ClassHoursId, b.ClassHoursId);
    std::swap(a.Lessons, b.Lessons);
}

QString ScheduleCellKey(int sectionPeriodId, int weeklyId)
{
    return QString::number(sectionPeriodId) + QLatin1Char('-') + QString::number(weeklyId);
}
