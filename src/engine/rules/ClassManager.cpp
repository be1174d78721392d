// TClassManager: lifecycle and the loading operations.
#include "engine/rules/ClassManager.h"

#include <algorithm>

#include "engine/base/EngineFormat.h"
#include "engine/rules/RuleKinds.h"

namespace engine
{

namespace
{
// One counter serves all stores of the process, so two stores never draw the same number and a
// remembered revision cannot match a different store by chance.
std::atomic<uint64_t> g_revision{0};
} // namespace

TClassManager::TClassManager()
{
    // A new store draws a number at once, so it differs from any earlier store, even one that
    // lived at the same address.
    Touch();
}
TClassManager::~TClassManager() = default;

// Moves both revisions to one new number, since a change to lessons, teachers or limits also
// counts as a change for whatever follows the cells. Several loading methods call it before their
// checks, so a new number means that something may have changed, not that it did.
void TClassManager::Touch()
{
    const uint64_t next = ++g_revision;
    revision_.store(next, std::memory_order_release);
    cellRevision_.store(next, std::memory_order_release);
}

// Leaves revision_ alone: what depends only on that number stays valid when just forbidden, fixed
// or placed slots change.
void TClassManager::TouchCells()
{
    cellRevision_.store(++g_revision, std::memory_order_release);
}

void TClassManager::Log(const std::string &text) const
{
    // Without a sink the text is dropped.
    if (LogSink)
        LogSink(text);
}

// Empties the loaded data and switches the options off. The day and period counts keep their
// values until SetSessionCounts replaces them. A container added to the class needs its line here,
// or its entries carry over into the next load.
void TClassManager::Clear()
{
    Touch();
    Registry.Clear();
    ConsecutiveReqs.clear();
    EarlyFirstConsecutive = false;
    DailyDuplicateCourse = false;
    UnusedOption = false;
    LastAmFirstPmConsecutive = false;
    ForbiddenSlots.Clear();
    LessonForbiddenKinds.clear();
    LessonForbiddenSlots.clear();
    DisableRuleNames.clear();
    SlotExclusions.Clear();
    LessonExclusions.clear();
    Exclusions.clear();
    lessonExclusionIndex_.Clear();
    // The facts hold pointers into LessonTeachers, so the two must be emptied in the same call.
    lessonFacts_.clear();
    lessonCourses_.clear();
    lessonMutexGroupIndex_.Clear();
    mutexGroupBits_.Clear();
    slotOnlyExclusions_.clear();
    MutexGroups.clear();
    MutexRuleNames.clear();
    SlotLabels.clear();
    TeacherLessons.clear();
    LessonTeachers.clear();
    TeacherNames.clear();
    LessonPriorities.clear();
    FixedSlots.clear();
    FixedSlotLessons.Clear();
    OffGridFixed.clear();
    MergedGroups.clear();
    MergedGroupOrder.clear();
    LessonMergedGroup.clear();
    CrossClassGroups.clear();
    CrossClassGroupOrder.clear();
    LessonCrossClassGroup.clear();
    PlaceNames.clear();
    PlaceCapacities.clear();
    LessonPlaces.clear();
    LessonDailyMax.clear();
    LessonInfos.clear();
    LessonDayCaps.clear();
    LessonPeriodCaps.clear();
    LessonPeriodTypes.clear();
    LimitDayCaps.clear();
    LimitPeriodCaps.clear();
    // These count the teacher rows of LimitDayCaps and LimitPeriodCaps, so they return to 0 along
    // with those maps.
    teacherDayRows_ = 0;
    teacherPeriodRows_ = 0;
    LimitPeriodTypes.clear();
    TeacherCourseLessons.clear();
    DayWeeklyIds.clear();
    WeekdayNames.clear();
    WeeklyIdDays.clear();
    PeriodIds.clear();
    PeriodLabels.clear();
    PeriodIdIndexes.clear();
    RunClasses.clear();
    RunClassOrder.clear();
    LockedLessons.clear();
    PlacedSlots.clear();
}

// Looks up without inserting, so asking about an unknown lesson gives null and adds no empty
// record.
const TLessonFacts *TClassManager::FindLessonFacts(int32_t lessonId) const
{
    auto it = lessonFacts_.find(lessonId);
    return it == lessonFacts_.end() ? nullptr : &it->second;
}

// Walks all the facts on each call and gives 0 when there are none. Lessons known only through
// AddLessonTeachers count too, as that method adds facts without asking the registry.
int32_t TClassManager::MaxLessonId() const
{
    int32_t most = 0;
    for (const auto &entry : lessonFacts_)
        most = std::max(most, entry.first);
    return most;
}

// Has to run before slots are loaded: AddFixedPlacements checks days against DayCount, and the
// slot grids get their size here. For example, 5 days with 4 morning, 4 afternoon, 0 evening, 1
// morning and 2 evening self-study periods give 11 periods a day and 55 cells per class.
void TClassManager::SetSessionCounts(int32_t days, int32_t morning, int32_t afternoon, int32_t evening,
                                     int32_t morningSelfStudy, int32_t eveningSelfStudy)
{
    Touch();
    DayCount = days;
    MorningCount = morning;
    AfternoonCount = afternoon;
    EveningCount = evening;
    MorningSelfStudyCount = morningSelfStudy;
    EveningSelfStudyCount = eveningSelfStudy;
    PeriodsPerDay = morning + afternoon + evening + morningSelfStudy + eveningSelfStudy;
    CellsPerClass = days * PeriodsPerDay;
    // Only the grid sizes are held at 0 or above; the stored counts keep the numbers as given.
    int d = days > 0 ? days : 0;
    int p = PeriodsPerDay > 0 ? PeriodsPerDay : 0;
    ForbiddenSlots.Resize(d, p);
    SlotExclusions.Resize(d, p);
    FixedSlotLessons.Resize(d, p);
}

// Fills both directions, and emplace keeps the first entry of each. A day registered again under
// another weekly id keeps its first id, while the new id leads to that day as well.
void TClassManager::RegisterDay(int32_t dayIndex, int32_t weeklyId)
{
    DayWeeklyIds.emplace(dayIndex, weeklyId);
    WeeklyIdDays.emplace(weeklyId, dayIndex);
}

void TClassManager::SetWeekdayName(int32_t weeklyId, const std::string &name)
{
    WeekdayNames.emplace(weeklyId, name);
}

// Works as RegisterDay does, for period ids. SetPeriodLimit drops a limit whose period id cannot
// be resolved, so periods are to be registered before limits.
void TClassManager::RegisterPeriod(int32_t periodIndex, int32_t periodId)
{
    PeriodIds.emplace(periodIndex, periodId);
    PeriodIdIndexes.emplace(periodId, periodIndex);
}

void TClassManager::SetPeriodLabel(int32_t periodId, const std::string &label)
{
    PeriodLabels.emplace(periodId, label);
}

void TClassManager::AddClass(int32_t classId, const std::string &gradeName, const std::string &className)
{
    Touch();
    Registry.AddClass(classId, gradeName, className);
}

void TClassManager::SetTeacherName(int32_t teacherId, const std::string &name)
{
    // The first name stays, whereas SetPlaceName lets the last one win.
    TeacherNames.emplace(teacherId, name);
}

void TClassManager::AddTeacherCourseLesson(int32_t teacherId, int32_t courseId, int32_t weekNum,
                                           int32_t lessonId)
{
    Touch();
    TeacherCourseLessons[TTeacherCourse{teacherId, courseId, weekNum}].Add(lessonId);
    // A lesson has one course here, the first one given with valid ids. The set above takes the
    // lesson whatever the ids are.
    if (courseId > 0 && lessonId > 0)
        lessonCourses_.emplace(lessonId, courseId);
}

// Comes before the methods that ask Registry.HasEntry, such as AddConsecutiveReq, AddMutexGroup,
// SetLessonPlace and AddMergedGroup: they silently skip lessons that have no hours yet.
void TClassManager::AddClassHours(int32_t classId, const std::string &gradeName, const std::string &className,
                                  int32_t lessonId, int32_t regular, int32_t morning, int32_t evening)
{
    Touch();
    Registry.AddLesson(classId, gradeName, className, lessonId, regular, morning, evening);
    int32_t cls, index;
    // The facts are read back from the registry because AddLesson may have refused the call. If
    // lesson 7 already belongs to class 3, a call naming class 5 leaves ClassId at 3.
    if (Registry.TryGetLessonClass(lessonId, cls) && Registry.TryGetLessonClassIndex(lessonId, index)) {
        TLessonFacts &f = lessonFacts_[lessonId];
        f.ClassId = cls;
        f.ClassIndex = index;
    }
}

void TClassManager::AddLessonInfo(int32_t lessonId, const std::string &className,
                                  const std::string &classFullName, const std::string &courseText,
                                  const std::string &teacherText, const std::string &placeText,
                                  bool isMultiWeek)
{
    // A later call replaces the texts. No revision moves, so a change here does not show in either
    // number.
    LessonInfos[lessonId] =
        TCourseInfo{className, classFullName, courseText, teacherText, placeText, isMultiWeek};
}

void TClassManager::AddConsecutiveReq(int32_t lessonId, int32_t regularBlocks, int32_t regularBlockLength,
                                      int32_t morningBlocks, int32_t morningBlockLength,
                                      int32_t eveningBlocks, int32_t eveningBlockLength)
{
    if (lessonId <= 0 || regularBlocks < 0 || regularBlockLength < 0 || morningBlocks < 0 ||
        morningBlockLength < 0 || eveningBlocks < 0 || eveningBlockLength < 0)
        return;
    // A request without blocks in any type is not stored, and it does not remove one stored
    // earlier.
    if (regularBlocks <= 0 && morningBlocks <= 0 && eveningBlocks <= 0)
        return;
    if (!Registry.HasEntry(lessonId))
        return;
    Touch(); // the lesson's daily maximum follows its blocks
    // The order is regular, morning, evening, with the count before the length in each pair.
    // Lengths of 0 and 1 are accepted here; TryGetBuiltBlocks is what turns away those below 2.
    ConsecutiveReqs[lessonId] = TConsecutiveReq{regularBlocks,      regularBlockLength, morningBlocks,
                                                morningBlockLength, eveningBlocks,      eveningBlockLength};
}

void TClassManager::MarkLessonLocked(int32_t lessonId)
{
    // Mark 1 is a lock of the lesson itself, 2 a tie to its merged partners. As emplace never
    // overwrites and the method below always does, a lesson given both ends at 2 in either order.
    LockedLessons.emplace(lessonId, 1);
}

void TClassManager::TieLessonToMergedPartners(int32_t lessonId)
{
    LockedLessons[lessonId] = 2;
}

// Adds to the teacher's set without replacing it. The opposite direction, lesson to teachers, is
// filled only by AddLessonTeachers, so a caller needs both calls.
void TClassManager::AddTeacherLessons(int32_t teacherId, std::span<const int32_t> lessons)
{
    Touch();
    TIntSet &set = TeacherLessons[teacherId];
    for (int32_t l : lessons)
        set.Add(l);
}

void TClassManager::AddLessonTeachers(int32_t lessonId, std::span<const int32_t> teachers)
{
    Touch();
    TIntSet &set = LessonTeachers[lessonId];
    // Points at the set inside the map, so later additions show through it. This relies on
    // LessonTeachers keeping its elements in place while it grows; a container that moves them
    // would leave the pointer dangling.
    lessonFacts_[lessonId].Teachers = &set;
    for (int32_t t : teachers)
        set.Add(t);
}

void TClassManager::AddMutexGroup(std::span<const int32_t> weekKinds, std::span<const int32_t> lessons,
                                  int32_t ruleId, int32_t kind)
{
    auto group = std::make_unique<TMutexGroup>();
    group->RuleId = ruleId;
    group->Kind = kind;
    for (int32_t k : weekKinds)
        group->AddWeekKind(k);
    for (int32_t l : lessons)
        if (l > 0 && Registry.HasEntry(l))
            group->Lessons.Add(l);
    // A single lesson has nothing to clash with. Lessons {4, 9} with 9 unknown to the registry
    // leave one member, and the group is dropped before any index is written.
    if (group->Lessons.Count() < 2)
        return;
    // Taken before the push_back below, so it equals the index the group is about to get. The bits
    // are added once per stored group too, which keeps their order the same as that of
    // MutexGroups.
    const int32_t position = int32_t(MutexGroups.size());
    for (int32_t l : group->Lessons)
        lessonMutexGroupIndex_.Add(l, position);
    mutexGroupBits_.AddGroup(group->Lessons.Items());
    MutexGroups.push_back(std::move(group));
}

void TClassManager::SetPlaceName(int32_t placeId, const std::string &name)
{
    PlaceNames[placeId] = name;
}

void TClassManager::SetLessonPlace(std::span<const int32_t> lessons, int32_t placeId)
{
    Touch();
    // An id of 0 or less does not clear a place; the lessons keep the one they had.
    if (placeId <= 0)
        return;
    for (int32_t l : lessons)
        if (l > 0 && Registry.HasEntry(l)) {
            // The place is held twice, in the map and in the facts, and both must be written
            // together.
            LessonPlaces[l] = placeId;
            lessonFacts_[l].PlaceId = placeId;
        }
}

void TClassManager::AddRunClass(int32_t classId)
{
    // The map's insert result guards the list, so a class given twice appears once, at its first
    // position.
    if (RunClasses.emplace(classId, 1).second)
        RunClassOrder.push_back(classId);
}

void TClassManager::SetLessonPriority(int32_t lessonId, int32_t priority)
{
    // The first priority given to a lesson stays.
    LessonPriorities.emplace(lessonId, priority);
}

void TClassManager::AddPlacedSlot(int32_t lessonId, int32_t day, int32_t period)
{
    TouchCells();
    TPeriodType t;
    if (!GetPeriodTypeOfIndex(period, t))
        return;
    // Slots are filed by the type of their period, so a period without a type has been turned away
    // above.
    PlacedSlots[lessonId].Get(t).Add(TTimeSlot(day, period));
}

void TClassManager::AddFixedPlacements(const std::vector<TIntArray> &entries)
{
    TouchCells();
    // Entries are lesson, day, period. Valid ones are gathered first and merged afterwards, so a
    // bad entry is skipped without affecting the rest: with 5 days, {12, 3, 2} is kept for lesson
    // 12 and {12, 6, 2} is passed over.
    std::unordered_map<int32_t, TTypeSlotMap> bySlotType;
    std::vector<std::pair<TTimeSlot, int32_t>> slotLessons;
    for (const TIntArray &e : entries) {
        if (e.size() != 3)
            continue;
        int32_t lesson = e[0], day = e[1], period = e[2];
        TPeriodType t;
        // A day below 1 is no slot either.
        if (lesson <= 0 || !Registry.HasEntry(lesson) || day < 1 || day > DayCount ||
            !GetPeriodTypeOfIndex(period, t))
            continue;
        bySlotType[lesson].Get(t).Add(TTimeSlot(day, period));
        slotLessons.emplace_back(TTimeSlot(day, period), lesson);
    }
    for (auto &[lesson, types] : bySlotType) {
        TTypeSlotMap &target = FixedSlots[lesson];
        // A union, so placements from earlier calls remain.
        for (int t = 0; t < kPeriodTypeCount; ++t)
            target.Get(t).UnionWith(types.Sets[size_t(t)]);
    }
    // The same placements seen from the cell; one cell may hold several lessons.
    for (auto &[slot, lesson] : slotLessons)
        FixedSlotLessons.At(slot.Day, slot.Period).Add(lesson);
}

void TClassManager::AddMergedGroup(int32_t groupId, int32_t regularSingles, int32_t regularBlocks,
                                   int32_t regularBlockLength, int32_t morningSingles, int32_t morningBlocks,
                                   int32_t morningBlockLength, int32_t eveningSingles, int32_t eveningBlocks,
                                   int32_t eveningBlockLength, std::span<const int32_t> lessons)
{
    Touch();
    if (groupId < 1 || lessons.size() < 2)
        return;
    // A block length matters only where there are blocks, so a length of 0 beside 0 blocks passes.
    if ((regularBlocks > 0 && regularBlockLength < 1) || (morningBlocks > 0 && morningBlockLength < 1) ||
        (eveningBlocks > 0 && eveningBlockLength < 1))
        return;
    // The first definition of a group id stays, unlike AddCrossClassGroup, which replaces the
    // group.
    if (MergedGroups.count(groupId))
        return;
    auto group = std::make_unique<TMergedGroup>(groupId, regularSingles, regularBlocks, regularBlockLength,
                                                morningSingles, morningBlocks, morningBlockLength,
                                                eveningSingles, eveningBlocks, eveningBlockLength);
    for (int32_t l : lessons)
        if (l > 0 && Registry.HasEntry(l) && !LessonMergedGroup.count(l))
            group->Members.Add(l);
    // Checked before anything is written for the members, so a refused group leaves none of them
    // tied to an id that does not exist. Lessons already merged elsewhere have been left out by
    // now and can bring the count below 2.
    if (group->Members.Count() < 2)
        return;
    for (int32_t m : group->Members) {
        LessonMergedGroup[m] = groupId;
        lessonFacts_[m].MergedGroup = groupId;
    }
    // The move empties `group`, so the loop over its members has to stay above this line.
    MergedGroups.emplace(groupId, std::move(group));
    MergedGroupOrder.push_back(groupId);
}

// Defines the group anew: a repeated id replaces the members and chain counts, and an empty member
// list removes the group. The order of `lessons` is kept because it is the chain order.
void TClassManager::AddCrossClassGroup(int32_t groupId, int32_t regularChains, int32_t morningChains,
                                       int32_t eveningChains, std::span<const int32_t> lessons)
{
    Touch();
    std::vector<int32_t> members;
    for (int32_t l : lessons) {
        if (l <= 0)
            continue;
        auto it = LessonCrossClassGroup.find(l);
        // A lesson of another group stays there. One that belongs to this same group passes, since
        // its old tie is released below.
        if (it != LessonCrossClassGroup.end() && it->second != groupId)
            continue;
        if (std::find(members.begin(), members.end(), l) != members.end())
            continue; // a lesson holds one position in a chain
        members.push_back(l);
    }
    bool existed = false;
    auto old = CrossClassGroups.find(groupId);
    if (old != CrossClassGroups.end()) {
        // Releases the old members before the new ones are tied. Going from {1, 2, 3} to {2, 3},
        // all three lose the group here and the loop further down gives it back to 2 and 3, so
        // lesson 1 ends free.
        for (int32_t m : old->second->Members) {
            auto it = LessonCrossClassGroup.find(m);
            if (it != LessonCrossClassGroup.end() && it->second == groupId) {
                LessonCrossClassGroup.erase(it);
                lessonFacts_[m].CrossGroup = 0;
            }
        }
        CrossClassGroups.erase(old);
        existed = true;
    }
    if (members.empty()) {
        // The order list holds the id only if the group existed, so find() has something to erase.
        if (existed)
            CrossClassGroupOrder.erase(
                std::find(CrossClassGroupOrder.begin(), CrossClassGroupOrder.end(), groupId));
        return;
    }
    auto group = std::make_unique<TCrossClassConsecutive>();
    group->GroupId = groupId;
    group->RegularChains = regularChains;
    group->MorningChains = morningChains;
    group->EveningChains = eveningChains;
    group->Members = members;
    for (int32_t m : members) {
        LessonCrossClassGroup[m] = groupId;
        lessonFacts_[m].CrossGroup = groupId;
    }
    CrossClassGroups.emplace(groupId, std::move(group));
    // A replaced group keeps its old place in the order; only a new id is appended.
    if (!existed)
        CrossClassGroupOrder.push_back(groupId);
}

void TClassManager::SetDisableRuleName(int32_t ruleId, int32_t kind, const std::string &name)
{
    // The kind leads the key, so kind 3 with rule 12 gives "3-12". Rules of different kinds can
    // share an id without mixing their names.
    DisableRuleNames[StrFormat("%d-%d", kind, ruleId)] = name;
}

void TClassManager::SetSchoolSlotLabel(int32_t periodId, int32_t weeklyId, const std::string &label)
{
    // Keys use period and weekly ids, not grid indexes. Two parts mark a school label and three a
    // class label, so both kinds share the map without colliding.
    SlotLabels[StrFormat("%d-%d", periodId, weeklyId)] = label;
}

void TClassManager::SetClassSlotLabel(int32_t classId, int32_t periodId, int32_t weeklyId,
                                      const std::string &label)
{
    SlotLabels[StrFormat("%d-%d-%d", classId, periodId, weeklyId)] = label;
}

// Creates the cell's record on first use; until then the cell is null. The slot is not checked
// here, so callers test it with IsValidSlot first.
TForbiddenSlotInfo &TClassManager::ForbiddenSlotAt(int32_t day, int32_t period)
{
    auto &cell = ForbiddenSlots.At(day, period);
    if (!cell)
        cell = std::make_unique<TForbiddenSlotInfo>();
    return *cell;
}

void TClassManager::AddSchoolForbiddenSlots(const std::vector<TByteArray> &slots)
{
    TouchCells();
    for (const TByteArray &s : slots) {
        if (s.size() != 2 || !IsValidSlot(s[0], s[1]))
            continue;
        TForbiddenSlotInfo &info = ForbiddenSlotAt(s[0], s[1]);
        info.SchoolWide = true;
        // The cell is closed to everyone, which makes the lesson and class lists needless. Later
        // calls may fill them again; SchoolWide stays set beside them.
        info.ClearLessons();
        info.ForbiddenClasses.Clear();
        info.SpareClasses.Clear();
    }
}

void TClassManager::AddClassForbiddenSlots(int32_t classId, const std::vector<TByteArray> &slots)
{
    TouchCells();
    if (classId <= 0 || slots.empty() || !Registry.Classes.count(classId))
        return;
    for (const TByteArray &s : slots) {
        if (s.size() != 2 || !IsValidSlot(s[0], s[1]))
            continue;
        // Adds to the cell's set, so classes closed by other calls remain.
        ForbiddenSlotAt(s[0], s[1]).ForbiddenClasses.Add(classId);
    }
}

void TClassManager::AddForbiddenLessons(int32_t day, int32_t period, std::span<const int32_t> lessons,
                                        int32_t ruleId, int32_t kind)
{
    TouchCells();
    if (!IsValidSlot(day, period) || lessons.empty())
        return;
    TForbiddenSlotInfo &info = ForbiddenSlotAt(day, period);
    for (int32_t l : lessons) {
        if (l < 1 || !Registry.HasEntry(l))
            continue;
        info.NameLesson(l);
        // When several rules name a lesson at one cell, the last one is kept as its rule.
        info.LessonRules[l] = TForbiddenRule{ruleId, kind};
    }
}

// Keeps two views: the kind by exact lesson and slot, and the lesson's slots by period type. A
// period without a type enters only the first. The records in ForbiddenSlots are not touched here;
// AddForbiddenLessons fills those.
void TClassManager::AddLessonForbiddenSlot(int32_t kind, int32_t lessonId, int32_t day, int32_t period)
{
    TouchCells();
    LessonForbiddenKinds[TCourseTimeSlot(uint32_t(lessonId), day, period)] = kind;
    TPeriodType t;
    if (GetPeriodTypeOfIndex(period, t))
        LessonForbiddenSlots[lessonId].Get(t).Add(TTimeSlot(day, period));
}

void TClassManager::SetMutexRuleName(int32_t ruleId, int32_t kind, const std::string &name)
{
    MutexRuleNames[StrFormat("%d-%d", kind, ruleId)] = name;
}

void TClassManager::SetDayLimit(int32_t kind, int32_t objectId, int32_t weeklyId, int32_t most)
{
    Touch();
    // A maximum of 0 or less is ignored and does not lift a limit set earlier.
    if (most <= 0)
        return;
    int32_t day = 0; // 0: every day
    // Leaves before the row is made, so an unknown weekday produces neither an empty row nor a
    // count.
    if (weeklyId != 0 && !TryGetDayIndex(weeklyId, day))
        return;
    auto [row, added] = LimitDayCaps.try_emplace(TLimitKey{kind, objectId});
    // Counts rows, not limits: a teacher limited on two weekdays has one row and adds 1.
    if (added && kind == RuleKind::TeacherLimit)
        ++teacherDayRows_;
    // The latest value for a day replaces the former one; key 0 stands beside the single days in
    // the same row.
    row->second[day] = most;
}

void TClassManager::SetPeriodLimit(int32_t kind, int32_t objectId, int32_t periodId, int32_t most)
{
    Touch();
    if (most <= 0)
        return;
    int32_t period = 0; // 0: every period
    if (periodId != 0 && !TryGetPeriodIndex(periodId, period))
        return;
    // As in SetDayLimit, the row is made only once the period is resolved, and a teacher is
    // counted when the row first appears.
    auto [row, added] = LimitPeriodCaps.try_emplace(TLimitKey{kind, objectId});
    if (added && kind == RuleKind::TeacherLimit)
        ++teacherPeriodRows_;
    row->second[period] = most;
}

void TClassManager::SetLimitPeriodType(int32_t kind, int32_t objectId, TPeriodType type)
{
    // One type per limited object; a later call replaces it.
    LimitPeriodTypes[TLimitKey{kind, objectId}] = type;
}

} // namespace engine
