#pragma once
// TClassManager: the rule store of one scheduling run or working timetable.
// Filled by the loader, read by the builder, the candidate timetable, the
// penalty calculation, the result writer and the timetable views.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/EngineSets.h"
#include "engine/base/SlotTable.h"
#include "engine/rules/ClassInfo.h"
#include "engine/rules/GroupMembership.h"
#include "engine/rules/LessonPositions.h"
#include "engine/rules/TimeModel.h"

namespace engine
{

// Limits are keyed by their kind (3001 teacher, 3002 course, 3003 lesson) and
// the object id, since ids of the three tables overlap.
struct TLimitKey {
    int32_t Kind = 0;
    int32_t ObjectId = 0;
    bool operator==(const TLimitKey &) const = default;
};
struct TLimitKeyHash {
    size_t operator()(const TLimitKey &k) const
    {
        return size_t(uint32_t(k.ObjectId)) * 31u + size_t(uint32_t(k.Kind));
    }
};

// What the set-gene core needs to know of one lesson, in one lookup. Kept by
// the loading operations (0 or -1 where the lesson has no such thing).
struct TLessonFacts {
    int32_t ClassId = 0;
    int32_t ClassIndex = -1;
    int32_t PlaceId = 0;
    int32_t MergedGroup = 0;
    int32_t CrossGroup = 0;
    const TIntSet *Teachers = nullptr;
};

class TClassManager
{
public:
    TClassManager();
    ~TClassManager();
    TClassManager(const TClassManager &) = delete;
    TClassManager &operator=(const TClassManager &) = delete;

    // ---- contents ------------------------------------------------------
    bool EveningSelfStudyEnabled = false;
    bool MorningSelfStudyEnabled = false;
    bool RegularEnabled = false;
    bool TeacherRotation = false;
    int32_t MorningSelfStudyCount = 0; // MS
    int32_t MorningCount = 0;          // M
    int32_t AfternoonCount = 0;        // A
    int32_t EveningCount = 0;          // E
    int32_t EveningSelfStudyCount = 0; // ES
    int32_t DayCount = 0;              // D
    int32_t PeriodsPerDay = 0;         // P
    int32_t CellsPerClass = 0;         // D x P
    TClassCourseRegistry Registry;
    std::unordered_map<int32_t, TConsecutiveReq> ConsecutiveReqs;
    bool EarlyFirstConsecutive = false;
    bool DailyDuplicateCourse = false;
    bool UnusedOption = false; // reset by Clear, read by nothing
    bool LastAmFirstPmConsecutive = false;
    // Written by the interface thread while a run polls it.
    std::atomic<bool> Cancelled{false};
    TSlotTable<std::unique_ptr<TForbiddenSlotInfo>> ForbiddenSlots;
    std::unordered_map<TCourseTimeSlot, int32_t, TCourseTimeSlotHash> LessonForbiddenKinds;
    std::unordered_map<int32_t, TTypeSlotMap> LessonForbiddenSlots;
    std::unordered_map<std::string, std::string> DisableRuleNames;
    // Exclusions and MutexGroups are filled only through the loading
    // operations below, which also index them by lesson for the check.
    std::vector<std::unique_ptr<TUnifiedExclusion>> Exclusions;
    TSlotTable<std::vector<TUnifiedExclusion *>> SlotExclusions;
    std::unordered_map<int32_t, std::vector<TUnifiedExclusion *>> LessonExclusions;
    std::vector<std::unique_ptr<TMutexGroup>> MutexGroups;
    std::unordered_map<std::string, std::string> MutexRuleNames;
    std::unordered_map<std::string, std::string> SlotLabels;
    std::unordered_map<int32_t, TIntSet> TeacherLessons;
    std::unordered_map<int32_t, TIntSet> LessonTeachers;
    std::unordered_map<int32_t, std::string> TeacherNames;
    std::unordered_map<int32_t, int32_t> LessonPriorities;
    std::unordered_map<int32_t, TTypeSlotMap> FixedSlots;
    TSlotTable<TIntSet> FixedSlotLessons;
    std::unordered_map<int32_t, std::unique_ptr<TMergedGroup>> MergedGroups;
    std::vector<int32_t> MergedGroupOrder; // group ids in the order they were stored
    std::unordered_map<int32_t, int32_t> LessonMergedGroup;
    std::unordered_map<int32_t, std::unique_ptr<TCrossClassConsecutive>> CrossClassGroups;
    std::vector<int32_t> CrossClassGroupOrder;
    std::unordered_map<int32_t, int32_t> LessonCrossClassGroup;
    std::unordered_map<int32_t, std::string> PlaceNames;
    std::unordered_map<int32_t, int32_t> PlaceCapacities;
    std::unordered_map<int32_t, int32_t> LessonPlaces;
    std::unordered_map<int32_t, int32_t> LessonDailyMax;
    std::unordered_map<int32_t, TCourseInfo> LessonInfos;
    std::unordered_map<int32_t, std::unordered_map<int32_t, int32_t>> LessonDayCaps;
    std::unordered_map<int32_t, std::unordered_map<int32_t, int32_t>> LessonPeriodCaps;
    std::unordered_map<int32_t, TPeriodType> LessonPeriodTypes;
    std::unordered_map<TLimitKey, std::unordered_map<int32_t, int32_t>, TLimitKeyHash> LimitDayCaps;
    std::unordered_map<TLimitKey, std::unordered_map<int32_t, int32_t>, TLimitKeyHash> LimitPeriodCaps;
    std::unordered_map<TLimitKey, TPeriodType, TLimitKeyHash> LimitPeriodTypes;
    std::unordered_map<TTeacherCourse, TIntSet, TTeacherCourseHash> TeacherCourseLessons;
    std::unordered_map<int32_t, int32_t> DayWeeklyIds;
    std::unordered_map<int32_t, std::string> WeekdayNames;
    std::unordered_map<int32_t, int32_t> WeeklyIdDays;
    std::unordered_map<int32_t, int32_t> PeriodIds;
    std::unordered_map<int32_t, std::string> PeriodLabels;
    std::unordered_map<int32_t, int32_t> PeriodIdIndexes;
    std::unordered_map<int32_t, int32_t> RunClasses;
    std::vector<int32_t> RunClassOrder; // run classes in the order they were added
    // 1: locked; 2: a lesson of the run tied to a merged partner outside it
    std::unordered_map<int32_t, int32_t> LockedLessons;
    std::unordered_map<int32_t, TTypeSlotMap> PlacedSlots;

    // Diagnostics sink: the store keeps nothing. Texts are formatted only when
    // a sink is attached (tests, debugging).
    std::function<void(const std::string &)> LogSink;
    bool LogEnabled() const { return static_cast<bool>(LogSink); }
    void Log(const std::string &text) const;

    const TLessonFacts *FindLessonFacts(int32_t lessonId) const;
    // The largest lesson id with facts (0 without any).
    int32_t MaxLessonId() const;
    // Changes with every loading operation that adds lessons, classes,
    // teachers, places, groups, courses or limits, or sets the week. Values are unique over the
    // process, so a numbering taken from a store can tell whether it still
    // fits that store.
    uint64_t Revision() const { return revision_.load(std::memory_order_acquire); }
    // Changes with Revision and with every call that opens or closes a cell
    // to a lesson or class (forbidden, given-up, fixed and kept cells, slot
    // and day rules), so an answer counted over the open cells can tell it
    // still holds.
    uint64_t CellRevision() const { return cellRevision_.load(std::memory_order_acquire); }

    // ---- lifecycle -----------------------------------------------------
    void Clear();
    // A new run starts: a cancel request of an earlier run must not stop it.
    void BeginRun() { Cancelled.store(false); }
    bool IsCancelled() const { return Cancelled.load(std::memory_order_relaxed); }
    void Cancel() { Cancelled.store(true); }

    // ---- loading -------------------------------------------------------
    void SetSessionCounts(int32_t days, int32_t morning, int32_t afternoon, int32_t evening,
                          int32_t morningSelfStudy, int32_t eveningSelfStudy);
    void RegisterDay(int32_t dayIndex, int32_t weeklyId);
    void SetWeekdayName(int32_t weeklyId, const std::string &name);
    void RegisterPeriod(int32_t periodIndex, int32_t periodId);
    void SetPeriodLabel(int32_t periodId, const std::string &label);
    void AddClass(int32_t classId, const std::string &gradeName, const std::string &className);
    void SetTeacherName(int32_t teacherId, const std::string &name);
    void AddTeacherCourseLesson(int32_t teacherId, int32_t courseId, int32_t weekNum, int32_t lessonId);
    void AddClassHours(int32_t classId, const std::string &gradeName, const std::string &className,
                       int32_t lessonId, int32_t regular, int32_t morning, int32_t evening);
    void AddLessonInfo(int32_t lessonId, const std::string &className, const std::string &classFullName,
                       const std::string &courseText, const std::string &teacherText,
                       const std::string &placeText, bool isMultiWeek);
    void AddConsecutiveReq(int32_t lessonId, int32_t regularBlocks, int32_t regularBlockLength,
                           int32_t morningBlocks, int32_t morningBlockLength, int32_t eveningBlocks,
                           int32_t eveningBlockLength);
    void MarkLessonLocked(int32_t lessonId);
    // Stands beside its merged partners outside the run, never moved: locked
    // for every pass, and told apart from a lock of its own.
    void TieLessonToMergedPartners(int32_t lessonId);
    void AddTeacherLessons(int32_t teacherId, std::span<const int32_t> lessons);
    void AddLessonTeachers(int32_t lessonId, std::span<const int32_t> teachers);
    void AddMutexGroup(std::span<const int32_t> weekKinds, std::span<const int32_t> lessons,
                       int32_t ruleId = 0, int32_t kind = 0);
    void SetPlaceName(int32_t placeId, const std::string &name);
    void SetLessonPlace(std::span<const int32_t> lessons, int32_t placeId);
    void AddRunClass(int32_t classId);
    void SetLessonPriority(int32_t lessonId, int32_t priority);
    void AddPlacedSlot(int32_t lessonId, int32_t day, int32_t period);
    // Entries of exactly three integers: lesson, day, period.
    void AddFixedPlacements(const std::vector<TIntArray> &entries);
    void AddMergedGroup(int32_t groupId, int32_t regularSingles, int32_t regularBlocks,
                        int32_t regularBlockLength, int32_t morningSingles, int32_t morningBlocks,
                        int32_t morningBlockLength, int32_t eveningSingles, int32_t eveningBlocks,
                        int32_t eveningBlockLength, std::span<const int32_t> lessons);
    void AddCrossClassGroup(int32_t groupId, int32_t regularChains, int32_t morningChains,
                            int32_t eveningChains, std::span<const int32_t> lessons);
    void SetDisableRuleName(int32_t ruleId, int32_t kind, const std::string &name);
    void SetSchoolSlotLabel(int32_t periodId, int32_t weeklyId, const std::string &label);
    void SetClassSlotLabel(int32_t classId, int32_t periodId, int32_t weeklyId, const std::string &label);
    // Elements of exactly two bytes: day, period.
    void AddSchoolForbiddenSlots(const std::vector<TByteArray> &slots);
    void AddClassForbiddenSlots(int32_t classId, const std::vector<TByteArray> &slots);
    void AddForbiddenLessons(int32_t day, int32_t period, std::span<const int32_t> lessons, int32_t ruleId,
                             int32_t kind);
    void AddLessonForbiddenSlot(int32_t kind, int32_t lessonId, int32_t day, int32_t period);
    void SetMutexRuleName(int32_t ruleId, int32_t kind, const std::string &name);
    void AddGlobalPairRule(std::span<const int32_t> lessonsA, std::span<const int32_t> lessonsB,
                           int32_t ruleId, int32_t kind);
    void AddSlotRule(std::span<const int32_t> lessons, const std::vector<TByteArray> &slots, int32_t ruleId,
                     int32_t kind);
    void AddGroupSlotRule(std::span<const int32_t> groupA, std::span<const int32_t> groupB,
                          const std::vector<TByteArray> &slots, int32_t ruleId, int32_t kind);
    void AddSlotGroupsRule(std::span<const int32_t> lessons, const std::vector<TByteArray> &slots1,
                           const std::vector<TByteArray> &slots2, int32_t ruleId, int32_t kind);
    void AddWeekdayRule(std::span<const int32_t> lessons, std::span<const int32_t> weekdays, int32_t ruleId,
                        int32_t kind);
    void AddMutexWeekGroup(std::span<const int32_t> groupA, std::span<const int32_t> groupB,
                           std::span<const int32_t> weekdays, int32_t ruleId, int32_t kind,
                           bool schoolWide = false);
    // kind: 3001 teacher, 3002 course, 3003 lesson (class hours).
    void SetDayLimit(int32_t kind, int32_t objectId, int32_t weeklyId, int32_t most);
    void SetPeriodLimit(int32_t kind, int32_t objectId, int32_t periodId, int32_t most);
    void SetLimitPeriodType(int32_t kind, int32_t objectId, TPeriodType type);

    // ---- day layout ----------------------------------------------------
    bool GetPeriodTypeOfIndex(int32_t index, TPeriodType &type) const;
    TPeriodType GetFinePeriodType(int32_t index) const;
    int32_t GetFirstPeriodIndex(int type) const;
    int32_t GetLastPeriodIndex(int type) const;
    TPeriodTypeSet GetActivePeriodTypes() const;
    TPeriodTypeList GetRegularSubTypes() const;
    bool IsActiveType(int type) const;

    // ---- mutual exclusion ----------------------------------------------
    bool CheckMutexAt(const TTimeTable &table, int32_t lessonId, int32_t day, int32_t period, int32_t &kind,
                      int32_t &ruleId, std::string &message) const;
    // candidates: lesson ids, in any order.
    bool CheckSlotMutex(const TTimeTable &table, std::span<const int32_t> candidates, int32_t day,
                        int32_t period, int32_t &kind, int32_t &ruleId, std::string &message) const;
    bool CheckExistingMutex(const TTimeTable &table, int32_t day, int32_t period) const;
    // The same answers without building any text, for the hot placement checks.
    bool HasMutexConflict(const TTimeTable &table, std::span<const int32_t> candidates, int32_t day,
                          int32_t period) const;
    // The check of a merged-class group at a slot: its members stand together
    // by design, so exclusions among themselves do not count.
    bool HasGroupMutexConflict(const TTimeTable &table, std::span<const int32_t> members, int32_t day,
                               int32_t period) const;
    // One lesson against the slot, lessons of `together` (sorted) not counted:
    // the members of its merged group may share teachers and places with it.
    bool HasMutexConflictBeside(const TTimeTable &table, int32_t lessonId, std::span<const int32_t> together,
                                int32_t day, int32_t period) const;
    // The same for several lessons (sorted) at once.
    bool HasMutexConflictBeside(const TTimeTable &table, std::span<const int32_t> lessons,
                                std::span<const int32_t> together, int32_t day, int32_t period) const;
    // Which occupants of the slot keep the lesson out on their own: for each
    // occupant v, HasMutexConflictBeside(table, lessonId, {v}, ...) is false
    // exactly for v in the answer (every occupant when None, no one when
    // Blocked, Culprit alone when One); Unknown when only asking each tells.
    struct TSlotCulprit {
        enum TKind { None, Blocked, One, Unknown } Kind = Unknown;
        int32_t Culprit = 0;
    };
    TSlotCulprit FindSlotCulprit(const TTimeTable &table, int32_t lessonId, int32_t day,
                                 int32_t period) const;
    static bool IsValidCell(const TTimeTable &table, int32_t day, int32_t period);
    static bool SetsIntersect(const TIntSet *a, const TIntSet *b, int32_t &x);
    bool AnyPlacedInSlots(const TTimeTable &table, const TIntSet &lessons, const TSlotSet *slots) const;
    std::string GetWeekKindLabel(const TMutexGroup &group) const;
    int32_t GetWeekKindCode(const TMutexGroup &group) const;
    // The kind a group's conflict reports: its rule's, or the week kind code
    // of a teacher's own lessons.
    int32_t GetGroupKindCode(const TMutexGroup &group) const;
    // The group as a message names it: its rule's name, or its lessons.
    std::string GetGroupText(const TMutexGroup &group) const;

    // ---- days, periods and their ids ------------------------------------
    bool TryGetDayIndex(int32_t weeklyId, int32_t &day) const;
    bool TryGetWeeklyId(int32_t day, int32_t &weeklyId) const;
    bool TryGetPeriodIndex(int32_t periodId, int32_t &period) const;
    bool TryGetPeriodId(int32_t period, int32_t &periodId) const;
    bool IdsToDayPeriod(int32_t weeklyId, int32_t periodId, int32_t &day, int32_t &period) const;
    bool DayPeriodToIds(int32_t day, int32_t period, int32_t &weeklyId, int32_t &periodId) const;
    bool TryGetWeekdayName(int32_t weeklyId, std::string &name) const;
    bool TryGetPeriodLabel(int32_t periodId, std::string &label) const;
    int32_t GetGeneIndex(int32_t classIndex, int32_t day, int32_t period) const
    {
        return (classIndex * DayCount + day - 1) * PeriodsPerDay + period - 1;
    }

    // ---- classes and lessons -------------------------------------------
    int32_t GetClassCount() const { return Registry.ClassCount(); }
    bool GetClassIdByIndex(int32_t index, int32_t &classId) const
    {
        return Registry.GetClassIdByIndex(index, classId);
    }
    bool TryGetClassInfo(int32_t classId, TClassInfo *&info) const
    {
        return Registry.TryGetClassInfo(classId, info);
    }
    bool TryGetClassIndex(int32_t classId, int32_t &index) const
    {
        return Registry.TryGetClassIndex(classId, index);
    }
    bool TryGetLessonClass(int32_t lessonId, int32_t &classId) const
    {
        return Registry.TryGetLessonClass(lessonId, classId);
    }
    bool TryGetLessonClassIndex(int32_t lessonId, int32_t &index) const
    {
        return Registry.TryGetLessonClassIndex(lessonId, index);
    }
    const std::unordered_map<int32_t, TCourseEntry> &GetLessonEntryMap() const
    {
        return Registry.LessonEntries;
    }
    bool TryGetCourseEntry(int32_t lessonId, TCourseEntry &entry) const;
    bool GetLessonTypeHours(int32_t lessonId, int type, int32_t &hours) const;
    bool GetLessonHoursAtPeriod(int32_t lessonId, int32_t period, int32_t &hours) const;
    int32_t GetClassWeeklyHours(int32_t classId) const;
    std::vector<TPair> SortLessonsByClass(const TIntSet &lessons) const;
    bool IsRunClass(int32_t classId) const { return RunClasses.count(classId) != 0; }
    std::vector<int32_t> RunLessonsInRegistryOrder() const;
    bool TryGetLessonInfo(int32_t lessonId, TCourseInfo &info) const;
    const TCourseInfo *FindLessonInfo(int32_t lessonId) const;
    std::string GetLessonLabel(int32_t lessonId) const;
    int32_t GetLessonPriority(int32_t lessonId) const;
    bool IsLessonLocked(int32_t lessonId) const { return LockedLessons.count(lessonId) != 0; }
    bool IsLessonTied(int32_t lessonId) const
    {
        const auto it = LockedLessons.find(lessonId);
        return it != LockedLessons.end() && it->second == 2;
    }
    bool TryGetConsecutiveReq(int32_t lessonId, TConsecutiveReq &req) const;

    // ---- teachers and places ---------------------------------------------
    bool TryGetTeacherLessons(int32_t teacherId, const TIntSet *&lessons) const;
    bool TryGetLessonTeachers(int32_t lessonId, const TIntSet *&teachers) const;
    const TIntSet *FindLessonTeachers(int32_t lessonId) const;
    bool TryGetTeacherName(int32_t teacherId, std::string &name) const;
    bool TryGetTeacherCourseLessons(const TTeacherCourse &key, const TIntSet *&lessons) const;
    bool GetTeacherTypeHours(int32_t teacherId, int type, int32_t &total) const;
    bool GetTeacherDailyLoad(int32_t teacherId, int32_t &perDay, int32_t &total) const;
    int32_t GetMaxTeacherDailyLoad(int32_t lessonId) const;
    bool TryGetLessonPlace(int32_t lessonId, int32_t &placeId) const;
    bool TryGetPlaceCapacity(int32_t placeId, int32_t &capacity) const;
    // At least the lesson's longest block: a block stands on one day whole.
    int32_t GetLessonDailyMax(int32_t lessonId) const;

    // ---- limits ----------------------------------------------------------
    int32_t GetTeacherDayCap(int32_t lessonId, int32_t day) const;
    int32_t GetTeacherPeriodCap(int32_t lessonId, int32_t period) const;
    int32_t GetLessonDayCap(int32_t lessonId, int32_t day) const;
    int32_t GetLessonPeriodCap(int32_t lessonId, int32_t period) const;
    bool TryGetLimitPeriodType(int32_t kind, int32_t objectId, TPeriodType &type) const;
    // The course of a lesson (from its teaching-plan lines).
    bool TryGetLessonCourse(int32_t lessonId, int32_t &courseId) const;
    bool TryGetLessonPeriodType(int32_t lessonId, TPeriodType &type) const;
    bool GetTeachersPeriodType(int32_t lessonId, TPeriodType &type) const;
    bool GetMergedGroupPeriodType(int32_t groupId, TPeriodType &type) const;
    bool GetCrossGroupPeriodType(int32_t groupId, TPeriodType &type) const;
    bool GetMergedGroupLessonType(int32_t groupId, TPeriodType &type) const;
    bool GetCrossGroupLessonType(int32_t groupId, TPeriodType &type) const;

    // ---- forbidden, fixed and placed slots ---------------------------------
    bool IsValidSlot(int32_t day, int32_t period) const
    {
        return day >= 1 && day <= DayCount && period >= 1 && period <= PeriodsPerDay;
    }
    const TForbiddenSlotInfo *FindForbiddenSlot(int32_t day, int32_t period) const;
    bool IsSchoolForbidden(int32_t day, int32_t period) const;
    // Closed to the class: forbidden by a rule or given up by the class.
    bool IsClassForbidden(int32_t classId, int32_t day, int32_t period) const;
    bool IsSpareCell(int32_t classId, int32_t day, int32_t period) const;
    // Asked for nearly every placement weighed: the cells that close to no
    // one or only to other lessons answer here, without a call.
    bool GetForbiddenReason(int32_t lessonId, int32_t day, int32_t period, int32_t &ruleId,
                            int32_t &kind) const
    {
        ruleId = -1;
        kind = -1;
        if (lessonId <= 0 || !IsValidSlot(day, period) || !ForbiddenSlots.InRange(day, period))
            return false;
        const TForbiddenSlotInfo *info = ForbiddenSlots.At(day, period).get();
        if (!info || (!info->Names(lessonId) && !info->SchoolWide && info->ForbiddenClasses.IsEmpty() &&
                      info->SpareClasses.IsEmpty()))
            return false;
        return ForbiddenReasonAt(*info, lessonId, ruleId, kind);
    }
    bool AnyLessonForbidden(const TIntSet *lessons, int32_t day, int32_t period) const;
    int32_t CountSchoolForbiddenOfType(int type) const;
    int32_t CountClassForbiddenOfType(int32_t classId, int type) const;
    bool TryGetLessonForbiddenSlots(int32_t lessonId, int type, const TSlotSet *&slots) const;
    bool IsFixedAt(int32_t lessonId, int32_t day, int32_t period) const;
    // A copy of the lesson's fixed slots of the type.
    bool GetFixedSlots(int32_t lessonId, int type, TSlotSet &slots) const;
    bool TryGetPlacedSlots(int32_t lessonId, int type, const TSlotSet *&slots) const;
    // Closes the cells classes have no periods for (see SurplusCells.h), once
    // per loaded store.
    void FillSurplusCells();
    // Closes cells the class gives up; kept apart from the cells a rule
    // forbids, which nothing opens.
    void AddSpareCells(int32_t classId, const std::vector<TByteArray> &slots);
    // Opens the cells the class gave up again, answering them (to close them
    // again with AddSpareCells).
    std::vector<TByteArray> ReopenClassCells(int32_t classId);
    bool SurplusMarked() const { return surplusMarked_ && surplusRevision_ == Revision(); }
    int32_t CountForbiddenPenalty(const TTimeTable &table) const;

    // ---- a period fixed by hand that a rule contradicts ----------------------
    // The run keeps the period where the user fixed it: the rule gives way
    // for that period alone, so every pass, the penalty and the exact stage
    // see a week that may hold it (ClassManagerGiveWay.cpp).
    // The rule of the lesson at the cell, or the class's own closed cell.
    void OpenCellToLesson(int32_t lessonId, int32_t day, int32_t period);
    // The weekday rules (forms 4 and 5) the lesson at (day, period) breaks
    // beside the lessons of the table lose that day, each naming the rule
    // and a lesson it meets (ruleId, kind, other).
    struct TWeekdayGiveWay {
        int32_t RuleId = 0;
        int32_t Kind = 0;
        int32_t Other = 0;
    };
    std::vector<TWeekdayGiveWay> GiveWeekdayRulesWay(const TTimeTable &table, int32_t lessonId, int32_t day,
                                                     int32_t period);
    // The lesson's own cap of periods on the day (or at the period), the
    // other days (periods) as they were.
    void RaiseLessonDayCap(int32_t lessonId, int32_t day, int32_t most);
    void RaiseLessonPeriodCap(int32_t lessonId, int32_t period, int32_t most);
    // The teacher's cap on the day (at the period), where one is set below `most`.
    bool RaiseTeacherDayCap(int32_t teacherId, int32_t day, int32_t most);
    bool RaiseTeacherPeriodCap(int32_t teacherId, int32_t period, int32_t most);
    void RaiseLessonDailyMax(int32_t lessonId, int32_t most);
    // The run does not keep the period at the cell: the lesson's period goes
    // where the week has room, like any other.
    void DropFixedPlacement(int32_t lessonId, int32_t day, int32_t period);
    // Fixed rows whose weekday or period is not in the week (loader).
    struct TOffGridFixed {
        int32_t LessonId = 0;
        int32_t WeeklyId = 0;
        int32_t PeriodId = 0;
    };
    std::vector<TOffGridFixed> OffGridFixed;

    // ---- groups ------------------------------------------------------------
    bool TryGetLessonMergedGroup(int32_t lessonId, int32_t &groupId) const;
    const TMergedGroup *FindMergedGroup(int32_t groupId) const;
    bool GetMergedGroupRequired(int32_t groupId, int type, int32_t &n) const;
    bool GetMergedGroupRequiredAt(int32_t groupId, int32_t period, int32_t &n) const;
    bool GetLessonMergedRequiredAt(int32_t lessonId, int32_t period, int32_t &groupId, int32_t &n) const;
    bool TryGetLessonCrossGroup(int32_t lessonId, int32_t &groupId) const;
    const TCrossClassConsecutive *FindCrossGroup(int32_t groupId) const;
    bool GetCrossChainsAt(int32_t groupId, int32_t period, int32_t &n) const;
    bool GetLessonCrossChainsAt(int32_t lessonId, int32_t period, int32_t &groupId, int32_t &n) const;
    bool IsMergedGroupComplete(const TTimeTable &table, int32_t lessonId, int32_t day, int32_t period,
                               bool includeLesson) const;
    bool HasOtherMergedGroupAt(const TTimeTable &table, int32_t groupId, int32_t day, int32_t period) const;

    // ---- names and labels ----------------------------------------------------
    std::string GetDisableRuleName(int32_t ruleId, int32_t kind) const;
    std::string GetMutexRuleName(int32_t ruleId, int32_t kind) const;
    std::string GetSchoolSlotLabel(int32_t periodId, int32_t weeklyId) const;
    std::string GetClassSlotLabel(int32_t classId, int32_t periodId, int32_t weeklyId) const;

private:
    bool CheckSlotMutexImpl(const TTimeTable &table, std::span<const int32_t> candidates, int32_t day,
                            int32_t period, int32_t *kind, int32_t *ruleId, std::string *message,
                            std::span<const int32_t> together = {}) const;
    bool KeepLessons(std::span<const int32_t> lessons, TIntSet &kept) const;
    bool ValidSlots(const std::vector<TByteArray> &slots, TSlotSet &valid) const;
    void IndexByLesson(TUnifiedExclusion *e, std::span<const int32_t> extraA = {},
                       std::span<const int32_t> extraB = {});
    void IndexBySlots(TUnifiedExclusion *e, const TSlotSet &slots);
    void UnindexExclusion(TUnifiedExclusion *e);
    TForbiddenSlotInfo &ForbiddenSlotAt(int32_t day, int32_t period);
    // GetForbiddenReason at a cell with a rule that may close it to the lesson.
    bool ForbiddenReasonAt(const TForbiddenSlotInfo &info, int32_t lessonId, int32_t &ruleId,
                           int32_t &kind) const;
    int32_t LimitRowCap(
        const std::unordered_map<TLimitKey, std::unordered_map<int32_t, int32_t>, TLimitKeyHash> &caps,
        int32_t kind, int32_t objectId, int32_t key, int32_t bound) const;
    int32_t
    LimitCap(const std::unordered_map<TLimitKey, std::unordered_map<int32_t, int32_t>, TLimitKeyHash> &caps,
             int32_t lessonId, int32_t key, int32_t bound) const;

    void Touch();
    void TouchCells();
    void AppendExclusion(std::unique_ptr<TUnifiedExclusion> e);
    static std::vector<int32_t> &Scratch();
    const std::vector<int32_t> &CandidateEntries(std::span<const int32_t> candidates, bool groups) const;
    // The yes/no form of CheckSlotMutexImpl for the hot placement checks: the
    // same answer, reached without ordering its findings or naming them.
    bool HasSlotMutex(const TTimeTable &table, std::span<const int32_t> candidates, int32_t day,
                      int32_t period, std::span<const int32_t> together) const;
    bool HasSlotExclusion(const TTimeTable &table, std::span<const int32_t> candidates, int32_t day,
                          int32_t period, std::span<const int32_t> together) const;

    // Positions in MutexGroups and in Exclusions of the entries naming a lesson.
    TLessonPositions lessonMutexGroupIndex_;
    TLessonPositions lessonExclusionIndex_;
    // The members of each entry of MutexGroups, by position.
    TGroupMembership mutexGroupBits_;
    std::unordered_map<int32_t, TLessonFacts> lessonFacts_;
    std::unordered_map<int32_t, int32_t> lessonCourses_;
    // Form-2 exclusions live only in SlotExclusions; they are owned here.
    std::vector<std::unique_ptr<TUnifiedExclusion>> slotOnlyExclusions_;
    // Rows of LimitDayCaps / LimitPeriodCaps the setters added for teachers:
    // while the maps hold no others, no lesson or course limit can apply.
    size_t teacherDayRows_ = 0;
    size_t teacherPeriodRows_ = 0;
    std::atomic<uint64_t> revision_{0};
    std::atomic<uint64_t> cellRevision_{0};
    bool surplusMarked_ = false;
    uint64_t surplusRevision_ = 0;
};

} // namespace engine
