#pragma once
// Value types shared by every part of the scheduler: period types, the small
// requirement and statistic records, the array types and the shuffles.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/EngineSets.h"
#include "engine/base/PeriodType.h"
#include "engine/base/TimeSlot.h"

namespace engine
{

using TIntArray = std::vector<int32_t>;
using TByteArray = std::vector<uint8_t>;
// [day][period] sets of lesson ids, lengths D+1 and P+1; index 0 holds nothing.
using TTimeTable = std::vector<std::vector<TIntSet>>;

struct TCourseEntry {
    int32_t MorningHours = 0;
    int32_t RegularHours = 0;
    int32_t EveningHours = 0;
    bool operator==(const TCourseEntry &) const = default;
};

struct TConsecutiveReq {
    int32_t RegularBlocks = 0;
    int32_t RegularBlockLength = 0;
    int32_t MorningBlocks = 0;
    int32_t MorningBlockLength = 0;
    int32_t EveningBlocks = 0;
    int32_t EveningBlockLength = 0;
    bool operator==(const TConsecutiveReq &) const = default;
};

struct TForbiddenRule {
    int32_t RuleId = 0;
    int32_t Kind = 0;
    bool operator==(const TForbiddenRule &) const = default;
};

struct TCourseInfo {
    std::string ClassName;
    std::string ClassFullName;
    std::string CourseName;
    std::string TeacherNames;
    std::string PlaceNames;
    bool IsMultiWeek = false;
};

struct TTeacherCourse {
    int32_t TeacherId = 0;
    int32_t CourseId = 0;
    int32_t WeekNum = 0; // 0 every week, 1 odd weeks, 2 even weeks
    bool operator==(const TTeacherCourse &) const = default;
};

struct TTeacherCourseHash {
    size_t operator()(const TTeacherCourse &k) const
    {
        return (size_t(uint32_t(k.TeacherId)) * 397u) ^ (size_t(uint32_t(k.CourseId)) << 8) ^
               size_t(k.WeekNum);
    }
};

struct TSwapPlan {
    int32_t ClassId = 0;
    TTimeSlot Slot;
    TTimeSlot MoveTo;
    int32_t DisplacedLessonId = 0;
    int32_t LessonId = 0;
};

struct TSingleStat {
    int32_t LessonId = 0;
    int32_t Planned = 0;        // planned periods in the type
    int32_t Placed = 0;         // placed periods in the type
    int32_t TeacherDayCap = 1;  // largest daily cap among the lesson's teachers (1 when none)
    int32_t ForbiddenCount = 0; // slots of the type forbidden to the lesson
    int32_t Priority = 0;
};

struct TConsecutiveStat {
    int32_t LessonId = 0;
    int32_t MissingBlocks = 0;
    int32_t BlockLength = 0;
    int32_t TeacherDayCap = 1;
};

struct TMergedStat {
    int32_t BlocksRequired = 0;
    int32_t BlockLength = 0;
    int32_t PlacedPeriods = 0; // placed periods found in complete blocks and singles
    int32_t CompleteBlocks = 0;
    int32_t BlockPeriods = 0; // periods in complete blocks
    int32_t CompleteSingles = 0;
};

struct TCrossClassConsecutiveStat {
    int32_t ChainsRequired = 0;
    int32_t PlacedPeriods = 0; // placed periods in complete chains
    int32_t CompleteChains = 0;
    int32_t ChainPeriods = 0;
};

struct TPair {
    int32_t Key = 0;
    int32_t Value = 0;
    bool operator==(const TPair &) const = default;
};

struct TIntPairComparer {
    static bool Equals(const TPair &a, const TPair &b) { return a.Key == b.Key && a.Value == b.Value; }
    static int32_t GetHashCode(const TPair &p) { return int32_t(uint32_t(p.Key) * 397u ^ uint32_t(p.Value)); }
    size_t operator()(const TPair &p) const { return size_t(uint32_t(GetHashCode(p))); }
};

// Values by coarse type (0, 1, 5); any other type as commented.
int32_t GetEntryHours(int type, const TCourseEntry &entry);      // other: 0
int32_t GetReqBlocks(int type, const TConsecutiveReq &req);      // other: 0
int32_t GetReqBlockLength(int type, const TConsecutiveReq &req); // other: 2

std::string GetPeriodTypeName(int type);
// Database time_type 1..5 to the coarse type; any other value reads as regular.
TPeriodType TimeTypeToPeriodType(int timeType);
// Penalty weights of a planned period not placed / placed beyond the plan.
int32_t GetShortfallWeight(int type);
int32_t GetExcessWeight(int type);

// Fisher–Yates from the last index down, one Random(i + 1) per step.
void ShuffleIntArray(TIntArray &values);
void ShuffleIntList(TIntArray &values);

} // namespace engine
