#pragma once
// The small classes the rule store is built from: the class-course registry,
// per-slot forbidden records, mutual-exclusion rules in unified form, mutex
// groups, merged-class and cross-class groups, and teacher occupancy.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/EngineSets.h"
#include "engine/rules/TimeModel.h"

namespace engine
{

class TClassInfo
{
public:
    TClassInfo(int32_t classId, std::string gradeName, std::string className)
        : GradeName(std::move(gradeName)), ClassName(std::move(className)), ClassId(classId)
    {
    }

    std::string GradeName;
    std::string ClassName;
    int32_t ClassId = 0;
    std::unordered_map<int32_t, TCourseEntry> Entries; // lesson -> planned hours
    std::vector<int32_t> LessonOrder;                  // lessons in the order they were added
};

class TClassCourseRegistry
{
public:
    std::vector<int32_t> ClassIds;                     // position = class index
    std::unordered_map<int32_t, int32_t> ClassIndexOf; // class id -> class index
    std::unordered_map<int32_t, std::unique_ptr<TClassInfo>> Classes;
    TIntArray ClassIdArray;
    std::unordered_map<int32_t, int32_t> LessonClass;      // lesson -> class id
    std::unordered_map<int32_t, int32_t> LessonClassIndex; // lesson -> class index
    std::unordered_map<int32_t, TCourseEntry> LessonEntries;

    void Clear();
    int ClassCount() const { return static_cast<int>(ClassIds.size()); }
    void AddClass(int32_t classId, const std::string &gradeName, const std::string &className);
    void AddLesson(int32_t classId, const std::string &gradeName, const std::string &className,
                   int32_t lessonId, int32_t regular, int32_t morning, int32_t evening);
    bool HasEntry(int32_t lessonId) const { return LessonEntries.count(lessonId) != 0; }
    bool TryGetEntry(int32_t lessonId, TCourseEntry &entry) const;
    bool TryGetLessonClass(int32_t lessonId, int32_t &classId) const;
    bool TryGetLessonClassIndex(int32_t lessonId, int32_t &index) const;
    bool TryGetClassIndex(int32_t classId, int32_t &index) const;
    bool GetClassIdByIndex(int32_t index, int32_t &classId) const;
    bool TryGetClassInfo(int32_t classId, TClassInfo *&info) const;
};

// What is forbidden at one slot.
class TForbiddenSlotInfo
{
public:
    bool SchoolWide = false;
    // Written through NameLesson and ClearLessons only, which keep the bits
    // below in step.
    TIntSet ForbiddenLessons;
    std::unordered_map<int32_t, TForbiddenRule> LessonRules;
    TIntSet ForbiddenClasses;
    // Classes that gave the cell up for want of periods: no rule forbids it,
    // so it may be opened again.
    TIntSet SpareClasses;
    bool ClosedTo(int32_t classId) const
    {
        return ForbiddenClasses.Contains(classId) || SpareClasses.Contains(classId);
    }

    void NameLesson(int32_t lessonId)
    {
        ForbiddenLessons.Add(lessonId);
        if (lessonId < 0 || lessonId >= kBitIds) {
            farIds_ = true;
            return;
        }
        const size_t word = size_t(lessonId) >> 6;
        if (word >= lessonBits_.size())
            lessonBits_.resize(word + 1, 0);
        lessonBits_[word] |= uint64_t(1) << (lessonId & 63);
    }
    void UnnameLesson(int32_t lessonId)
    {
        ForbiddenLessons.Remove(lessonId);
        LessonRules.erase(lessonId);
        if (lessonId >= 0 && lessonId < kBitIds) {
            const size_t word = size_t(lessonId) >> 6;
            if (word < lessonBits_.size())
                lessonBits_[word] &= ~(uint64_t(1) << (lessonId & 63));
        }
    }
    void ClearLessons()
    {
        ForbiddenLessons.Clear();
        lessonBits_.clear();
        farIds_ = false;
    }
    // ForbiddenLessons.Contains, asked for every placement a search weighs:
    // a cell can name dozens of lessons, and a bit is cheaper to read than
    // the set to search.
    bool Names(int32_t lessonId) const
    {
        if (lessonId >= 0 && lessonId < kBitIds) {
            const size_t word = size_t(lessonId) >> 6;
            return word < lessonBits_.size() && (lessonBits_[word] >> (lessonId & 63) & 1u) != 0;
        }
        return farIds_ && ForbiddenLessons.Contains(lessonId);
    }

private:
    // Ids below this have a bit (at most 32 KB a cell); others are searched.
    static constexpr int32_t kBitIds = 1 << 18;
    std::vector<uint64_t> lessonBits_;
    bool farIds_ = false;
};

// One mutual-exclusion rule in unified form.
class TUnifiedExclusion
{
public:
    bool AppliesEverywhere = false;
    int32_t RuleId = 0;
    int32_t Kind = 0;
    // 0 lesson set, 1 lesson set at slots, 2 two lesson groups at slots,
    // 3 lesson set with two slot groups, 4 lesson set on weekdays,
    // 5 two lesson groups on weekdays
    uint8_t Form = 0;
    TIntSet Lessons;
    std::vector<TIntSet> LessonGroups;
    std::vector<TSlotSet> SlotGroups;
    TSlotSet Slots;
    TIntSet Days;
    TIntSet Periods;
    // Form 5 over the whole school: lessons of different classes, at the
    // same period too, do not stand on one of the days together.
    bool SchoolWide = false;

    std::string Describe() const;
};

// Lessons that may never share a slot. Week kinds: 0 odd, 1 even, 2 every week.
class TMutexGroup
{
public:
    uint32_t WeekKinds = 0; // bit k set when week kind k (0..31) is in the set
    TIntSet Lessons;
    // The global rule the group was made from; 0 for a teacher's own lessons.
    int32_t RuleId = 0;
    int32_t Kind = 0;

    void AddWeekKind(int k)
    {
        if (k >= 0 && k < 32)
            WeekKinds |= (1u << k);
    }
    bool HasWeekKind(int k) const { return k >= 0 && k < 32 && ((WeekKinds >> k) & 1u); }
};

class TMergedGroup
{
public:
    TMergedGroup(int32_t groupId, int32_t regularSingles, int32_t regularBlocks, int32_t regularBlockLength,
                 int32_t morningSingles, int32_t morningBlocks, int32_t morningBlockLength,
                 int32_t eveningSingles, int32_t eveningBlocks, int32_t eveningBlockLength)
        : GroupId(groupId), RegularSingles(regularSingles), RegularBlocks(regularBlocks),
          RegularBlockLength(regularBlockLength), MorningSingles(morningSingles),
          MorningBlocks(morningBlocks), MorningBlockLength(morningBlockLength),
          EveningSingles(eveningSingles), EveningBlocks(eveningBlocks), EveningBlockLength(eveningBlockLength)
    {
    }

    int32_t GroupId = 0;
    int32_t RegularSingles = 0, RegularBlocks = 0, RegularBlockLength = 0;
    int32_t MorningSingles = 0, MorningBlocks = 0, MorningBlockLength = 0;
    int32_t EveningSingles = 0, EveningBlocks = 0, EveningBlockLength = 0;
    TIntSet Members;

    int32_t GetSingles(int type) const;     // other types: 0
    int32_t GetBlocks(int type) const;      // other types: 0
    int32_t GetBlockLength(int type) const; // other types: 2
};

class TCrossClassConsecutive
{
public:
    int32_t GroupId = 0;
    int32_t RegularChains = 0;
    int32_t MorningChains = 0;
    int32_t EveningChains = 0;
    std::vector<int32_t> Members; // chain order

    int32_t GetChains(int type) const; // other types: 0
};

class TTeacherStat
{
public:
    explicit TTeacherStat(int32_t teacherId) : TeacherId(teacherId) {}
    int32_t TeacherId = 0;
    int32_t UnplacedCount = 0;
    TIntSet Lessons;
};

// One teacher's occupancy on one day.
class TTeacherDayData
{
public:
    // Ordered maps: a teacher's day holds a handful of periods and a week a
    // handful of days, where a hash map would spend more on its buckets than
    // on the entries.
    std::map<int32_t, TIntSet> PeriodLessons; // period -> lessons
    int32_t DailyCap = -1;
    int32_t WeeklyTotal = -1;
    bool operator==(const TTeacherDayData &) const = default;
};

// One teacher's occupancy over the week. Values are held by value, so a copy
// shares nothing with its source.
class TTeacherData
{
public:
    explicit TTeacherData(int32_t teacherId = 0) : TeacherId(teacherId) {}
    std::map<int32_t, int32_t> PeriodCounts;
    std::map<int32_t, TTeacherDayData> Days;
    int32_t TeacherId = 0;

    TTeacherData Clone() const { return *this; }
    bool operator==(const TTeacherData &) const = default;
};

} // namespace engine
