// TClassManager: lookups of ids, classes, lessons, teachers, places and names.
#include <algorithm>

#include "engine/base/EngineFormat.h"
#include "engine/rules/ClassManager.h"
#include "engine/rules/RuleKinds.h"

namespace engine
{

namespace
{
// Writes out only on a hit. Callers lean on this: a default set beforehand survives a miss, and
// several lookups can be chained with || into the same variable without a failed one disturbing
// it.
template <typename Map, typename Key, typename Value> bool Lookup(const Map &map, const Key &key, Value &out)
{
    auto it = map.find(key);
    if (it == map.end())
        return false;
    out = it->second;
    return true;
}

// A missing key and a stored empty text both come back as an empty string, so callers cannot tell
// the two apart.
std::string LookupText(const std::unordered_map<std::string, std::string> &map, const std::string &key)
{
    auto it = map.find(key);
    return it == map.end() ? std::string() : it->second;
}
} // namespace

// ---- days, periods and their ids ------------------------------------------

bool TClassManager::TryGetDayIndex(int32_t weeklyId, int32_t &day) const
{
    return Lookup(WeeklyIdDays, weeklyId, day);
}
bool TClassManager::TryGetWeeklyId(int32_t day, int32_t &weeklyId) const
{
    return Lookup(DayWeeklyIds, day, weeklyId);
}
bool TClassManager::TryGetPeriodIndex(int32_t periodId, int32_t &period) const
{
    return Lookup(PeriodIdIndexes, periodId, period);
}
bool TClassManager::TryGetPeriodId(int32_t period, int32_t &periodId) const
{
    return Lookup(PeriodIds, period, periodId);
}

bool TClassManager::IdsToDayPeriod(int32_t weeklyId, int32_t periodId, int32_t &day, int32_t &period) const
{
    // Both results are cleared first because the lookups below stop at the first miss. With a
    // known period id and an unknown weekly id, period is already filled while day stays 0, so the
    // return value has to be tested, not one of the outputs.
    day = 0;
    period = 0;
    return TryGetPeriodIndex(periodId, period) && TryGetDayIndex(weeklyId, day);
}

bool TClassManager::DayPeriodToIds(int32_t day, int32_t period, int32_t &weeklyId, int32_t &periodId) const
{
    // The day is looked up first here, so a failure on the period leaves weeklyId filled and
    // periodId at 0.
    weeklyId = 0;
    periodId = 0;
    return TryGetWeeklyId(day, weeklyId) && TryGetPeriodId(period, periodId);
}

bool TClassManager::TryGetWeekdayName(int32_t weeklyId, std::string &name) const
{
    return Lookup(WeekdayNames, weeklyId, name);
}

bool TClassManager::TryGetPeriodLabel(int32_t periodId, std::string &label) const
{
    return Lookup(PeriodLabels, periodId, label);
}

// ---- classes and lessons -----------------------------------------------------

bool TClassManager::TryGetCourseEntry(int32_t lessonId, TCourseEntry &entry) const
{
    return Registry.TryGetEntry(lessonId, entry);
}

bool TClassManager::GetLessonTypeHours(int32_t lessonId, int type, int32_t &hours) const
{
    auto it = Registry.LessonEntries.find(lessonId);
    // An unknown lesson leaves hours as the caller had it; a known lesson without hours of this
    // type goes through the lines below and returns true.
    if (it == Registry.LessonEntries.end())
        return false;
    hours = GetEntryHours(type, it->second);
    return true;
}

bool TClassManager::GetLessonHoursAtPeriod(int32_t lessonId, int32_t period, int32_t &hours) const
{
    auto it = Registry.LessonEntries.find(lessonId);
    if (it == Registry.LessonEntries.end())
        return false;
    TPeriodType t;
    // A period index without a type still counts as an answer: the result is true with 0 hours,
    // and false is kept for a lesson the registry does not know. t is read only once
    // GetPeriodTypeOfIndex has filled it.
    hours = GetPeriodTypeOfIndex(period, t) ? GetEntryHours(t, it->second) : 0;
    return true;
}

int32_t TClassManager::GetClassWeeklyHours(int32_t classId) const
{
    TClassInfo *info = nullptr;
    if (!Registry.TryGetClassInfo(classId, info))
        return 0;
    int32_t sum = 0;
    for (TPeriodType t : kScheduledTypes) {
        // Hours entered under a type that is not active stay out of the sum, so the total can be
        // lower than what the class's entries add up to.
        if (!IsActiveType(t))
            continue;
        for (const auto &[lesson, entry] : info->Entries)
            sum += GetEntryHours(t, entry);
    }
    return sum;
}

std::vector<TPair> TClassManager::SortLessonsByClass(const TIntSet &lessons) const
{
    std::vector<TPair> out;
    for (int32_t l : lessons) {
        int32_t classId;
        // A lesson without a class is dropped, so the result may be shorter than the input.
        if (Registry.TryGetLessonClass(l, classId))
            out.push_back(TPair{classId, l});
    }
    // Only the class id is compared. The stable sort keeps the lessons of one class in the order
    // the set gave them, which a plain sort would not promise.
    std::stable_sort(out.begin(), out.end(), [](const TPair &a, const TPair &b) { return a.Key < b.Key; });
    return out;
}

// Hands out a pointer into LessonInfos, not a copy: it must not be kept past the removal of that
// entry. Null means the lesson has no info.
const TCourseInfo *TClassManager::FindLessonInfo(int32_t lessonId) const
{
    auto it = LessonInfos.find(lessonId);
    return it == LessonInfos.end() ? nullptr : &it->second;
}

bool TClassManager::TryGetLessonInfo(int32_t lessonId, TCourseInfo &info) const
{
    const TCourseInfo *found = FindLessonInfo(lessonId);
    if (!found) {
        // A miss resets info to its default state, unlike the lookups through Lookup, which leave
        // the caller's value alone.
        info = TCourseInfo();
        return false;
    }
    info = *found;
    return true;
}

std::string TClassManager::GetLessonLabel(int32_t lessonId) const
{
    const TCourseInfo *info = FindLessonInfo(lessonId);
    if (!info)
        return std::string();
    // The two commas are present even when a part is empty, so the text keeps three fields.
    return info->ClassName + "," + info->TeacherNames + "," + info->CourseName;
}

int32_t TClassManager::GetLessonPriority(int32_t lessonId) const
{
    auto it = LessonPriorities.find(lessonId);
    // A lesson without a stored priority gets 3, so callers cannot tell that from a stored 3.
    return it == LessonPriorities.end() ? 3 : it->second;
}

bool TClassManager::TryGetConsecutiveReq(int32_t lessonId, TConsecutiveReq &req) const
{
    return Lookup(ConsecutiveReqs, lessonId, req);
}

// ---- teachers and places --------------------------------------------------------

bool TClassManager::TryGetTeacherLessons(int32_t teacherId, const TIntSet *&lessons) const
{
    auto it = TeacherLessons.find(teacherId);
    if (it == TeacherLessons.end())
        return false;
    // The caller gets the address of the stored set, so later changes to that set show through the
    // pointer. On a miss the pointer is left untouched, not set to null.
    lessons = &it->second;
    return true;
}

const TIntSet *TClassManager::FindLessonTeachers(int32_t lessonId) const
{
    auto it = LessonTeachers.find(lessonId);
    return it == LessonTeachers.end() ? nullptr : &it->second;
}

bool TClassManager::TryGetLessonTeachers(int32_t lessonId, const TIntSet *&teachers) const
{
    // Goes through a local so that a miss leaves the caller's pointer as it was;
    // FindLessonTeachers itself reports a miss as null.
    const TIntSet *found = FindLessonTeachers(lessonId);
    if (!found)
        return false;
    teachers = found;
    return true;
}

bool TClassManager::TryGetTeacherName(int32_t teacherId, std::string &name) const
{
    return Lookup(TeacherNames, teacherId, name);
}

bool TClassManager::TryGetTeacherCourseLessons(const TTeacherCourse &key, const TIntSet *&lessons) const
{
    auto it = TeacherCourseLessons.find(key);
    if (it == TeacherCourseLessons.end())
        return false;
    lessons = &it->second;
    return true;
}

bool TClassManager::GetTeacherTypeHours(int32_t teacherId, int type, int32_t &total) const
{
    // Cleared before the lookup, so an unknown teacher gives false with total 0. A known teacher
    // whose lessons have no hours of this type gives true with the same 0.
    total = 0;
    auto it = TeacherLessons.find(teacherId);
    if (it == TeacherLessons.end())
        return false;
    for (int32_t l : it->second) {
        auto e = Registry.LessonEntries.find(l);
        // A lesson listed for the teacher but absent from the registry adds nothing and does not
        // make the call fail.
        if (e != Registry.LessonEntries.end())
            total += GetEntryHours(type, e->second);
    }
    return true;
}

bool TClassManager::GetTeacherDailyLoad(int32_t teacherId, int32_t &perDay, int32_t &total) const
{
    // These values stand when the teacher is unknown or has no hours; perDay also stays 2 when
    // DayCount is 0, even though the call then returns true for a positive total.
    perDay = 2;
    total = 0;
    auto it = TeacherLessons.find(teacherId);
    if (it != TeacherLessons.end()) {
        for (int32_t l : it->second) {
            auto e = Registry.LessonEntries.find(l);
            // Sums three kinds of hours whether or not their types are active, whereas
            // GetClassWeeklyHours leaves inactive types out.
            if (e != Registry.LessonEntries.end())
                total += e->second.MorningHours + e->second.RegularHours + e->second.EveningHours;
        }
    }
    // A week without days has no daily load to spread over.
    if (total > 0 && DayCount > 0) {
        // Rounds up, then gives an exact division one more, so there is room beyond a perfectly
        // even spread. Over 5 days, 11 hours give (11 + 4) / 5 = 3, while 10 hours give 2 and then
        // 3. The DayCount test above also guards this division.
        perDay = (total + DayCount - 1) / DayCount;
        if (total % DayCount == 0)
            perDay += 1;
    }
    return total > 0;
}

int32_t TClassManager::GetMaxTeacherDailyLoad(int32_t lessonId) const
{
    int32_t best = 0;
    bool found = false;
    if (const TIntSet *teachers = FindLessonTeachers(lessonId)) {
        for (int32_t t : *teachers) {
            int32_t perDay, total;
            // A teacher without hours returns false and is passed over; otherwise that teacher's
            // default of 2 could outweigh a real load of 1.
            if (GetTeacherDailyLoad(t, perDay, total) && (!found || perDay > best)) {
                best = perDay;
                found = true;
            }
        }
    }
    // The result is 1 when the lesson has no teachers or none of them has hours.
    return found ? best : 1;
}

bool TClassManager::TryGetLessonPlace(int32_t lessonId, int32_t &placeId) const
{
    return Lookup(LessonPlaces, lessonId, placeId);
}

bool TClassManager::TryGetPlaceCapacity(int32_t placeId, int32_t &capacity) const
{
    return Lookup(PlaceCapacities, placeId, capacity);
}

int32_t TClassManager::GetLessonDailyMax(int32_t lessonId) const
{
    auto it = LessonDailyMax.find(lessonId);
    // Without a stored maximum a lesson may take 2 a day. A stored 0 or negative value is returned
    // unchanged just below, before blocks are considered, so a block never lifts it.
    const int32_t most = it == LessonDailyMax.end() ? 2 : it->second;
    if (most <= 0)
        return most;
    // A block always fits in one day: the lesson's own, or its merged
    // group's, which its members take together.
    TConsecutiveReq req;
    // req holds meaningful values only when own is true, which is why the loop tests own first.
    // The emptiness test spares the lookup when no lesson has a requirement.
    const bool own = !ConsecutiveReqs.empty() && TryGetConsecutiveReq(lessonId, req);
    int32_t groupId = 0;
    const TMergedGroup *group =
        TryGetLessonMergedGroup(lessonId, groupId) ? FindMergedGroup(groupId) : nullptr;
    // Starts from the maximum and can only grow. With a maximum of 2, an own block of length 3 and
    // a merged group's block of length 4, the result is 4; with a maximum of 5 it stays 5.
    int32_t longest = most;
    for (TPeriodType t : kScheduledTypes) {
        // A block length counts only if at least one block of that type is asked for; a length
        // stored beside a zero block count is ignored.
        if (own && GetReqBlocks(t, req) > 0)
            longest = std::max(longest, GetReqBlockLength(t, req));
        if (group && group->GetBlocks(int(t)) > 0)
            longest = std::max(longest, group->GetBlockLength(int(t)));
    }
    return longest;
}

// ---- limits -------------------------------------------------------------------------

int32_t TClassManager::LimitCap(
    const std::unordered_map<TLimitKey, std::unordered_map<int32_t, int32_t>, TLimitKeyHash> &caps,
    int32_t lessonId, int32_t key, int32_t bound) const
{
    // The smallest cap among the lesson's teachers wins, since each of them has to be able to take
    // the lesson. A result of 0 means no cap, both here and for a lesson without teachers.
    const TIntSet *teachers = FindLessonTeachers(lessonId);
    if (!teachers)
        return 0;
    // bound doubles as the mark for "nothing found yet": only values below it replace it, and if
    // it is still there at the end the result is 0. With a bound of 8 and teacher caps of 5, 3 and
    // 9, the result is 3.
    int32_t cap = bound;
    for (int32_t t : *teachers) {
        auto it = caps.find(TLimitKey{RuleKind::TeacherLimit, t});
        if (it == caps.end())
            continue;
        int32_t value = 0;
        // The entry for the exact day or period comes first, then the one under key 0, which
        // covers those without their own. An exact entry of 0 is still a hit, so it lifts the
        // general cap for that key instead of falling back to it.
        if (!Lookup(it->second, key, value) && !Lookup(it->second, 0, value))
            value = 0;
        if (value > 0 && value < cap)
            cap = value;
    }
    return cap < bound ? cap : 0;
}

int32_t TClassManager::GetTeacherDayCap(int32_t lessonId, int32_t day) const
{
    // One above the number of periods, so a cap equal to a full day is still reported. With 7
    // periods the bound is 8: a cap of 7 is returned, a cap of 8 gives 0.
    return LimitCap(LimitDayCaps, lessonId, day, PeriodsPerDay + 1);
}

int32_t TClassManager::GetTeacherPeriodCap(int32_t lessonId, int32_t period) const
{
    // A period comes once a day, so the bound follows the number of days: with 5 days a cap of 5
    // is returned and 6 gives 0.
    return LimitCap(LimitPeriodCaps, lessonId, period, DayCount + 1);
}

namespace
{
// The rule of LimitCap for a single row keyed by lesson id: exact key, then key 0, and 0 for no
// row, for a value that is not positive or for one that reaches the bound.
int32_t OwnCap(const std::unordered_map<int32_t, std::unordered_map<int32_t, int32_t>> &caps,
               int32_t lessonId, int32_t key, int32_t bound)
{
    auto it = caps.find(lessonId);
    if (it == caps.end())
        return 0;
    int32_t value = 0;
    if (!Lookup(it->second, key, value) && !Lookup(it->second, 0, value))
        value = 0;
    return value > 0 && value < bound ? value : 0;
}
} // namespace

// A limit row's cap for the key (day or period index), else its every-day
// (or every-period) cap; 0 when none or not below the bound.
int32_t TClassManager::LimitRowCap(
    const std::unordered_map<TLimitKey, std::unordered_map<int32_t, int32_t>, TLimitKeyHash> &caps,
    int32_t kind, int32_t objectId, int32_t key, int32_t bound) const
{
    // The kind is part of the key because teachers, courses and lessons share this map, and their
    // ids may be equal.
    auto it = caps.find(TLimitKey{kind, objectId});
    if (it == caps.end())
        return 0;
    int32_t value = 0;
    if (!Lookup(it->second, key, value) && !Lookup(it->second, 0, value))
        value = 0;
    return value > 0 && value < bound ? value : 0;
}

namespace
{
// The smaller of two caps, 0 standing for none.
int32_t Tighter(int32_t a, int32_t b)
{
    // Zero has to be tested before taking the minimum, or "no cap" would win over every real one:
    // 0 and 4 give 4, 3 and 4 give 3.
    if (a <= 0)
        return b;
    if (b <= 0)
        return a;
    return std::min(a, b);
}
} // namespace

// A lesson's own caps; without them, the limits set on the lesson as a class
// course (kind 3003) and on its course (kind 3002, binding each class's lesson
// of that course), the tighter of the two.
int32_t TClassManager::GetLessonDayCap(int32_t lessonId, int32_t day) const
{
    // A shortcut for when no lesson has caps of its own and the limit rows are all accounted for
    // by teachers, which LimitCap handles. It relies on teacherDayRows_ keeping pace with
    // LimitDayCaps; a stale count could hide a class-course or course limit.
    if (LessonDayCaps.empty() && LimitDayCaps.size() == teacherDayRows_)
        return 0;
    // Having a row is what decides, not what it holds: a lesson whose own row yields 0 for this
    // day is uncapped here, even if its course has a limit of 1.
    if (LessonDayCaps.count(lessonId))
        return OwnCap(LessonDayCaps, lessonId, day, PeriodsPerDay + 1);
    int32_t cap = LimitRowCap(LimitDayCaps, RuleKind::ClassHoursLimit, lessonId, day, PeriodsPerDay + 1);
    int32_t course;
    // A lesson without a known course keeps the class-course cap alone. With a class-course cap of
    // 3 and a course cap of 2, the result is 2.
    if (TryGetLessonCourse(lessonId, course))
        cap = Tighter(cap, LimitRowCap(LimitDayCaps, RuleKind::CourseLimit, course, day, PeriodsPerDay + 1));
    return cap;
}

int32_t TClassManager::GetLessonPeriodCap(int32_t lessonId, int32_t period) const
{
    // The same shortcut as in GetLessonDayCap, with teacherPeriodRows_ counted against
    // LimitPeriodCaps.
    if (LessonPeriodCaps.empty() && LimitPeriodCaps.size() == teacherPeriodRows_)
        return 0;
    if (LessonPeriodCaps.count(lessonId))
        return OwnCap(LessonPeriodCaps, lessonId, period, DayCount + 1);
    int32_t cap = LimitRowCap(LimitPeriodCaps, RuleKind::ClassHoursLimit, lessonId, period, DayCount + 1);
    int32_t course;
    if (TryGetLessonCourse(lessonId, course))
        cap = Tighter(cap, LimitRowCap(LimitPeriodCaps, RuleKind::CourseLimit, course, period, DayCount + 1));
    return cap;
}

bool TClassManager::TryGetLessonCourse(int32_t lessonId, int32_t &courseId) const
{
    return Lookup(lessonCourses_, lessonId, courseId);
}

bool TClassManager::TryGetLimitPeriodType(int32_t kind, int32_t objectId, TPeriodType &type) const
{
    return Lookup(LimitPeriodTypes, TLimitKey{kind, objectId}, type);
}

bool TClassManager::TryGetLessonPeriodType(int32_t lessonId, TPeriodType &type) const
{
    int32_t course;
    // The most specific source wins: the lesson's own type, then the limit on it as a class
    // course, then the limit on its course. Later sources are not compared with earlier ones, so a
    // differing course type is no conflict. If all miss, type is left unchanged.
    return Lookup(LessonPeriodTypes, lessonId, type) ||
           TryGetLimitPeriodType(RuleKind::ClassHoursLimit, lessonId, type) ||
           (TryGetLessonCourse(lessonId, course) &&
            TryGetLimitPeriodType(RuleKind::CourseLimit, course, type));
}

bool TClassManager::GetTeachersPeriodType(int32_t lessonId, TPeriodType &type) const
{
    type = ptAny;
    const TIntSet *teachers = FindLessonTeachers(lessonId);
    if (!teachers)
        return false;
    bool found = false;
    for (int32_t t : *teachers) {
        TPeriodType own;
        // A teacher without a set type has no say; only those with one have to agree.
        if (!TryGetLimitPeriodType(RuleKind::TeacherLimit, t, own))
            continue;
        if (!found) {
            type = own;
            found = true;
        } else if (own != type) {
            if (LogEnabled())
                Log(StrFormat("课程ID=%d的任课老师存在时段冲突", lessonId));
            // False covers both a conflict and no type at all. After a conflict, type still holds
            // the first teacher's value, so it must not be used without testing the result.
            return false;
        }
    }
    return found;
}

namespace
{
// Agreement of the members' period types; reports the first disagreement.
template <typename Members, typename TypeOf, typename OnConflict>
bool AgreeOnType(const Members &members, TPeriodType &type, TypeOf typeOf, OnConflict onConflict)
{
    type = ptAny;
    bool found = false;
    int32_t first = 0;
    for (int32_t m : members) {
        TPeriodType own;
        // Members without a type are skipped, so one member with a type is enough to settle it for
        // the group.
        if (!typeOf(m, own))
            continue;
        if (!found) {
            type = own;
            first = m;
            found = true;
        } else if (own != type) {
            // Called before type is touched again, so the report can name both the disagreeing
            // member and the first one with its type. As in GetTeachersPeriodType, that first type
            // stays in the output although the result is false.
            onConflict(m, own, first, type);
            return false;
        }
    }
    return found;
}
} // namespace

bool TClassManager::GetMergedGroupPeriodType(int32_t groupId, TPeriodType &type) const
{
    type = ptAny;
    const TMergedGroup *g = FindMergedGroup(groupId);
    if (!g)
        return false;
    // The members' types come from their teachers here, not from the lessons' own settings. A
    // member whose teachers disagree returns false and is therefore skipped like one without a
    // type: the remaining members can still settle the group.
    return AgreeOnType(
        g->Members, type, [this](int32_t m, TPeriodType &t) { return GetTeachersPeriodType(m, t); },
        [&](int32_t m, TPeriodType own, int32_t first, TPeriodType firstType) {
            // Tested before the text is built, so the formatting costs nothing when logging is
            // off.
            if (LogEnabled())
                Log(StrFormat("合并课程组ID=%d时段冲突: 课程ID=%d要求时段[%s] ≠ 课程ID=%d要求[%s]", groupId,
                              m, GetPeriodTypeName(own).c_str(), first,
                              GetPeriodTypeName(firstType).c_str()));
        });
}

bool TClassManager::GetCrossGroupPeriodType(int32_t groupId, TPeriodType &type) const
{
    type = ptAny;
    const TCrossClassConsecutive *g = FindCrossGroup(groupId);
    if (!g)
        return false;
    return AgreeOnType(
        g->Members, type, [this](int32_t m, TPeriodType &t) { return GetTeachersPeriodType(m, t); },
        [&](int32_t m, TPeriodType own, int32_t first, TPeriodType firstType) {
            if (LogEnabled())
                Log(StrFormat("跨班连堂组ID=%d时段冲突: 课程ID=%d要求时段[%s] ≠ 课程ID=%d要求[%s]", groupId,
                              m, GetPeriodTypeName(own).c_str(), first,
                              GetPeriodTypeName(firstType).c_str()));
        });
}

bool TClassManager::GetMergedGroupLessonType(int32_t groupId, TPeriodType &type) const
{
    type = ptAny;
    const TMergedGroup *g = FindMergedGroup(groupId);
    if (!g)
        return false;
    // Asks for the types set on the lessons, their class courses or their courses, so the answer
    // can differ from GetMergedGroupPeriodType for the same group.
    return AgreeOnType(
        g->Members, type, [this](int32_t m, TPeriodType &t) { return TryGetLessonPeriodType(m, t); },
        [&](int32_t m, TPeriodType own, int32_t, TPeriodType firstType) {
            if (LogEnabled())
                Log(StrFormat("合并课程组ID=%d中发现时段冲突: 课程ID=%d要求时段[%s], 但其他课程要求[%s]",
                              groupId, m, GetPeriodTypeName(own).c_str(),
                              GetPeriodTypeName(firstType).c_str()));
        });
}

bool TClassManager::GetCrossGroupLessonType(int32_t groupId, TPeriodType &type) const
{
    type = ptAny;
    const TCrossClassConsecutive *g = FindCrossGroup(groupId);
    if (!g)
        return false;
    return AgreeOnType(
        g->Members, type, [this](int32_t m, TPeriodType &t) { return TryGetLessonPeriodType(m, t); },
        [&](int32_t m, TPeriodType own, int32_t, TPeriodType firstType) {
            if (LogEnabled())
                Log(StrFormat("跨班连堂组ID=%d中发现时段冲突: 课程ID=%d要求时段[%s], 但其他课程要求[%s]",
                              groupId, m, GetPeriodTypeName(own).c_str(),
                              GetPeriodTypeName(firstType).c_str()));
        });
}

// ---- names and labels ------------------------------------------------------------------

std::string TClassManager::GetDisableRuleName(int32_t ruleId, int32_t kind) const
{
    // The kind comes first in the key, the reverse of the parameter order: rule 12 of kind 3 is
    // found under "3-12".
    return LookupText(DisableRuleNames, StrFormat("%d-%d", kind, ruleId));
}

std::string TClassManager::GetMutexRuleName(int32_t ruleId, int32_t kind) const
{
    return LookupText(MutexRuleNames, StrFormat("%d-%d", kind, ruleId));
}

std::string TClassManager::GetSchoolSlotLabel(int32_t periodId, int32_t weeklyId) const
{
    return LookupText(SlotLabels, StrFormat("%d-%d", periodId, weeklyId));
}

std::string TClassManager::GetClassSlotLabel(int32_t classId, int32_t periodId, int32_t weeklyId) const
{
    // Shares SlotLabels with GetSchoolSlotLabel; the leading class id keeps the keys apart. Class
    // 7, period 3 and weekly id 2 look up "7-3-2", the school-wide label "3-2".
    return LookupText(SlotLabels, StrFormat("%d-%d-%d", classId, periodId, weeklyId));
}

std::vector<const TClassInfo *> TClassManager::ClassesInRegistryOrder(bool runOnly) const
{
    std::vector<const TClassInfo *> classes;
    for (int32_t ci = 0; ci < GetClassCount(); ++ci) {
        int32_t classId = 0;
        TClassInfo *info = nullptr;
        // The order of the tests matters: classId is filled by the first and used by the other
        // two. An index or class that cannot be resolved is left out, so positions in the result
        // need not match registry indexes.
        if (GetClassIdByIndex(ci, classId) && (!runOnly || IsRunClass(classId)) &&
            TryGetClassInfo(classId, info))
            classes.push_back(info);
    }
    return classes;
}

// The lessons of the classes in the run, class by class in registry order.
std::vector<int32_t> TClassManager::RunLessonsInRegistryOrder() const
{
    std::vector<int32_t> lessons;
    for (const TClassInfo *info : ClassesInRegistryOrder(true))
        lessons.insert(lessons.end(), info->LessonOrder.begin(), info->LessonOrder.end());
    return lessons;
}

} // namespace engine
