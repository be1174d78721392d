#pragma once
// One cell of a timetable grid: its slot, the lesson or lessons shown there
// (one for a class grid, one per position for a teacher grid), the marks the
// drawing and the candidate marking read, and the rule shown instead of
// lessons.
#include <QString>

#include <map>

class TScheduleGridData
{
public:
    int SectionPeriodId = 0;
    int WeeklyId = 0;
    int ClassHoursId = 0; // lesson shown (a course.class.hours id), 0 for none
    bool IsMarkedLesson = false;
    bool IsSwapRefused = false;
    bool IsMerged = false;
    bool IsFixed = false;
    bool IsCross = false;
    int RuleKind = 0; // 1001, 1002, an exclusion or mutual-exclusion kind, 999; 0 none
    QString RuleText;
    std::map<int, int> Lessons; // position -> lesson id

    // Empties the content and the marks; the ids stay.
    void Clear();
    // Adds the entry unless the position is taken; True when added.
    bool AddLesson(int position, int lesson);
    // Clears the target, then copies the ids (when asked), the lesson and
    // the lessons; marks and rule fields are not copied.
    static void Assign(const TScheduleGridData &source, TScheduleGridData &target, bool withIds);
    // Exchanges the lesson and the lessons; ids, marks and rule fields stay.
    static void Swap(TScheduleGridData &a, TScheduleGridData &b);

    bool operator==(const TScheduleGridData &) const = default;
};

// "<section_period_id>-<weekly_id>"
QString ScheduleCellKey(int sectionPeriodId, int weeklyId);
