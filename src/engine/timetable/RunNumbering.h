#pragma once
// The numbering a timetable's flat indices are laid out over, taken from the
// rule store once per timetable and shared by its copies.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/DenseIds.h"

namespace engine
{

class TClassManager;
struct TLessonFacts;

class TRunNumbering
{
public:
    // Gene values: every lesson the store knows and the two cell markers.
    std::shared_ptr<const TDenseIds> Lessons;
    std::shared_ptr<const TDenseIds> Classes;
    std::shared_ptr<const TDenseIds> Teachers;
    std::shared_ptr<const TDenseIds> MergedGroups;
    std::shared_ptr<const TDenseIds> CrossGroups;
    // By teacher index: the most periods a day (-1 for a teacher without
    // planned hours, who has no such cap).
    std::vector<int32_t> TeacherDailyCaps;
    // By lesson index: its teachers' indices, TeacherSpans[i] to
    // TeacherSpans[i + 1] in LessonTeacherIndices (-1 for a teacher the
    // numbering does not hold).
    std::vector<int32_t> TeacherSpans;
    std::vector<int32_t> LessonTeacherIndices;
    // By lesson index: the store's facts of the lesson (nullptr for none).
    // Valid while the store keeps the revision below.
    std::vector<const TLessonFacts *> LessonFacts;
    // The store's limit answers per lesson, asked once: by lesson index and
    // day (Days + 1 a lesson) or period (Periods + 1 a lesson).
    int32_t Days = 0;
    int32_t Periods = 0;
    std::vector<int32_t> LessonDayCaps;     // GetLessonDayCap
    std::vector<int32_t> LessonPeriodCaps;  // GetLessonPeriodCap
    std::vector<int32_t> TeacherDayCaps;    // GetTeacherDayCap
    std::vector<int32_t> TeacherPeriodCaps; // GetTeacherPeriodCap
    std::vector<int32_t> LessonDailyMax;    // GetLessonDailyMax, by lesson index
    // By lesson index: its merged group as the store maps it (0 for none).
    std::vector<int32_t> LessonMergedGroups;
    // By merged group index and scheduled type (TScheduledSlotMap's
    // positions): GetMergedGroupRequired's count.
    std::vector<int32_t> MergedRequired;
    const TClassManager *Store = nullptr;
    uint64_t Revision = 0;

    bool Fits(const TClassManager &store) const;
    // The numbering of the store as it stands; timetables of one store share
    // it until the store changes.
    static std::shared_ptr<const TRunNumbering> Take(const TClassManager &store);
    static std::shared_ptr<const TRunNumbering> Empty();
};

} // namespace engine
