#pragma once
// The ejection search's working state, shared by its parts:
// EjectionSearch.cpp runs the search and places units, EjectionNotes.cpp
// looks up and notes what it asks of lessons, groups and cells again and
// again, EjectionBlockers.cpp finds what stands in a unit's way.

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/rules/ClassManager.h"
#include "engine/search/EjectionCache.h"
#include "engine/search/SlotCandidate.h"
#include "engine/timetable/Individual.h"

namespace engine::ejection
{

// A unit that is placed and pushed out as a whole: one lesson's period or
// run of periods, or one merged group's common period or run.
struct TUnit {
    int32_t Lesson = 0; // when Group is 0
    int32_t Group = 0;
    int32_t Length = 1;
    int32_t Key() const { return Group > 0 ? -Group : Lesson; }
};

// A unit where it stands. A stray is a member of a merged group standing
// without its group: it leaves alone and comes back with the group.
struct TStanding {
    TUnit Unit;
    int32_t Day = 0;
    int32_t From = 0;
    int32_t To = 0;
    bool Stray = false;
    bool Same(const TStanding &o) const
    {
        return Unit.Key() == o.Unit.Key() && Day == o.Day && From == o.From && Stray == o.Stray;
    }
};

// What the search counts of a unit as it goes.
struct TUnitState {
    int32_t Weight = 0; // turns it came back
    int32_t Failures = 0;
    int PlacedAt = 0; // step it was last placed at, when Placed
    bool Placed = false;
};

// Units pushed out again soon after they were placed cost more, so the
// search does not swap the same two back and forth.
constexpr int kTenure = 12;
constexpr int kRecentWeight = 4;
// Slots tried per unit before it waits for a later turn.
constexpr size_t kTriesPerUnit = 3;
// Turns a unit may find no slot at all before the search leaves it out.
constexpr int kFailuresAllowed = 2;
// Steps without a new best before the search gives up: a timetable whose
// missing periods only trade places with others is left as the best seen.
constexpr int kStallSteps = 1000;

class TEjection
{
public:
    TEjection(TIndividual &ind, TPeriodType type, TEjectionCache *cache)
        : ind_(ind), rs_(*ind.RuleStore), cache_(cache), type_(type), first_(rs_.GetFirstPeriodIndex(type)),
          last_(rs_.GetLastPeriodIndex(type)), periods_(rs_.PeriodsPerDay)
    {
        if (cache_)
            sharedNotes_ = &cache_->NoteTable(type_);
        cellWrites_.assign(size_t(std::max(rs_.DayCount * periods_, 0)), 0);
        TScratch &shared = ThreadScratch();
        scratch_ = shared.InUse ? &ownScratch_ : &shared;
        scratch_->InUse = true;
        scratch_->Changes.clear();
    }
    ~TEjection() { scratch_->InUse = false; }
    TEjection(const TEjection &) = delete;
    TEjection &operator=(const TEjection &) = delete;

    int32_t Run(int steps, int32_t roam = 0);

private:
    TIndividual &ind_;
    const TClassManager &rs_;
    TEjectionCache *cache_;
    TPeriodType type_;
    int32_t first_;
    int32_t last_;
    int32_t periods_;
    int step_ = 0;
    // Lesson-periods missing, counted from the state the search began in.
    int32_t score_ = 0;
    std::vector<TUnit> open_;
    std::vector<TUnit> bestOpen_; // what was open at the best state, while the search may go back to it
    std::vector<std::pair<int32_t, int32_t>> journal_; // gene index, value before
    // Per unit key: lessons' and groups' keys below the table bound in
    // tables, any others in a map. Units that keep coming back weigh more,
    // so the others make way.
    std::vector<TUnitState> lessonStates_;
    std::vector<TUnitState> groupStates_;
    std::unordered_map<int32_t, TUnitState> otherStates_;
    std::vector<TNote> noteTable_;
    std::unordered_map<int32_t, TNote> notes_;
    std::unordered_map<int32_t, TGroupNote> groups_;
    std::vector<const TGroupNote *> groupTable_;              // by group id, once looked up
    const TEjectionCache::TNoteTable *sharedNotes_ = nullptr; // of the type, with a cache
    std::unordered_map<int32_t, std::vector<char>> closed_;   // without a cache
    std::unordered_map<int32_t, const std::vector<char> *> sharedClosed_;
    std::vector<const std::vector<char> *> membersClosed_; // per member of the unit being placed
    // Marks the rivals of the unit being placed, by lesson id.
    std::vector<uint32_t> rivalMark_;
    uint32_t rivalStamp_ = 0;
    bool rivalsMarked_ = false;
    // The rivals of a unit that stand in their own cells, per cell of the
    // week, in the order of the rivals: a list through Next from Head (-1
    // ends). Kept per unit from one turn to the next, brought up to date by
    // the gene writes made since (the scratch's Changes from Seen on).
    struct TRivalCells {
        std::vector<int32_t> Head;
        std::vector<int32_t> Next;
        std::vector<int32_t> At;
        size_t Live = 0; // entries in some cell's list (the rest were taken out)
        size_t Seen = 0;
        bool Laid = false; // in this run
    };
    // Every gene write of the search, in order.
    struct TChange {
        int32_t Offset = 0; // cell of the week
        int32_t Row = 0;    // first gene of the row written
        int32_t Old = 0;
        int32_t New = 0;
    };
    // Buffers the searches of one thread reuse from one run to the next, so
    // a run does not allocate them again.
    struct TScratch {
        std::vector<TRivalCells> Cells; // the first cellsUsed_ hold this run's units
        std::vector<TChange> Changes;   // of this run
        std::vector<int32_t> RivalRow;  // by lesson id, for the marked rivals
        bool InUse = false;
    };
    static TScratch &ThreadScratch();
    TScratch ownScratch_; // when the thread's are taken
    TScratch *scratch_ = nullptr;
    std::unordered_map<int32_t, size_t> rivalCellsAt_; // unit key -> its lists in the scratch
    size_t cellsUsed_ = 0;
    const TRivalCells *rivalsHere_ = nullptr; // of the unit being placed, while rivalsMarked_
    std::vector<int32_t> rivalTail_;          // while every cell's list is laid
    std::vector<TSlotCandidate> best_;
    std::vector<int32_t> lessonScratch_;
    std::vector<uint32_t> seenMark_; // lessons taken while a unit's rivals are gathered
    uint32_t seenStamp_ = 0;
    std::vector<int32_t> teachers_; // of the unit being placed
    bool teachersKnown_ = false;
    std::vector<uint32_t> memberMark_; // members of the unit being placed, by lesson id
    uint32_t memberStamp_ = 0;
    bool membersMarked_ = false;
    // Lessons of other classes that share a teacher with a unit, with their
    // rows, per unit key.
    std::unordered_map<int32_t, TLessonRows> rivals_; // without a cache
    std::unordered_map<int32_t, const TLessonRows *> sharedRivals_;
    std::vector<std::pair<int32_t, int32_t>> members_; // lesson, row of the unit being placed
    std::vector<int32_t> places_;
    std::vector<TStanding> blockers_;
    int32_t blockCost_ = 0;
    // Lessons and groups with a unit among the blockers, by id.
    std::vector<uint32_t> listedLessons_;
    std::vector<uint32_t> listedGroups_;
    uint32_t listedStamp_ = 0;
    bool listedExact_ = true; // false once a unit's id is outside the marks
    bool oneCell_ = false;    // the blockers being collected are of one cell
    // Writes per cell of the week (any class's row) since the search began.
    std::vector<uint32_t> cellWrites_;
    // Per merged group and cell: whether the group stood there, noted at the
    // cell's count of writes + 1 (0: never noted).
    struct TStandsNote {
        uint32_t Writes = 0;
        bool Stands = false;
    };
    std::vector<std::vector<TStandsNote>> standsNotes_;

    void Write(int32_t index, int32_t value)
    {
        const int32_t old = ind_.Genes[size_t(index)];
        journal_.emplace_back(index, old);
        Touch(index, old, value);
        ind_.SetGene(index, value, false);
    }

    void Rollback(size_t mark)
    {
        while (journal_.size() > mark) {
            const auto [index, value] = journal_.back();
            Touch(index, ind_.Genes[size_t(index)], value);
            ind_.SetGene(index, value, false);
            journal_.pop_back();
        }
    }

    // Every gene the search writes goes through Write or Rollback: a cell's
    // count of writes tells whether what was noted of it still holds, and
    // the list of changes brings the units' rival cells up to date.
    void Touch(int32_t index, int32_t old, int32_t value)
    {
        const int32_t cells = rs_.DayCount * periods_;
        if (cells > 0 && !cellWrites_.empty()) {
            const int32_t offset = index % cells;
            ++cellWrites_[size_t(offset)];
            if (old != value)
                scratch_->Changes.push_back(TChange{offset, index - offset, old, value});
        }
    }

    int32_t Offset(int32_t day, int32_t period) const { return (day - 1) * periods_ + period - 1; }

    // By value: the table may grow while a caller still looks at a note.
    TNote Note(int32_t lesson)
    {
        if (sharedNotes_ && lesson >= 0 && lesson < sharedNotes_->Size()) {
            if (sharedNotes_->Ready(lesson))
                return sharedNotes_->At(lesson);
            return cache_->TableNote(type_, lesson, [&] {
                TNote made;
                Describe(lesson, made);
                return made;
            });
        }
        if (lesson >= 0 && size_t(lesson) < noteTable_.size() && noteTable_[size_t(lesson)].Known)
            return noteTable_[size_t(lesson)];
        return LookUpNote(lesson);
    }

    // Apart, so the table look-up above stays small enough to inline.
    [[gnu::noinline]] TNote LookUpNote(int32_t lesson);

    void Describe(int32_t lesson, TNote &n) const;

    // Per cell of the week: forbidden to the lesson (school-wide, to its
    // class, or by a rule on the lesson, its teachers, course or place).
    const std::vector<char> &Closed(int32_t lesson);

    std::vector<char> ForbiddenCells(int32_t lesson) const;

    TUnitState &State(int32_t key)
    {
        if (key >= 0 && key < kNoteTableSize) {
            if (size_t(key) >= lessonStates_.size())
                lessonStates_.resize(size_t(key) + 1);
            return lessonStates_[size_t(key)];
        }
        if (key < 0 && key > -kNoteTableSize) {
            if (size_t(-key) >= groupStates_.size())
                groupStates_.resize(size_t(-key) + 1);
            return groupStates_[size_t(-key)];
        }
        return otherStates_[key];
    }

    const TUnitState *FindState(int32_t key) const
    {
        if (key >= 0 && key < kNoteTableSize)
            return size_t(key) < lessonStates_.size() ? &lessonStates_[size_t(key)] : nullptr;
        if (key < 0 && key > -kNoteTableSize)
            return size_t(-key) < groupStates_.size() ? &groupStates_[size_t(-key)] : nullptr;
        const auto it = otherStates_.find(key);
        return it == otherStates_.end() ? nullptr : &it->second;
    }

    const TGroupNote *GroupNote(int32_t groupId)
    {
        if (groupId >= 0 && size_t(groupId) < groupTable_.size() && groupTable_[size_t(groupId)]) {
            const TGroupNote *g = groupTable_[size_t(groupId)];
            return g->Group ? g : nullptr;
        }
        return LookUpGroupNote(groupId);
    }

    // Apart, so the table look-up above stays small enough to inline.
    [[gnu::noinline]] const TGroupNote *LookUpGroupNote(int32_t groupId);

    void DescribeGroup(int32_t groupId, TGroupNote &g);

    bool At(int32_t lesson, int32_t day, int32_t period)
    {
        const int32_t row = Note(lesson).Row;
        return row >= 0 && ind_.Genes[size_t(row + Offset(day, period))] == lesson;
    }

    // The school's fixed cells, lessons kept from an earlier run and the
    // lessons noted to stay are never pushed out.
    bool Pinned(int32_t lesson, int32_t day, int32_t period)
    {
        return Pinned(Note(lesson), lesson, day, period);
    }

    bool Pinned(const TNote &n, int32_t lesson, int32_t day, int32_t period) const
    {
        if (n.Row < 0 || n.Stays)
            return true;
        if (!n.MayBeFixed)
            return false;
        const TSlotSet *kept;
        return rs_.IsFixedAt(lesson, day, period) ||
               (rs_.TryGetPlacedSlots(lesson, type_, kept) && kept->Contains(TTimeSlot(day, period)));
    }

    // GroupStandsAt, noted per group and cell until a gene of the cell is
    // written: the same groups stand in the way of unit after unit.
    bool GroupStandsNoted(int32_t groupId, const TGroupNote &g, int32_t day, int32_t period)
    {
        if (period >= first_ && period <= last_ && groupId >= 0 && size_t(groupId) < standsNotes_.size()) {
            const TStandsNote *notes = standsNotes_[size_t(groupId)].data();
            const size_t offset = size_t(Offset(day, period));
            if (notes && notes[offset].Writes == cellWrites_[offset] + 1)
                return notes[offset].Stands;
        }
        return NoteGroupStands(groupId, g, day, period);
    }

    [[gnu::noinline]] bool NoteGroupStands(int32_t groupId, const TGroupNote &g, int32_t day, int32_t period);

    bool GroupStandsAt(const TGroupNote &g, int32_t day, int32_t period) const
    {
        if (period < first_ || period > last_)
            return false;
        const int32_t offset = Offset(day, period);
        for (const auto &[m, row] : g.Members)
            if (row < 0 || ind_.Genes[size_t(row + offset)] != m)
                return false;
        return true;
    }

    // What has to leave for the cell of `lesson` at the slot to be free;
    // false when it may not leave.
    bool StandingAt(const TNote &n, int32_t lesson, int32_t day, int32_t period, TStanding &s);

    int32_t MemberCount(const TUnit &u)
    {
        if (u.Group <= 0)
            return 1;
        const TGroupNote *g = GroupNote(u.Group);
        return g ? int32_t(g->Members.size()) : 1;
    }

    int32_t Size(const TStanding &s) { return s.Stray ? 1 : s.Unit.Length * MemberCount(s.Unit); }

    int32_t WeightOf(const TUnit &u) const
    {
        const TUnitState *st = FindState(u.Key());
        return st ? st->Weight : 0;
    }

    int32_t CostOf(const TStanding &s)
    {
        const int32_t size = Size(s);
        if (s.Stray)
            return size;
        const TUnitState *st = FindState(s.Unit.Key());
        const bool recent = st && st->Placed && step_ - st->PlacedAt < kTenure;
        return size * (recent ? kRecentWeight : 1) * std::max(1, st ? st->Weight : 0);
    }

    void Lift(const TStanding &s);

    // Of the unit whose members are loaded.
    const TLessonRows &RivalsOf(const TUnit &u);

    void FindRivals(TLessonRows &out);

    void LoadMembers(const TUnit &u);

    bool IsMember(int32_t lesson) const
    {
        if (membersMarked_)
            return lesson >= 0 && size_t(lesson) < memberMark_.size() &&
                   memberMark_[size_t(lesson)] == memberStamp_;
        for (const auto &[m, row] : members_)
            if (m == lesson)
                return true;
        return false;
    }

    // No teacher of the unit has a lesson at the slot, so no rival stands
    // there; false when a teacher is not in the timetable's numbering.
    bool TeachersFreeAt(int32_t day, int32_t period) const
    {
        if (!teachersKnown_)
            return false;
        for (int32_t t : teachers_)
            if (ind_.TeacherLoad.LessonsAt(t, day, period) > 0)
                return false;
        return true;
    }

    // Some lesson at the slot uses a place of the unit.
    bool PlacesUsedAt(int32_t day, int32_t period) const
    {
        if (places_.empty())
            return false;
        const TPlaceCountMap &counts = ind_.SlotPlaceCounts[size_t(day)][size_t(period)];
        for (int32_t place : places_)
            if (counts.Get(place) > 0)
                return true;
        return false;
    }

    // A lesson in a place of the unit that holds one class at a time.
    bool SharesPlace(int32_t lesson) const
    {
        const TLessonFacts *f = rs_.FindLessonFacts(lesson);
        return f && f->PlaceId > 0 && std::find(places_.begin(), places_.end(), f->PlaceId) != places_.end();
    }

    // The lesson at the slot belongs to a unit already pushed out: its
    // standing there would be the same one (the timetable does not change
    // while blockers are collected).
    bool Covered(int32_t lesson, int32_t group, int32_t day, int32_t period) const;

    static bool Marked(const std::vector<uint32_t> &marks, int32_t id, uint32_t stamp)
    {
        return id >= 0 && size_t(id) < marks.size() && marks[size_t(id)] == stamp;
    }

    // Notes the unit of a blocker taken, so lessons of other units skip the
    // walk of the list.
    void MarkListed(const TUnit &u);

    void ClearListed();

    bool AddBlocker(int32_t lesson, int32_t day, int32_t period);

    // The rest of AddBlocker, apart: most lessons of a cell are covered by a
    // unit already listed, and that answer should not pay for this part.
    [[gnu::noinline]] bool AddStanding(const TNote &n, int32_t lesson, int32_t day, int32_t period,
                                       bool listed);

    // The units in the way of the unit at the start and what their leaving
    // costs; false when the unit cannot stand there whatever leaves, or when
    // the cost goes beyond `bound`.
    // `ranking` only asks whether and at what cost: the blockers may then be
    // found in any order, so a cell's rivals may come from the slot's
    // lessons when those are fewer. The unit then placed takes its blockers
    // in the one order below: each cell's rivals in the order of the list.
    bool CollectBlockers(const TUnit &u, const std::vector<std::pair<int32_t, int32_t>> &rivals, int32_t day,
                         int32_t start, int32_t bound, bool ranking = false);

    // A merged group's run goes whole to a day where its members stand
    // nowhere yet, as the builder's group pass lays runs out (the members'
    // daily maximum does not bound it there); anything else keeps within
    // each lesson's daily maximum.
    bool DayFull(int32_t lesson, const TUnit &u, int32_t day) const;

    // DayFull of each member of the unit being placed, from the counts the
    // timetable keeps: valid while no gene is written.
    struct TMemberDays {
        int32_t Lesson = 0;
        int32_t DailyMax = 0;
        const uint8_t *PerDay = nullptr; // null: asked of the timetable
    };
    std::vector<TMemberDays> memberDays_;
    void NoteMemberDays();
    bool MemberDayFull(const TMemberDays &m, const TUnit &u, int32_t day) const
    {
        if (!m.PerDay)
            return DayFull(m.Lesson, u, day);
        const int32_t count = day >= 1 && day <= ind_.Days() ? m.PerDay[day] : 0;
        if (u.Group > 0 && u.Length > 1 && count == 0)
            return false;
        return m.DailyMax > 0 && m.DailyMax < u.Length + count;
    }

    // The placement check of one member of a merged group at a cell the
    // group check has passed.
    bool MemberFits(int32_t lesson, int32_t day, int32_t period);

    // Puts the unit at the start after its blockers leave; every cell
    // through the builder's check. Undone when a check refuses.
    bool PlaceAt(const TUnit &u, int32_t day, int32_t start);

    static uint32_t NextStamp(std::vector<uint32_t> &marks, uint32_t &stamp)
    {
        if (++stamp == 0) {
            std::fill(marks.begin(), marks.end(), 0);
            stamp = 1;
        }
        return stamp;
    }

    void MarkRivals(const TUnit &u, const std::vector<std::pair<int32_t, int32_t>> &rivals);
    // Every cell's list of the unit's rivals, from the rivals' own slots.
    void LayRivalCells(TRivalCells &rc, const TLessonRows &rivals);
    // One gene write applied to the lists: a marked rival leaving or
    // entering its own cell.
    void ReplayChange(TRivalCells &rc, const TChange &c, bool oldRival, bool newRival);

    bool Place(const TUnit &u);

    // Missing periods of the run's merged groups and lessons. Members of a
    // merged group standing without it leave first: the group's periods
    // need their cells and their hours.
    void CollectOpenUnits();

    bool Schedulable(const TGroupNote &g);
};

} // namespace engine::ejection
