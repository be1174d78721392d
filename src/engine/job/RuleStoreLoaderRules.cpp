// The loader's rule steps: forbidden cells, mutual exclusions, limits.
#include "engine/job/LoaderRows.h"
#include "engine/job/SchedulerQueries.h"
#include "engine/rules/ClassManager.h"
#include "engine/rules/RuleKinds.h"

#include <map>
#include <set>

using engine::TByteArray;
using engine::TClassManager;
namespace RK = engine::RuleKind;

namespace
{

// The result serves twice: as the column read from the rule's object rows and as the key handed to
// lessons.ByValue, so one name must suit both. Kinds not listed fall through to place_id, which is
// how 1008, 2003, 2203 and 2303 get theirs.
const char *ObjectColumn(int kind)
{
    switch (kind) {
    case 1002:
    case 1005:
        return "class_id";
    case 1003:
    case 3003:
        return "class_hours_id";
    case 1004:
    case 2002:
    case 2202:
    case 2302:
    case 3002:
        return "course_id";
    case 1006:
    case 2001:
    case 2201:
    case 2301:
    case 3001:
        return "teacher_id";
    case 1007:
        return "teacher_group_id";
    default:
        return "place_id";
    }
}

std::string KindLabel(int kind)
{
    std::string label;
    engine::GetExclusionKindLabel(kind, true, label);
    return label;
}

// Turns the database ids into grid coordinates. The order of the two tests matters: IsValidSlot
// reads the day and period that IdsToDayPeriod fills in. Callers pass uninitialised variables, so
// they may use them only when this returns true.
bool Slot(const TClassManager &store, int weeklyId, int periodId, int &day, int &period)
{
    return store.IdsToDayPeriod(weeklyId, periodId, day, period) && store.IsValidSlot(day, period);
}

// Adds a cell as the two bytes {day, period} unless it is already listed, keeping first-seen
// order. Both numbers must fit in a byte; callers pass them through Slot first.
void AddSlot(std::vector<TByteArray> &cells, int day, int period)
{
    const TByteArray s{uint8_t(day), uint8_t(period)};
    if (std::find(cells.begin(), cells.end(), s) == cells.end())
        cells.push_back(s);
}

// Rows of a rule table ("course.disable" and the like) of one kind.
std::vector<int> RulesOfKind(TRows &rules, const char *kindColumn, int kind)
{
    // Holds row numbers in table order, not rule ids; callers read the id from the row themselves.
    std::vector<int> rows;
    const int k = rules.Col(kindColumn);
    for (int r = 0; r < rules.Count(); ++r)
        if (rules.Int(r, k) == kind)
            rows.push_back(r);
    return rows;
}

} // namespace

// Works in three passes over the same two indexes: school cells, class cells, then lesson rules. L
// and O refer to rows held inside the indexes, so lines and objects must live as long as they are
// used.
void LoadForbiddenSlots(TClassManager &store, TScheduleTables &t, TLessonLookup &lessons)
{
    TRuleIndex lines(t.DisableLines, "disable_type");
    TRuleIndex objects(t.DisableObjects, "disable_type");
    TRows &L = lines.R;
    TRows &O = objects.R;
    const int lSched = L.Col("is_schedule"), lName = L.Col("is_schedule_name"), lWeek = L.Col("weekly_id"),
              lPeriod = L.Col("section_period_id"), lKind = L.Col("disable_type");

    // School-wide: every line of the kind, whatever its rule row.
    std::vector<TByteArray> school;
    for (int r = 0; r < L.Count(); ++r) {
        if (L.Int(r, lKind) != RK::SchoolDisable || L.Int(r, lSched) <= 0)
            continue;
        // A flag of exactly 1 takes the standard label of the kind; a larger value shows the
        // line's own name under the school-wide heading.
        const std::string label =
            L.Int(r, lSched) == 1 ? KindLabel(RK::SchoolDisable) : "全校公共\r\n" + L.Str(r, lName);
        // The label is stored by raw ids, period before weekday, and before the grid test below,
        // so a line outside the grid still gets its label but adds no forbidden cell.
        store.SetSchoolSlotLabel(L.Int(r, lPeriod), L.Int(r, lWeek), label);
        int day, period;
        if (Slot(store, L.Int(r, lWeek), L.Int(r, lPeriod), day, period))
            AddSlot(school, day, period);
    }
    if (!school.empty())
        store.AddSchoolForbiddenSlots(school);

    // Per class: each object's lines.
    const int oOrder = O.Col("order_id"), oKind = O.Col("disable_type"), oClass = O.Col("class_id"),
              oClassTeacher = O.Col("class_teacher_id");
    for (int r = 0; r < O.Count(); ++r) {
        if (O.Int(r, oKind) != RK::ClassDisable)
            continue;
        const int classId = O.Int(r, oClass);
        std::vector<TByteArray> cells;
        // An object row finds its lines through order_id together with the kind, so lines of
        // another kind with the same order_id stay out.
        for (int lr : lines.Rows(O.Int(r, oOrder), RK::ClassDisable)) {
            if (L.Int(lr, lSched) <= 0)
                continue;
            const std::string label = L.Int(lr, lSched) == 1 ? KindLabel(RK::ClassDisable) : L.Str(lr, lName);
            store.SetClassSlotLabel(classId, L.Int(lr, lPeriod), L.Int(lr, lWeek), label);
            int day, period;
            if (Slot(store, L.Int(lr, lWeek), L.Int(lr, lPeriod), day, period))
                AddSlot(cells, day, period);
        }
        if (classId > 0 && !cells.empty())
            store.AddClassForbiddenSlots(classId, cells);
    }

    // Lesson rules 1003 to 1008.
    TRows D(t.Disables);
    const int dId = D.Col("id"), dName = D.Col("name");
    // Counting up from one constant to the other relies on the kind codes being consecutive; the
    // same holds for the kind loops in the functions below.
    for (int kind = RK::ClassHoursDisable; kind <= RK::PlaceDisable; ++kind) {
        const char *column = ObjectColumn(kind);
        const int oCol = O.Col(column);
        for (int dr : RulesOfKind(D, "disable_type", kind)) {
            const int ruleId = D.Int(dr, dId);
            // Registered before lessons and cells are gathered, so a rule that ends up forbidding
            // nothing still has its name in the store.
            store.SetDisableRuleName(ruleId, kind, D.Str(dr, dName));
            std::vector<int32_t> ruleLessons;
            for (int orow : objects.Rows(ruleId, kind)) {
                // This kind is matched on a pair, class and class teacher, so the single-column
                // lookup further down cannot serve it. Rows without a class teacher are skipped.
                if (kind == RK::ClassTeacherDisable) {
                    if (O.Int(orow, oClassTeacher) <= 0)
                        continue;
                    for (int32_t l : lessons.ByClassTeacher(O.Int(orow, oClass), O.Int(orow, oClassTeacher)))
                        AddDistinct(ruleLessons, l);
                    continue;
                }
                const int value = O.Int(orow, oCol);
                if (value <= 0)
                    continue;
                // Here the object is itself a lesson, so its id goes straight into the list; the
                // other kinds are expanded to the lessons that carry the value.
                if (kind == RK::ClassHoursDisable)
                    AddDistinct(ruleLessons, value);
                else
                    for (int32_t l : lessons.ByValue(column, value))
                        AddDistinct(ruleLessons, l);
            }
            // Gathers lessons by cell so that each cell reaches AddForbiddenLessons once per rule.
            // With lessons 7 and 9 and two lines that both give day 1, period 2, the map holds one
            // entry, {1, 2} with 7 and 9, and one call follows.
            std::map<std::pair<int, int>, std::vector<int32_t>> perSlot;
            for (int lr : lines.Rows(ruleId, kind)) {
                int day, period;
                // Only a flag of exactly 1 counts here, whereas the school and class passes accept
                // every positive value.
                if (L.Int(lr, lSched) != 1 || !Slot(store, L.Int(lr, lWeek), L.Int(lr, lPeriod), day, period))
                    continue;
                for (int32_t lesson : ruleLessons) {
                    store.AddLessonForbiddenSlot(kind, lesson, day, period);
                    AddDistinct(perSlot[{day, period}], lesson);
                }
            }
            for (const auto &[slot, set] : perSlot)
                store.AddForbiddenLessons(slot.first, slot.second, set, ruleId, kind);
        }
    }
}

// Reads three families of rules in turn, by slot, by period and by weekday, sharing the two
// lambdas below. Group index 0 marks the objects of an ungrouped rule, 1 and 2 the two sides of a
// grouped one.
void LoadMutexRules(TClassManager &store, TScheduleTables &t, TLessonLookup &lessons)
{
    TRuleIndex lines(t.MutexLines, "mutex_type");
    TRuleIndex objects(t.MutexObjects, "mutex_type");
    TRows &L = lines.R;
    TRows &O = objects.R;
    TRows M(t.Mutexes);
    const int mId = M.Col("id"), mName = M.Col("name"), mGlobal = M.Col("is_global"),
              mGroup = M.Col("is_group");
    const int lGroup = L.Col("group_index"), lMutex = L.Col("is_mutex"), lWeek = L.Col("weekly_id"),
              lPeriod = L.Col("section_period_id");
    const int oGroup = O.Col("group_index");

    // Lessons of the rule's objects of one group index.
    auto groupLessons = [&](int ruleId, int kind, int groupIndex) {
        // A lesson reached through several objects of the group is listed once, in the order first
        // met.
        std::vector<int32_t> out;
        const char *column = ObjectColumn(kind);
        const int oCol = O.Col(column);
        for (int orow : objects.Rows(ruleId, kind))
            if (O.Int(orow, oGroup) == groupIndex)
                for (int32_t l : lessons.ByValue(column, O.Int(orow, oCol)))
                    AddDistinct(out, l);
        return out;
    };
    // Distinct valid cells of the rule's lines that have is_mutex set. A negative groupIndex takes
    // the lines of every group; otherwise only those of that group.
    auto lineSlots = [&](int ruleId, int kind, int groupIndex) {
        std::vector<TByteArray> cells;
        for (int lr : lines.Rows(ruleId, kind)) {
            int day, period;
            if (L.Int(lr, lMutex) > 0 && (groupIndex < 0 || L.Int(lr, lGroup) == groupIndex) &&
                Slot(store, L.Int(lr, lWeek), L.Int(lr, lPeriod), day, period))
                AddSlot(cells, day, period);
        }
        return cells;
    };

    // By slot: 2001 to 2003.
    for (int kind = RK::TeacherMutex; kind <= RK::PlaceMutex; ++kind) {
        // The stored kind is derived from the table's kind: 2001 becomes 2011 for a grouped rule
        // and 2101 for an ungrouped global one. A grouped rule uses 2011 whether global or not.
        const int groupKind = kind + 10, globalKind = kind + 100;
        for (int r : RulesOfKind(M, "mutex_type", kind)) {
            const int id = M.Int(r, mId);
            const std::string name = M.Str(r, mName);
            const bool isGroup = M.Int(r, mGroup) != 0;
            const std::vector<int32_t> a = groupLessons(id, kind, isGroup ? 1 : 0);
            const std::vector<int32_t> b = isGroup ? groupLessons(id, kind, 2) : std::vector<int32_t>{};
            const int global = M.Int(r, mGlobal);
            // Non-global rules need cells as well as lessons; global ones never look at the lines.
            // A rule lacking a part it needs is dropped along with its name, and is_global values
            // other than 0 and 1 store nothing.
            if (global == 0) {
                const std::vector<TByteArray> cells = lineSlots(id, kind, -1);
                if (isGroup && !a.empty() && !b.empty() && !cells.empty()) {
                    store.SetMutexRuleName(id, groupKind, name);
                    store.AddGroupSlotRule(a, b, cells, id, groupKind);
                } else if (!isGroup && !a.empty() && !cells.empty()) {
                    store.SetMutexRuleName(id, kind, name);
                    store.AddSlotRule(a, cells, id, kind);
                }
            } else if (global == 1) {
                if (isGroup && !a.empty() && !b.empty()) {
                    store.SetMutexRuleName(id, groupKind, name);
                    store.AddGlobalPairRule(a, b, id, groupKind);
                } else if (!isGroup && !a.empty()) {
                    store.SetMutexRuleName(id, globalKind, name);
                    const int32_t every[] = {2};
                    store.AddMutexGroup(every, a, id, globalKind);
                }
            }
        }
    }

    // By period: 2201 to 2203, one rule per object.
    for (int kind = RK::TeacherSectionMutex; kind <= RK::PlaceSectionMutex; ++kind) {
        const char *column = ObjectColumn(kind);
        const int oCol = O.Col(column);
        for (int r : RulesOfKind(M, "mutex_type", kind)) {
            const int id = M.Int(r, mId);
            // Both cell groups belong to the rule, so they are read once and reused for each
            // object; if either is empty, no object of the rule is stored.
            const std::vector<TByteArray> s1 = lineSlots(id, kind, 1), s2 = lineSlots(id, kind, 2);
            for (int orow : objects.Rows(id, kind)) {
                const std::vector<int32_t> &ls = lessons.ByValue(column, O.Int(orow, oCol));
                if (ls.empty() || s1.empty() || s2.empty())
                    continue;
                store.SetMutexRuleName(id, kind, M.Str(r, mName));
                store.AddSlotGroupsRule(ls, s1, s2, id, kind);
            }
        }
    }

    // By weekday: 2301 to 2303. Inside each class (班内范围) the lessons are
    // gathered per class; otherwise the rule holds over the whole school,
    // each object against every other one of a single list.
    const int mClass = M.Col("is_class");
    for (int kind = RK::TeacherWeeklyMutex; kind <= RK::PlaceWeeklyMutex; ++kind) {
        const char *column = ObjectColumn(kind);
        const int oCol = O.Col(column);
        for (int r : RulesOfKind(M, "mutex_type", kind)) {
            const int id = M.Int(r, mId);
            const bool isGroup = M.Int(r, mGroup) != 0;
            // Grouped rules are stored ten higher, for example 2301 as 2311, while lines and
            // objects are still looked up under the original kind.
            const int ruleKind = isGroup ? kind + 10 : kind;
            std::vector<int32_t> days;
            for (int lr : lines.Rows(id, kind)) {
                int day = 0;
                // Only lines with period id 0 name a whole weekday; a line that carries a period
                // is ignored here. Repeated weekdays are kept once.
                if (L.Int(lr, lPeriod) == 0 && L.Int(lr, lMutex) > 0 &&
                    store.TryGetDayIndex(L.Int(lr, lWeek), day))
                    AddDistinct(days, day);
            }
            // Set ahead of the check for empty days, so the name is registered even when no
            // weekday rule follows.
            store.SetMutexRuleName(id, ruleKind, M.Str(r, mName));
            if (days.empty())
                continue;
            if (M.Int(r, mClass) == 0) {
                if (isGroup) {
                    store.AddMutexWeekGroup(groupLessons(id, kind, 1), groupLessons(id, kind, 2), days, id,
                                            ruleKind, true);
                    continue;
                }
                std::vector<std::vector<int32_t>> each;
                for (int orow : objects.Rows(id, kind))
                    if (O.Int(orow, oGroup) == 0)
                        each.push_back(lessons.ByValue(column, O.Int(orow, oCol)));
                // Starting j at i + 1 takes each pair once and never pairs an object with itself:
                // three objects give (0,1), (0,2) and (1,2).
                for (size_t i = 0; i < each.size(); ++i)
                    for (size_t j = i + 1; j < each.size(); ++j)
                        store.AddMutexWeekGroup(each[i], each[j], days, id, ruleKind, true);
                continue;
            }
            // Returns the classes in the order their lessons first appear, plus the lessons of
            // each. Lessons 5, 6 and 8 in classes 3, 1 and 3 give the order 3, 1 and the lists 3:
            // 5, 8 and 1: 6. The separate order is needed because the map sorts by class id.
            auto byClass = [&](int groupIndex) {
                std::map<int, std::vector<int32_t>> out;
                std::vector<int> order;
                for (int32_t l : groupLessons(id, kind, groupIndex)) {
                    const int cls = lessons.ClassOf(l);
                    if (!out.count(cls))
                        order.push_back(cls);
                    out[cls].push_back(l);
                }
                return std::make_pair(order, out);
            };
            if (isGroup) {
                const auto [order1, g1] = byClass(1);
                const auto g2 = byClass(2).second;
                // A class with lessons on only one side has nothing to exclude and is passed over.
                for (int cls : order1)
                    if (auto other = g2.find(cls); other != g2.end())
                        store.AddMutexWeekGroup(g1.at(cls), other->second, days, id, ruleKind);
            } else {
                const auto [order0, g0] = byClass(0);
                for (int cls : order0)
                    store.AddWeekdayRule(g0.at(cls), days, id, ruleKind);
            }
        }
    }
}

// Limits are stored per object under the raw weekday and period ids, with no conversion to grid
// coordinates, unlike the cells of the other rules.
void LoadLimits(TClassManager &store, TScheduleTables &t)
{
    TRuleIndex lines(t.LimitLines, "limit_type");
    TRuleIndex objects(t.LimitObjects, "limit_type");
    TRows &L = lines.R;
    TRows &O = objects.R;
    TRows R(t.Limits);
    const int rId = R.Col("id"), rWeekly = R.Col("weekly_max_count"), rSection = R.Col("section_max_count"),
              rPeriod = R.Col("schedule_period");
    const int lWeek = L.Col("weekly_id"), lPeriod = L.Col("section_period_id");
    for (int kind = RK::TeacherLimit; kind <= RK::ClassHoursLimit; ++kind) {
        const int oCol = O.Col(ObjectColumn(kind));
        for (int r : RulesOfKind(R, "limit_type", kind)) {
            const int id = R.Int(r, rId);
            const int weeklyMax = R.Int(r, rWeekly), sectionMax = R.Int(r, rSection);
            const QString part = R.Text(r, rPeriod);
            for (int orow : objects.Rows(id, kind)) {
                const int v = O.Int(orow, oCol);
                if (v <= 0)
                    continue;
                for (int lr : lines.Rows(id, kind)) {
                    // The two maxima are independent and zero or less means no limit. With
                    // weekly_max_count 4, section_max_count 0 and a line for weekday id 2 and
                    // period id 3, only the day limit of 4 on weekday 2 is stored.
                    if (weeklyMax > 0 && L.Int(lr, lWeek) > 0)
                        store.SetDayLimit(kind, v, L.Int(lr, lWeek), weeklyMax);
                    if (sectionMax > 0 && L.Int(lr, lPeriod) > 0)
                        store.SetPeriodLimit(kind, v, L.Int(lr, lPeriod), sectionMax);
                }
                // Applied once per object, outside the line loop, so it takes effect even for a
                // rule without lines. Any other text sets no part of the day.
                if (part == QLatin1String("morning"))
                    store.SetLimitPeriodType(kind, v, engine::ptMorning);
                else if (part == QLatin1String("afternoon"))
                    store.SetLimitPeriodType(kind, v, engine::ptAfternoon);
            }
        }
    }
}
