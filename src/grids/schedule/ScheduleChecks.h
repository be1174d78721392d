#pragma once
// The rules of changing a timetable by hand, over one cell store and its
// working timetable: the pieces the placing and swapping checks of
// TScheduleCellData are built from (ScheduleCheckRules.cpp; the checks in
// ScheduleChecks.cpp). Every answer is about the timetable as the change
// would leave it; nothing here writes.
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class TScheduleCellData;
class TScheduleGridData;

namespace engine
{
class TClassManager;
class TIndividual;
} // namespace engine

class TScheduleChecks
{
public:
    // The store must have a working timetable.
    explicit TScheduleChecks(TScheduleCellData &data);

    // A lesson leaving its slot or arriving at one.
    struct TMove {
        int Lesson = 0;
        int Day = 0;
        int Period = 0;
    };

    // The lesson's label and the cell's slot caption, as refusals name them.
    QString Label(int lessonId) const;
    QString Caption(const TScheduleGridData &cell) const;
    // The cell's (day, period) in the working timetable.
    bool DayPeriod(const TScheduleGridData &cell, int &day, int &period) const;

    // The lesson's place is full at the slot once `leaving` (0: none) has
    // left it.
    bool PlaceFull(int lessonId, int day, int period, int leaving) const;
    // The name of the first limit the lesson breaks when it moves from
    // (fromDay, fromPeriod) (0, 0 when it is placed anew) to the slot while
    // `leaving` (0: none) leaves the slot; empty when none. A move within one
    // day adds nothing to the day's counts, one within one period nothing to
    // the period's.
    QString BrokenLimit(int lessonId, int fromDay, int fromPeriod, int day, int period, int leaving) const;
    // The first mutual-exclusion conflict of the lesson at the slot once the
    // `gone` lessons have left their slots and the `arrived` ones stand at
    // theirs. Members of the lesson's merged group never count against it.
    // `other` is the lesson of the same teacher standing there when no rule
    // but the teacher's own lessons forbid it (0 otherwise).
    bool MutexConflict(int lessonId, int day, int period, const std::vector<TMove> &gone,
                       const std::vector<TMove> &arrived, int &kind, int &ruleId, std::string &text,
                       int &other) const;
    // The refusal of a teacher clash with `other` (0: none, empty text).
    QString TeacherClash(const QString &label, const QString &caption, int other) const;

    // The checks themselves: True when refused, with the message (empty when
    // there is nothing to say).
    bool CheckPlace(const TScheduleGridData &cell, QString &message) const;
    bool CheckSwap(const TScheduleGridData &source, const TScheduleGridData &target, QString &message) const;

private:
    bool TeacherPeriodOver(int lessonId, int period, int leaving) const;
    bool OutsideLimitPeriodType(int lessonId, int period) const;
    // The other members of the lesson's merged group.
    std::vector<int32_t> MergedMembers(int lessonId) const;

    TScheduleCellData &m_data;
    engine::TClassManager &m_store;
    engine::TIndividual &m_individual;
};
