#pragma once
// TIndividual: one candidate timetable. One gene per class, day and period,
// stored class by class: index = (class index * D + day - 1) * P + period - 1.
// Gene values: lesson id (> 0), 0 free, -1 school-wide forbidden, -2 forbidden
// to the class. Occupancy indices are kept in step by SetGene alone.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "engine/base/DenseMap.h"
#include "engine/base/EngineSets.h"
#include "engine/base/SlotTable.h"
#include "engine/rules/ClassInfo.h"
#include "engine/rules/TimeModel.h"
#include "engine/timetable/RunNumbering.h"
#include "engine/timetable/TeacherLoadTable.h"

namespace engine
{

class TClassManager;
struct TLessonFacts;

// Completed chains of one cross-class group in one period type.
class TConsecutiveInfo
{
public:
    int32_t Count = 0;
    TSlotSet Slots;
    bool operator==(const TConsecutiveInfo &) const = default;
};

// Per period type: an optional TConsecutiveInfo.
struct TTypeConsecutiveMap {
    std::array<TConsecutiveInfo, kPeriodTypeCount> Infos;
    std::array<bool, kPeriodTypeCount> Present{};

    const TConsecutiveInfo *Find(int type) const
    {
        if (type < 0 || type >= kPeriodTypeCount || !Present[size_t(type)])
            return nullptr;
        return &Infos[size_t(type)];
    }
    bool IsEmpty() const
    {
        for (bool p : Present)
            if (p)
                return false;
        return true;
    }
    bool operator==(const TTypeConsecutiveMap &) const = default;
};

// Lessons using one place at one slot.
struct TPlaceCount {
    int32_t Place = 0;
    int32_t Count = 0;
};

// place id -> number of lessons using it at one slot (small, sorted by place,
// kept in place up to a few places).
class TPlaceCountMap
{
public:
    using TItems = TSmallVector<TPlaceCount, 3>;
    int32_t Get(int32_t place) const;
    void Increment(int32_t place);
    // Removes the entry when it falls below 1.
    void Decrement(int32_t place);
    void Clear() { items_.clear(); }
    bool IsEmpty() const { return items_.empty(); }
    const TItems &Items() const { return items_; }
    bool operator==(const TPlaceCountMap &o) const;

private:
    TItems items_;
};

class TIndividual
{
public:
    // CreateEmpty: no rule store, no genes.
    TIndividual();
    // Create: bound to the rule store, every gene 0.
    explicit TIndividual(TClassManager *ruleStore);
    ~TIndividual();
    TIndividual(const TIndividual &) = delete;
    TIndividual &operator=(const TIndividual &) = delete;

    static std::unique_ptr<TIndividual> CreateEmpty() { return std::make_unique<TIndividual>(); }
    static std::unique_ptr<TIndividual> Create(TClassManager *ruleStore)
    {
        return std::make_unique<TIndividual>(ruleStore);
    }

    // ---- fields -------------------------------------------------------
    std::mutex Lock;
    int32_t Serial = 0;
    // The indices keyed by id are flat arrays over the store's numbering
    // (see TDenseMap), so copying a timetable allocates a handful of blocks.
    TTimeTable SlotLessons;          // [day][period] -> distinct non-zero genes
    TDenseMap<TSlotSet> LessonSlots; // gene value -> its slots
    std::vector<int32_t> Genes;
    std::vector<std::vector<TPlaceCountMap>> SlotPlaceCounts; // [day][period] -> place counts
    TDenseMap<TScheduledSlotMap> LessonTypeSlots;             // gene value -> type -> slots
    TTeacherLoadTable TeacherLoad;                            // teacher -> occupancy
    TDenseMap<TSlotSet> FixedPlacements;                      // lesson -> slots written fixed
    TDenseMap<TTypeSlotMap> MergedGroupSlots;
    TDenseMap<TTypeConsecutiveMap> CrossClassGroups;
    TClassManager *RuleStore = nullptr;
    int32_t SampleId = 0;
    int32_t Fitness = 0;

    // ---- lifecycle ----------------------------------------------------
    void Initialize(TClassManager *ruleStore);
    void Reset(TClassManager *ruleStore = nullptr);
    std::unique_ptr<TIndividual> Clone() const;
    // Becomes a copy of the other timetable, indices and all.
    void CopyFrom(const TIndividual &other);

    // ---- the set-gene core and its entry points ------------------------
    void SetGene(int32_t index, int32_t value, bool fixed);
    bool SetGeneAt(int32_t classId, int32_t day, int32_t period, int32_t value, bool fixed);
    bool PlaceLesson(int32_t lessonId, int32_t day, int32_t period, bool fixed);
    int32_t GetGeneIndex(int32_t classId, int32_t day, int32_t period) const;
    int32_t GetGene(int32_t classId, int32_t day, int32_t period) const;
    bool DecodeGeneIndex(int32_t index, int32_t &classId, int32_t &day, int32_t &period,
                         int32_t &value) const;
    bool DecodeSlot(int32_t index, int32_t &day, int32_t &period) const;
    int32_t Days() const { return days_; }
    int32_t Periods() const { return periods_; }
    // The run's numbering while it describes the store, else null: callers
    // keep per-lesson notes in flat arrays by it. Every timetable of one
    // store shares it until the store changes.
    std::shared_ptr<const TRunNumbering> FittingNumbering() const;

    // ---- cell queries ---------------------------------------------------
    int32_t GetLessonCell(int32_t lessonId, int32_t day, int32_t period) const;
    bool IsCellFree(int32_t lessonId, int32_t day, int32_t period) const
    {
        return GetLessonCell(lessonId, day, period) == 0;
    }
    bool IsLessonAt(int32_t lessonId, int32_t day, int32_t period) const
    {
        return lessonId > 0 && GetLessonCell(lessonId, day, period) == lessonId;
    }
    bool HasLessonRun(int32_t lessonId, int type, int32_t length, int32_t start, int32_t day) const;
    bool IsFixedPlacement(int32_t lessonId, int32_t day, int32_t period) const;
    bool IsMergedGroupAt(int32_t lessonId, int32_t day, int32_t period) const;
    bool IsCrossClassGroupAt(int32_t lessonId, int32_t day, int32_t period) const;
    int32_t CountMergedGroupSlots(int32_t lessonId, int32_t period) const;
    bool IsMergedGroupQuotaMet(int32_t lessonId, int32_t period) const;
    const TSlotSet *TryGetLessonTypeSlots(int32_t lessonId, int type) const;
    int32_t CountLessonTypeSlots(int32_t lessonId, int type) const;
    int32_t CountLessonSlotsForPeriod(int32_t lessonId, int32_t period) const;
    int32_t CountLessonTypeDaySlots(int32_t lessonId, int32_t day, int type) const;
    int32_t CountLessonDaySlots(int32_t lessonId, int32_t day) const;
    int32_t CountLessonPeriodSlots(int32_t lessonId, int32_t period) const;
    bool HasLessonOnDay(int32_t lessonId, int32_t day, int type) const;
    bool GroupHasSlotOnDay(std::span<const int32_t> lessons, int32_t day, int type) const;
    bool ClassHasRunOnDay(int32_t lessonId, int32_t day, int32_t length, int type) const;
    bool GroupHasRunOnDay(std::span<const int32_t> lessons, int32_t day, int32_t length, int type) const;
    int32_t GetUnplacedCount(int32_t lessonId, int type) const;
    bool GetCommonUnplacedCount(std::span<const int32_t> lessons, int type, int32_t &count) const;
    int32_t GetMinUnplacedCount(int32_t groupId, int type) const;
    // allTypes: every type with a period; otherwise only cells of `type`.
    TSlotSet GetFreeCells(int32_t classId, int type, bool allTypes = false) const;
    // The run's classes with a lesson short of its planned periods in one of
    // `types`; the cells a class has beyond its periods do not count.
    std::vector<int32_t> GetUnfinishedClasses(std::span<const TPeriodType> types) const;

    // ---- teacher and lesson limits --------------------------------------
    int32_t GetTeacherDayCount(int32_t teacherId, int32_t day) const;
    int32_t GetMaxTeacherDayCount(int32_t lessonId, int32_t day) const;
    // The store's GetMaxTeacherDailyLoad, from the numbering while it fits.
    int32_t GetMaxTeacherDailyLoad(int32_t lessonId) const;
    int32_t GetTeacherPeriodCount(int32_t teacherId, int32_t period) const;
    int32_t GetMaxTeacherPeriodCount(int32_t lessonId, int32_t period) const;
    bool ExceedsTeacherDayCap(int32_t lessonId, int32_t day, int32_t extra) const;
    bool ExceedsTeacherDailyLimit(int32_t lessonId, int32_t day, int32_t extra) const;
    // The same limit when the slot is known: a teacher already teaching at
    // the slot gains no period on the day.
    bool ExceedsTeacherDailyLimitAt(int32_t lessonId, int32_t day, int32_t period, bool adding) const;
    bool ReachesTeacherPeriodLimit(int32_t lessonId, int32_t period) const;
    bool ExceedsLessonDailyMax(int32_t lessonId, int32_t day, int32_t extra) const;
    // What ExceedsLessonDailyMax and CountLessonDaySlots read, for a caller
    // asking them day after day while no gene is written: the lesson's daily
    // maximum and its periods per day (perDay[day], day 1 to Days()); false
    // when the timetable does not keep those counts.
    bool LessonDayCounts(int32_t lessonId, int32_t &dailyMax, const uint8_t *&perDay) const;
    bool ReachesLessonPeriodCap(int32_t lessonId, int32_t period) const;
    // The lesson's own and its course's daily cap (limit rules).
    bool ExceedsLessonDayCap(int32_t lessonId, int32_t day, int32_t extra) const;
    // One more period of the lesson at the slot would break a limit rule of
    // the lesson, its course or one of its teachers.
    bool BreaksLimitsAt(int32_t lessonId, int32_t day, int32_t period) const;
    bool IsPlaceFull(int32_t lessonId, int32_t day, int32_t period);

    // ---- placement check ------------------------------------------------
    bool CanPlace(int32_t lessonId, int32_t day, int32_t period, std::string &reason, bool checkTaken,
                  bool checkFixed);
    // The same check without a reason text (no allocation).
    bool CanPlace(int32_t lessonId, int32_t day, int32_t period, bool checkTaken, bool checkFixed);
    bool HasMutexConflict(int32_t lessonId, int32_t day, int32_t period) const;
    bool ExceedsPlannedHours(int32_t lessonId, int32_t period) const;
    bool HasMutexConflictAt(int32_t day, int32_t period) const;

    // ---- free days and start finders ------------------------------------
    std::vector<int32_t> GetCommonFreeDays(std::span<const int32_t> lessons, int type,
                                           bool checkTeachers) const;
    std::vector<int32_t> GetCommonFreeDays(int32_t lessonId, int type, bool checkTeachers) const;
    bool FindLessonStart(int32_t lessonId, int32_t day, int32_t length, int type, int32_t &start);
    // Every start FindLessonStart may draw for a block of the length on the
    // day, in period order.
    bool CollectLessonStarts(int32_t lessonId, int32_t day, int32_t length, int type, TIntArray &valid);
    bool FindMergedBlockStart(int32_t groupId, int type, int32_t length, int32_t day, int32_t &start);
    bool CanPlaceGroupAt(int32_t groupId, int32_t day, int32_t period) const;
    bool FindChainStart(int32_t groupId, int type, int32_t day, int32_t &start);

    // ---- statistics for the grids ---------------------------------------
    void CountClassSlots(int32_t classId, int32_t &usable, int32_t &placed) const;
    std::vector<TCourseTimeSlot> GetClassLessonSlots(int32_t classId) const;
    void GetTeacherLoad(int32_t teacherId, int32_t &slots, int32_t &lessons) const;
    // The periods a teacher's lessons still lack (a merged group's once)
    // and how many of them her free cells could take: cells she does not
    // teach in, where the rules and the class let one of those lessons in.
    void CountTeacherRoom(int32_t teacherId, int32_t &left, int32_t &room) const;
    int32_t GetTeacherPlannedHours(int32_t teacherId) const;
    std::map<TTimeSlot, TIntSet> GetTeacherSlots(int32_t teacherId) const;
    const TTypeSlotMap *TryGetMergedGroupSlots(int32_t groupId) const;

private:
    // The first rule that refuses the lesson at the slot; kind is the
    // exclusion kind when a forbidden rule refuses it.
    enum class TPlaceCheck { Ok, Taken, Forbidden, Fixed, Mutex, PlaceFull, NoHours, Hours, Limit };
    TPlaceCheck CheckPlace(int32_t lessonId, int32_t day, int32_t period, bool checkTaken, bool checkFixed,
                           int32_t &kind);

    void BuildSlotTables();
    void ClearIndices();
    // Lays the flat indices out over the store's numbering; a timetable
    // already laid out over it keeps its arrays unless `always`.
    void BindNumbering(bool always);
    // The store's facts of a lesson, through the numbering while it fits.
    const TLessonFacts *FactsOf(int32_t lessonId) const;
    // The store's GetLessonMergedRequiredAt, answered from the lesson's facts
    // for the many lessons outside merged groups.
    bool MergedRequiredAt(int32_t lessonId, int32_t period, int32_t &groupId, int32_t &n) const;
    // The store's GetMergedGroupRequired count (0 when it answers no).
    int32_t MergedRequiredOf(int32_t groupId, TPeriodType type) const;
    // The numbering still describes the store as it stands.
    bool NumberingFits() const;
    // The store's limit answers, from the numbering while it fits.
    int32_t LessonDayCapOf(int32_t lessonId, int32_t day) const;
    int32_t LessonPeriodCapOf(int32_t lessonId, int32_t period) const;
    int32_t TeacherDayCapOf(int32_t lessonId, int32_t day) const;
    int32_t TeacherPeriodCapOf(int32_t lessonId, int32_t period) const;
    int32_t LessonDailyMaxOf(int32_t lessonId) const;
    // The store has grown since the numbering was taken: take a new one and
    // carry every index over.
    void Renumber();
    void RebuildTeacherLoad();
    bool ChainThrough(int32_t groupId, int32_t lessonId, int32_t day, int32_t period, int32_t &start,
                      int32_t &end) const;
    bool LessonPassesAt(int32_t lessonId, int32_t day, int32_t period);
    // The period type whose range a lesson's starts are sought in, and
    // whether a block there may straddle the day's parts.
    int StartRangeType(int32_t lessonId, int type, bool &straddle) const;
    // shuffled: in a random order (one draw per period), else ascending.
    bool CollectStarts(int32_t lessonId, int32_t day, int32_t length, int32_t first, int32_t last,
                       bool sameFineType, TIntArray &valid, bool shuffled = true);
    bool CollectGroupStarts(int32_t groupId, int32_t day, int32_t length, int32_t first, int32_t last,
                            bool sameFineType, TIntArray &valid);

    // Slots of each gene value per day, [value index * (D + 1) + day], in
    // step with LessonSlots while laid out over the same numbering (empty
    // otherwise): the daily caps ask them for every cell they try.
    std::vector<uint8_t> lessonDays_;
    // Lays lessonDays_ out over the numbering and counts LessonSlots again.
    void RecountLessonDays();
    bool LessonDaysKept() const
    {
        return numbering_ && LessonSlots.Numbering() == numbering_->Lessons &&
               lessonDays_.size() == size_t(numbering_->Lessons->Size()) * (size_t(days_) + 1);
    }
    // Slots on the day of the value at index i, while LessonDaysKept().
    int32_t LessonDayCountAt(int32_t i, int32_t day) const
    {
        return day >= 1 && day <= days_ ? lessonDays_[size_t(i) * (size_t(days_) + 1) + size_t(day)] : 0;
    }

    std::shared_ptr<const TRunNumbering> numbering_;
    int32_t days_ = 0;
    int32_t periods_ = 0;
    int32_t classes_ = 0;
};

} // namespace engine
