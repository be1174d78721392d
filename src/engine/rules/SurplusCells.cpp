#include "engine/rules/SurplusCells.h"

#include <algorithm>
#include <mutex>

#include "engine/rules/CellMatching.h"
#include "engine/rules/ClassManager.h"
#include "engine/rules/SilencedClasses.h"

namespace engine
{

namespace
{

class TSurplusPlanner
{
public:
    TSurplusPlanner(const TClassManager &store, TPeriodType type)
        : s_(store), type_(type), first_(store.GetFirstPeriodIndex(type)),
          last_(store.GetLastPeriodIndex(type)), days_(store.DayCount), span_(last_ - first_ + 1)
    {
    }

    TSurplusPlan Run()
    {
        TSurplusPlan plan;
        if (first_ < 1 || span_ <= 0 || days_ <= 0)
            return plan;
        if (!AnySurplus())
            return plan; // most schools: nothing to weigh
        MarkNeededCells();
        NoteSilencingGroups();
        for (int32_t index = 0; index < s_.GetClassCount(); ++index) {
            int32_t classId;
            TClassInfo *info = nullptr;
            if (!s_.GetClassIdByIndex(index, classId) || !s_.TryGetClassInfo(classId, info))
                continue;
            std::vector<TTimeSlot> cells = PlanClass(classId, *info);
            if (!cells.empty())
                plan.emplace(classId, std::move(cells));
        }
        return plan;
    }

private:
    int32_t Surplus(int32_t classId, const TClassInfo &info) const
    {
        int32_t used = 0;
        for (const auto &[lesson, entry] : info.Entries)
            used += GetEntryHours(type_, entry);
        for (int32_t d = 1; d <= days_; ++d)
            for (int32_t p = first_; p <= last_; ++p)
                used += int32_t(s_.IsSchoolForbidden(d, p)) + int32_t(s_.IsClassForbidden(classId, d, p));
        return span_ * days_ - used;
    }

    bool AnySurplus() const
    {
        for (int32_t index = 0; index < s_.GetClassCount(); ++index) {
            int32_t classId;
            TClassInfo *info = nullptr;
            if (s_.GetClassIdByIndex(index, classId) && s_.TryGetClassInfo(classId, info) &&
                Surplus(classId, *info) > 0)
                return true;
        }
        return false;
    }

    // What one lesson of the class being planned can use, day by day.
    struct TLessonRoom {
        int32_t Id = 0;
        int32_t Hours = 0;
        int32_t Room = 0;
        std::vector<int32_t> Open; // by day index 1..D
        std::vector<int32_t> Cap;
    };
    int32_t Cell(int32_t day, int32_t period) const { return (day - 1) * span_ + (period - first_); }

    bool ClosedByPlan(int32_t classId, int32_t cell) const
    {
        const auto it = closed_.find(classId);
        return it != closed_.end() && it->second[size_t(cell)];
    }

    // The class has no lesson at the cell: closed to the school or the
    // class, or closed by the plan so far.
    bool Shut(int32_t classId, int32_t day, int32_t period) const
    {
        return s_.IsSchoolForbidden(day, period) || s_.IsClassForbidden(classId, day, period) ||
               ClosedByPlan(classId, Cell(day, period));
    }

    // The lesson may stand at the cell; `shutClass`/`shutCell` is a closing
    // being weighed.
    bool Open(int32_t lesson, int32_t classId, int32_t day, int32_t period, int32_t shutClass = 0,
              int32_t shutCell = -1) const
    {
        const int32_t cell = Cell(day, period);
        if ((classId == shutClass && cell == shutCell) || ClosedByPlan(classId, cell))
            return false;
        return !Forbidden(lesson)[size_t(cell)];
    }

    // The lesson's forbidden cells of the type; the rules stay as they are
    // while the plan is made, so each lesson is asked once.
    const std::vector<char> &Forbidden(int32_t lesson) const
    {
        auto [it, added] = forbidden_.try_emplace(lesson);
        if (added) {
            it->second.assign(size_t(days_ * span_), 0);
            for (int32_t d = 1; d <= days_; ++d)
                for (int32_t p = first_; p <= last_; ++p) {
                    int32_t ruleId, kind;
                    it->second[size_t(Cell(d, p))] = s_.GetForbiddenReason(lesson, d, p, ruleId, kind);
                }
        }
        return it->second;
    }

    int32_t DayCap(int32_t lesson, int32_t day) const
    {
        int32_t cap = span_;
        if (const int32_t most = s_.GetLessonDailyMax(lesson); most > 0)
            cap = std::min(cap, most);
        if (const int32_t own = s_.GetLessonDayCap(lesson, day); own > 0)
            cap = std::min(cap, own);
        return cap;
    }

    void MarkNeeded(int32_t lesson, int32_t day, int32_t period)
    {
        if (day < 1 || day > days_ || period < first_ || period > last_)
            return;
        auto mark = [&](int32_t l) {
            int32_t classId;
            if (!s_.TryGetLessonClass(l, classId))
                return;
            auto &cells = needed_[classId];
            cells.resize(size_t(days_ * span_), 0);
            cells[size_t(Cell(day, period))] = 1;
        };
        mark(lesson);
        int32_t groupId;
        if (s_.TryGetLessonMergedGroup(lesson, groupId))
            if (const TMergedGroup *g = s_.FindMergedGroup(groupId))
                for (int32_t m : g->Members)
                    mark(m);
    }

    // Cells of fixed and kept lessons, and of their merged groups' members.
    void MarkNeededCells()
    {
        for (int32_t d = 1; d <= days_; ++d)
            for (int32_t p = first_; p <= last_; ++p)
                if (s_.FixedSlotLessons.InRange(d, p))
                    for (int32_t lesson : s_.FixedSlotLessons.At(d, p))
                        MarkNeeded(lesson, d, p);
        for (const auto &[lesson, types] : s_.PlacedSlots)
            if (const TSlotSet *slots = types.Find(type_))
                for (const TTimeSlot &slot : *slots)
                    MarkNeeded(lesson, slot.Day, slot.Period);
    }

    bool Needed(int32_t classId, int32_t cell) const
    {
        const auto it = needed_.find(classId);
        return it != needed_.end() && it->second[size_t(cell)];
    }

    // The groups that leave a class without a lesson while they stand.
    void NoteSilencingGroups()
    {
        for (int32_t groupId : s_.MergedGroupOrder)
            if (const TMergedGroup *g = s_.FindMergedGroup(groupId))
                for (int32_t classId : ClassesSilencedBy(s_, *g, type_))
                    silencing_[classId].push_back(g);
    }

    // The group may stand at the cell: open to every member as planned so
    // far, and no fixed or kept lesson of a member's class or of its
    // teachers stands there but the group's own.
    bool GroupMayStand(const TMergedGroup &g, int32_t day, int32_t period) const
    {
        const int32_t cell = Cell(day, period);
        bool own = false;
        for (int32_t m : g.Members)
            own = own || s_.IsFixedAt(m, day, period);
        for (int32_t m : g.Members) {
            int32_t classId;
            if (!s_.TryGetLessonClass(m, classId) || !Open(m, classId, day, period) ||
                (!own && Needed(classId, cell)))
                return false;
        }
        if (own || !s_.FixedSlotLessons.InRange(day, period))
            return true;
        for (int32_t lesson : s_.FixedSlotLessons.At(day, period)) {
            if (g.Members.Contains(lesson))
                continue;
            const TIntSet *theirs = s_.FindLessonTeachers(lesson);
            if (!theirs)
                continue;
            for (int32_t m : g.Members)
                if (const TIntSet *ours = s_.FindLessonTeachers(m))
                    for (int32_t t : *theirs)
                        if (ours->Contains(t))
                            return false;
        }
        return true;
    }

    // A class a group silences is idle wherever the group stands: without
    // cells to spare, it gives up cells where the group may stand first, as
    // many as the group's periods (its closed cells there count), taken in
    // the usual order.
    void CloseWhereSilenced(int32_t classId, std::vector<TLessonRoom> &lessons, int32_t &surplus,
                            std::vector<TTimeSlot> &cells)
    {
        const auto it = silencing_.find(classId);
        if (it == silencing_.end())
            return;
        TRematched rematched;
        for (const TMergedGroup *g : it->second) {
            int32_t need = 0;
            s_.GetMergedGroupRequired(g->GroupId, type_, need);
            for (int32_t d = 1; d <= days_; ++d)
                for (int32_t p = first_; p <= last_; ++p)
                    if (Shut(classId, d, p) && GroupMayStand(*g, d, p))
                        --need;
            for (int32_t p = last_; p >= first_ && surplus > 0 && need > 0; --p)
                for (int32_t d = days_; d >= 1 && surplus > 0 && need > 0; --d) {
                    if (Shut(classId, d, p) || !GroupMayStand(*g, d, p) ||
                        !CanClose(classId, lessons, d, p, rematched))
                        continue;
                    Close(classId, lessons, d, p, rematched);
                    cells.emplace_back(d, p);
                    --surplus;
                    --need;
                }
        }
    }

    // What a merged group can hold over the week: the cells open to every
    // member, at most its daily maximum a day (a run stands whole). Made
    // once, then kept up to date by Close.
    struct TGroupRoom {
        bool Made = false;
        std::vector<std::pair<int32_t, int32_t>> Members; // lesson, class
        int32_t Cap = 0;
        std::vector<char> Common;  // by cell: open to every member
        std::vector<int32_t> Days; // by day index 1..D: common cells
        int32_t Room = 0;
    };

    const TGroupRoom &Room(const TMergedGroup &g) const
    {
        TGroupRoom &r = groupRooms_[g.GroupId];
        if (r.Made)
            return r;
        r.Made = true;
        int32_t cap = span_;
        for (int32_t m : g.Members) {
            int32_t classId;
            if (!s_.TryGetLessonClass(m, classId))
                continue;
            r.Members.emplace_back(m, classId);
            AddDistinctGroup(groupsOfClass_[classId], g.GroupId);
            if (const int32_t most = s_.GetLessonDailyMax(m); most > 0)
                cap = std::min(cap, most);
        }
        if (g.GetBlocks(int(type_)) > 0)
            cap = std::max(cap, std::min(span_, g.GetBlockLength(int(type_))));
        r.Cap = cap;
        r.Common.assign(size_t(days_ * span_), 0);
        r.Days.assign(size_t(days_ + 1), 0);
        r.Room = 0;
        for (int32_t d = 1; d <= days_; ++d) {
            for (int32_t p = first_; p <= last_; ++p) {
                const bool common = std::all_of(r.Members.begin(), r.Members.end(),
                                                [&](const auto &m) { return Open(m.first, m.second, d, p); });
                r.Common[size_t(Cell(d, p))] = common;
                r.Days[size_t(d)] += common;
            }
            r.Room += std::min(r.Days[size_t(d)], cap);
        }
        return r;
    }

    static void AddDistinctGroup(std::vector<int32_t> &groups, int32_t groupId)
    {
        if (std::find(groups.begin(), groups.end(), groupId) == groups.end())
            groups.push_back(groupId);
    }

    // The class's cell is closed: the groups with a member of the class lose
    // it as a common cell.
    void CloseInGroupRooms(int32_t classId, int32_t day, int32_t cell)
    {
        const auto groups = groupsOfClass_.find(classId);
        if (groups == groupsOfClass_.end())
            return;
        for (int32_t groupId : groups->second) {
            TGroupRoom &r = groupRooms_[groupId];
            if (!r.Common[size_t(cell)])
                continue;
            r.Common[size_t(cell)] = 0;
            int32_t &common = r.Days[size_t(day)];
            r.Room += std::min(common - 1, r.Cap) - std::min(common, r.Cap);
            --common;
        }
    }

    // The same with the cell `shutCell` of class `shutClass` closed as well
    // (shutClass 0: none): only that cell's day can lose a common cell.
    int32_t GroupRoom(const TMergedGroup &g, int32_t shutClass, int32_t shutCell) const
    {
        const TGroupRoom &r = Room(g);
        if (shutCell < 0 || !r.Common[size_t(shutCell)] ||
            std::none_of(r.Members.begin(), r.Members.end(),
                         [shutClass](const auto &m) { return m.second == shutClass; }))
            return r.Room;
        const int32_t day = shutCell / span_ + 1;
        return r.Room - std::min(r.Days[size_t(day)], r.Cap) + std::min(r.Days[size_t(day)] - 1, r.Cap);
    }

    // A matching of the class's lessons, or of a teacher's, with the cell
    // `shutCell` of class `shutClass` being weighed; each unit is a lesson,
    // or for a teacher a merged group, whose members stand together.
    struct TUnitMatching {
        std::vector<std::vector<std::pair<int32_t, int32_t>>> Units; // lesson, class
        TCellMatching Matching;
    };

    bool UnitOpen(const TUnitMatching &m, int32_t unit, int32_t cell, int32_t shutClass,
                  int32_t shutCell) const
    {
        const int32_t day = cell / span_ + 1, period = cell % span_ + first_;
        for (const auto &[lesson, classId] : m.Units[size_t(unit)])
            if (!Open(lesson, classId, day, period, shutClass, shutCell))
                return false;
        return true;
    }

    void AddUnit(TUnitMatching &m, std::vector<int32_t> &periods, int32_t lesson, TIntSet &groups) const
    {
        int32_t hours = 0, classId = 0, groupId = 0;
        if (!s_.GetLessonTypeHours(lesson, type_, hours) || hours <= 0 ||
            !s_.TryGetLessonClass(lesson, classId))
            return;
        std::vector<std::pair<int32_t, int32_t>> members{{lesson, classId}};
        if (s_.TryGetLessonMergedGroup(lesson, groupId))
            if (const TMergedGroup *g = s_.FindMergedGroup(groupId)) {
                if (groups.Contains(groupId))
                    return; // its members stand as one
                groups.Add(groupId);
                members.clear();
                for (int32_t member : g->Members)
                    if (s_.TryGetLessonClass(member, classId))
                        members.emplace_back(member, classId);
            }
        m.Units.push_back(std::move(members));
        periods.push_back(hours);
    }

    // The class's lessons each stand alone, a merged group's member too.
    TUnitMatching &ClassMatching(int32_t classId, const std::vector<TLessonRoom> &lessons)
    {
        auto [it, added] = classMatchings_.try_emplace(classId);
        if (added) {
            std::vector<int32_t> periods;
            for (const TLessonRoom &l : lessons) {
                it->second.Units.push_back({{l.Id, classId}});
                periods.push_back(l.Hours);
            }
            Match(it->second, std::move(periods));
        }
        return it->second;
    }

    TUnitMatching &TeacherMatching(int32_t teacher)
    {
        auto [it, added] = teacherMatchings_.try_emplace(teacher);
        if (added) {
            std::vector<int32_t> periods;
            TIntSet groups;
            const TIntSet *lessons = nullptr;
            if (s_.TryGetTeacherLessons(teacher, lessons))
                for (int32_t lesson : *lessons)
                    AddUnit(it->second, periods, lesson, groups);
            Match(it->second, std::move(periods));
        }
        return it->second;
    }

    void Match(TUnitMatching &m, std::vector<int32_t> periods) const
    {
        m.Matching = TCellMatching(std::move(periods), days_ * span_, [&](int32_t unit, int32_t cell) {
            return UnitOpen(m, unit, cell, 0, -1);
        });
    }

    // The matchings the closing would change, with their new cells.
    using TRematched = std::vector<std::pair<TUnitMatching *, std::vector<int32_t>>>;

    bool CanClose(int32_t classId, const std::vector<TLessonRoom> &lessons, int32_t day, int32_t period,
                  TRematched &rematched)
    {
        rematched.clear();
        const int32_t cell = Cell(day, period);
        if (Needed(classId, cell))
            return false;
        std::vector<int32_t> teachers;
        for (const TLessonRoom &l : lessons) {
            if (!Open(l.Id, classId, day, period))
                continue;
            const int32_t before = std::min(l.Open[size_t(day)], l.Cap[size_t(day)]);
            const int32_t after = std::min(l.Open[size_t(day)] - 1, l.Cap[size_t(day)]);
            if (after < before && l.Room - (before - after) < l.Hours)
                return false;
            if (const TIntSet *of = s_.FindLessonTeachers(l.Id))
                for (int32_t t : *of)
                    if (std::find(teachers.begin(), teachers.end(), t) == teachers.end())
                        teachers.push_back(t);
            int32_t groupId, required;
            if (s_.TryGetLessonMergedGroup(l.Id, groupId) &&
                s_.GetMergedGroupRequired(groupId, type_, required))
                if (const TMergedGroup *g = s_.FindMergedGroup(groupId)) {
                    const int32_t after = GroupRoom(*g, classId, cell);
                    if (after < required && after < GroupRoom(*g, 0, -1))
                        return false;
                }
        }
        // The class's lessons, and every teacher's, keep a cell of their own
        // for each period: the matching may move periods, but loses none.
        std::vector<TUnitMatching *> matchings{&ClassMatching(classId, lessons)};
        for (int32_t t : teachers)
            matchings.push_back(&TeacherMatching(t));
        for (TUnitMatching *m : matchings) {
            std::vector<int32_t> after;
            const bool kept = m->Matching.Rematch(
                cell, [&](int32_t unit, int32_t c) { return UnitOpen(*m, unit, c, classId, cell); }, after);
            if (!kept)
                return false;
            if (m->Matching.Holder(cell) >= 0)
                rematched.emplace_back(m, std::move(after));
        }
        return true;
    }

    void Close(int32_t classId, std::vector<TLessonRoom> &lessons, int32_t day, int32_t period,
               TRematched &rematched)
    {
        for (auto &[m, after] : rematched)
            m->Matching.Accept(std::move(after));
        const int32_t cell = Cell(day, period);
        for (TLessonRoom &l : lessons) {
            if (!Open(l.Id, classId, day, period))
                continue;
            const int32_t before = std::min(l.Open[size_t(day)], l.Cap[size_t(day)]);
            --l.Open[size_t(day)];
            l.Room -= before - std::min(l.Open[size_t(day)], l.Cap[size_t(day)]);
        }
        auto &closed = closed_[classId];
        closed.resize(size_t(days_ * span_), 0);
        closed[size_t(cell)] = 1;
        CloseInGroupRooms(classId, day, cell);
    }

    std::vector<TLessonRoom> LessonsOf(int32_t classId, const TClassInfo &info)
    {
        std::vector<TLessonRoom> lessons;
        for (int32_t lesson : info.LessonOrder) {
            const auto entry = info.Entries.find(lesson);
            const int32_t hours = entry == info.Entries.end() ? 0 : GetEntryHours(type_, entry->second);
            if (hours <= 0)
                continue;
            TLessonRoom l;
            l.Id = lesson;
            l.Hours = hours;
            l.Open.assign(size_t(days_ + 1), 0);
            l.Cap.assign(size_t(days_ + 1), 0);
            for (int32_t d = 1; d <= days_; ++d) {
                for (int32_t p = first_; p <= last_; ++p)
                    l.Open[size_t(d)] += Open(lesson, classId, d, p);
                l.Cap[size_t(d)] = DayCap(lesson, d);
                l.Room += std::min(l.Open[size_t(d)], l.Cap[size_t(d)]);
            }
            lessons.push_back(std::move(l));
        }
        return lessons;
    }

    std::vector<TTimeSlot> PlanClass(int32_t classId, const TClassInfo &info)
    {
        std::vector<TLessonRoom> lessons = LessonsOf(classId, info);
        int32_t surplus = Surplus(classId, info);
        std::vector<TTimeSlot> cells;
        if (surplus > 0)
            CloseWhereSilenced(classId, lessons, surplus, cells);
        // A day whose end a lesson needs keeps the cells before it too.
        std::vector<char> kept(size_t(days_ + 1), 0);
        TRematched rematched;
        for (int32_t p = last_; p >= first_ && surplus > 0; --p)
            for (int32_t d = days_; d >= 1 && surplus > 0; --d) {
                if (kept[size_t(d)] || Shut(classId, d, p))
                    continue;
                if (!CanClose(classId, lessons, d, p, rematched)) {
                    kept[size_t(d)] = 1;
                    continue;
                }
                Close(classId, lessons, d, p, rematched);
                cells.emplace_back(d, p);
                --surplus;
            }
        return cells;
    }

    const TClassManager &s_;
    TPeriodType type_;
    int32_t first_, last_, days_, span_;
    std::unordered_map<int32_t, std::vector<char>> closed_;
    std::unordered_map<int32_t, std::vector<char>> needed_;
    std::unordered_map<int32_t, std::vector<const TMergedGroup *>> silencing_; // class -> groups
    std::unordered_map<int32_t, TUnitMatching> classMatchings_;
    std::unordered_map<int32_t, TUnitMatching> teacherMatchings_;
    mutable std::unordered_map<int32_t, std::vector<char>> forbidden_;
    mutable std::unordered_map<int32_t, TGroupRoom> groupRooms_;
    // Class id -> the groups of groupRooms_ with a member of the class.
    mutable std::unordered_map<int32_t, std::vector<int32_t>> groupsOfClass_;
};

} // namespace

namespace
{
// The last plans made, by the store's cell revision (unique over the
// process, so it names the store too) and type: the check before a run and
// the build's closing of the cells ask for the same plan, which on a large
// school takes a good share of the run.
class TPlanMemo
{
public:
    bool Find(uint64_t revision, TPeriodType type, TSurplusPlan &plan)
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (const TEntry &e : entries_)
            if (e.Revision == revision && e.Type == type) {
                plan = e.Plan;
                return true;
            }
        return false;
    }

    void Keep(uint64_t revision, TPeriodType type, const TSurplusPlan &plan)
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (entries_.size() >= kKept)
            entries_.erase(entries_.begin());
        entries_.push_back({revision, type, plan});
    }

private:
    static constexpr size_t kKept = 4;
    struct TEntry {
        uint64_t Revision;
        TPeriodType Type;
        TSurplusPlan Plan;
    };
    std::mutex lock_;
    std::vector<TEntry> entries_;
};

TPlanMemo &PlanMemo()
{
    static TPlanMemo memo;
    return memo;
}
} // namespace

TSurplusPlan PlanSurplusCells(const TClassManager &store, TPeriodType type)
{
    if (store.SurplusMarked() || !store.IsActiveType(type))
        return {};
    const uint64_t revision = store.CellRevision();
    TSurplusPlan plan;
    if (PlanMemo().Find(revision, type, plan))
        return plan;
    plan = TSurplusPlanner(store, type).Run();
    PlanMemo().Keep(revision, type, plan);
    return plan;
}

} // namespace engine
