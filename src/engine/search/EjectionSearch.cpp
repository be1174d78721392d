#include "engine/search/EjectionSearch.h"
#include "engine/search/EjectionCache.h"
#include "engine/search/SlotCandidate.h"

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <vector>

#include "engine/base/EngineRandom.h"
#include "engine/rules/ClassManager.h"
#include "engine/timetable/Individual.h"

namespace engine
{

namespace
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
    }

    int32_t Run(int steps)
    {
        if (first_ < 1 || last_ < first_)
            return 0;
        CollectOpenUnits();
        int32_t bestScore = 0;
        size_t bestMark = 0;
        int bestStep = 0;
        for (int step = 0; step < steps && !open_.empty() && step - bestStep < kStallSteps; ++step) {
            step_ = step;
            // The unit that came back most often goes first: the hardest to
            // place, it takes its slot while the others can still move.
            size_t pick = 0;
            int32_t pickWeight = WeightOf(open_[0]);
            for (size_t i = 1; i < open_.size(); ++i)
                if (const int32_t w = WeightOf(open_[i]); w > pickWeight) {
                    pick = i;
                    pickWeight = w;
                }
            const TUnit unit = open_[pick];
            open_[pick] = open_.back();
            open_.pop_back();
            ++State(unit.Key()).Weight;
            if (!Place(unit)) {
                // A run that fits nowhere as a whole comes back period by
                // period (a block is worth less than its periods).
                if (unit.Length > 1)
                    open_.insert(open_.end(), size_t(unit.Length), TUnit{unit.Lesson, unit.Group, 1});
                else if (++State(unit.Key()).Failures < kFailuresAllowed)
                    open_.push_back(unit);
                continue;
            }
            if (score_ < bestScore) {
                bestScore = score_;
                bestMark = journal_.size();
                bestStep = step;
            }
        }
        Rollback(bestMark);
        return -bestScore;
    }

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
    // The rivals of the unit being placed that stand in their own cells, per
    // cell of the week, in the order of the rivals: a list through rivalNext_
    // from rivalHead_ to rivalTail_ (-1 ends). Valid while the timetable is
    // as it was when the unit was loaded.
    std::vector<int32_t> rivalHead_;
    std::vector<int32_t> rivalTail_;
    std::vector<int32_t> rivalNext_;
    std::vector<int32_t> rivalAt_;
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
        journal_.emplace_back(index, ind_.Genes[size_t(index)]);
        Touch(index);
        ind_.SetGene(index, value, false);
    }

    void Rollback(size_t mark)
    {
        while (journal_.size() > mark) {
            Touch(journal_.back().first);
            ind_.SetGene(journal_.back().first, journal_.back().second, false);
            journal_.pop_back();
        }
    }

    // Every gene the search writes goes through Write or Rollback: a cell's
    // count of writes tells whether what was noted of it still holds.
    void Touch(int32_t index)
    {
        const int32_t cells = rs_.DayCount * periods_;
        if (cells > 0 && !cellWrites_.empty())
            ++cellWrites_[size_t(index % cells)];
    }

    int32_t Offset(int32_t day, int32_t period) const { return (day - 1) * periods_ + period - 1; }

    // By value: the table may grow while a caller still looks at a note.
    TNote Note(int32_t lesson)
    {
        if (sharedNotes_ && lesson >= 0 && lesson < kNoteTableSize) {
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
    [[gnu::noinline]] TNote LookUpNote(int32_t lesson)
    {
        TNote *n;
        if (lesson >= 0 && lesson < kNoteTableSize) {
            if (size_t(lesson) >= noteTable_.size())
                noteTable_.resize(size_t(lesson) + 1);
            n = &noteTable_[size_t(lesson)];
        } else {
            n = &notes_[lesson];
        }
        if (!n->Known) {
            if (cache_)
                *n = cache_->Note(type_, lesson, [&] {
                    TNote made;
                    Describe(lesson, made);
                    return made;
                });
            else
                Describe(lesson, *n);
        }
        return *n;
    }

    void Describe(int32_t lesson, TNote &n) const
    {
        n.Known = true;
        const TLessonFacts *f = rs_.FindLessonFacts(lesson);
        if (!f || f->ClassIndex < 0)
            return;
        n.Row = rs_.GetGeneIndex(f->ClassIndex, 1, 1);
        int32_t required;
        if (f->MergedGroup > 0 && rs_.GetMergedGroupRequired(f->MergedGroup, type_, required) && required > 0)
            n.Group = f->MergedGroup;
        // Links of cross-class chains, lessons of classes this run leaves
        // alone and locked lessons stay where they are, like fixed cells.
        n.Stays = f->CrossGroup > 0 || !rs_.IsRunClass(f->ClassId) || rs_.IsLessonLocked(lesson);
        TConsecutiveReq req;
        n.Blocks = rs_.TryGetConsecutiveReq(lesson, req) && GetReqBlocks(type_, req) > 0;
        const TSlotSet *slots;
        n.MayBeFixed = rs_.FixedSlots.count(lesson) != 0 || rs_.TryGetPlacedSlots(lesson, type_, slots);
    }

    // Per cell of the week: forbidden to the lesson (school-wide, to its
    // class, or by a rule on the lesson, its teachers, course or place).
    const std::vector<char> &Closed(int32_t lesson)
    {
        if (cache_) {
            auto [it, added] = sharedClosed_.try_emplace(lesson, nullptr);
            if (added)
                it->second = &cache_->Closed(lesson, [&] { return ForbiddenCells(lesson); });
            return *it->second;
        }
        auto [it, added] = closed_.try_emplace(lesson);
        if (added)
            it->second = ForbiddenCells(lesson);
        return it->second;
    }

    std::vector<char> ForbiddenCells(int32_t lesson) const
    {
        std::vector<char> cells(size_t(rs_.DayCount * periods_), 0);
        for (int32_t d = 1; d <= rs_.DayCount; ++d)
            for (int32_t p = 1; p <= periods_; ++p) {
                int32_t ruleId, kind;
                cells[size_t(Offset(d, p))] = rs_.GetForbiddenReason(lesson, d, p, ruleId, kind);
            }
        return cells;
    }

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
    [[gnu::noinline]] const TGroupNote *LookUpGroupNote(int32_t groupId)
    {
        const bool tabled = groupId >= 0 && groupId < kNoteTableSize;
        const TGroupNote *g;
        if (cache_) {
            g = &cache_->Group(type_, groupId, [&] {
                TGroupNote made;
                DescribeGroup(groupId, made);
                return made;
            });
        } else {
            auto [it, added] = groups_.try_emplace(groupId);
            if (added)
                DescribeGroup(groupId, it->second);
            g = &it->second;
        }
        if (tabled) {
            if (size_t(groupId) >= groupTable_.size())
                groupTable_.resize(size_t(groupId) + 1, nullptr);
            groupTable_[size_t(groupId)] = g;
        }
        return g->Group ? g : nullptr;
    }

    void DescribeGroup(int32_t groupId, TGroupNote &g)
    {
        g.Group = rs_.FindMergedGroup(groupId);
        if (!g.Group)
            return;
        g.Blocks = g.Group->GetBlocks(type_) > 0;
        for (int32_t m : g.Group->Members) {
            const TNote n = Note(m);
            g.Members.emplace_back(m, n.Row);
            g.MayBeFixed = g.MayBeFixed || n.MayBeFixed || n.Row < 0 || n.Stays;
        }
    }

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

    [[gnu::noinline]] bool NoteGroupStands(int32_t groupId, const TGroupNote &g, int32_t day, int32_t period)
    {
        const bool stands = GroupStandsAt(g, day, period);
        if (period < first_ || period > last_ || groupId < 0 || groupId >= kNoteTableSize ||
            cellWrites_.empty())
            return stands;
        if (size_t(groupId) >= standsNotes_.size())
            standsNotes_.resize(size_t(groupId) + 1);
        std::vector<TStandsNote> &notes = standsNotes_[size_t(groupId)];
        if (notes.empty())
            notes.resize(cellWrites_.size());
        const size_t offset = size_t(Offset(day, period));
        notes[offset] = TStandsNote{cellWrites_[offset] + 1, stands};
        return stands;
    }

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
    bool StandingAt(const TNote &n, int32_t lesson, int32_t day, int32_t period, TStanding &s)
    {
        if (Pinned(n, lesson, day, period))
            return false;
        s = TStanding{{lesson, 0, 1}, day, period, period, false};
        if (n.Group > 0) {
            const TGroupNote *g = GroupNote(n.Group);
            if (!g)
                return false;
            if (!GroupStandsNoted(n.Group, *g, day, period)) {
                s.Stray = true;
                return true;
            }
            s.Unit = TUnit{0, n.Group, 1};
            if (g->Blocks) {
                while (GroupStandsNoted(n.Group, *g, day, s.From - 1))
                    --s.From;
                while (GroupStandsNoted(n.Group, *g, day, s.To + 1))
                    ++s.To;
            }
            if (g->MayBeFixed)
                for (int32_t p = s.From; p <= s.To; ++p)
                    for (const auto &[m, row] : g->Members)
                        if (Pinned(m, day, p))
                            return false;
            s.Unit.Length = s.To - s.From + 1;
            return true;
        }
        if (n.Blocks) {
            while (s.From > first_ && At(lesson, day, s.From - 1))
                --s.From;
            while (s.To < last_ && At(lesson, day, s.To + 1))
                ++s.To;
            if (n.MayBeFixed)
                for (int32_t p = s.From; p <= s.To; ++p)
                    if (Pinned(lesson, day, p))
                        return false;
            s.Unit.Length = s.To - s.From + 1;
        }
        return true;
    }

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

    void Lift(const TStanding &s)
    {
        auto clear = [&](int32_t lesson, int32_t row) {
            for (int32_t p = s.From; p <= s.To; ++p) {
                const int32_t index = row + Offset(s.Day, p);
                if (ind_.Genes[size_t(index)] == lesson)
                    Write(index, 0);
            }
        };
        if (s.Unit.Group > 0 && !s.Stray) {
            if (const TGroupNote *g = GroupNote(s.Unit.Group))
                for (const auto &[m, row] : g->Members)
                    clear(m, row);
        } else if (const int32_t row = Note(s.Unit.Lesson).Row; row >= 0) {
            clear(s.Unit.Lesson, row);
        }
    }

    // Of the unit whose members are loaded.
    const TLessonRows &RivalsOf(const TUnit &u)
    {
        if (cache_) {
            auto [it, added] = sharedRivals_.try_emplace(u.Key(), nullptr);
            if (added)
                it->second = &cache_->Rivals(type_, u.Key(), [&] {
                    TLessonRows made;
                    FindRivals(made);
                    return made;
                });
            return *it->second;
        }
        auto [it, added] = rivals_.try_emplace(u.Key());
        if (added)
            FindRivals(it->second);
        return it->second;
    }

    void FindRivals(TLessonRows &out)
    {
        // Teachers of one unit share most of their lessons: each lesson is
        // taken once (marked when its id fits the table).
        std::vector<int32_t> &all = lessonScratch_;
        all.clear();
        const uint32_t seen = NextStamp(seenMark_, seenStamp_);
        bool marked = true;
        for (const auto &[m, row] : members_) {
            const TLessonFacts *f = rs_.FindLessonFacts(m);
            if (!f || !f->Teachers)
                continue;
            for (int32_t t : *f->Teachers) {
                const TIntSet *lessons;
                if (!rs_.TryGetTeacherLessons(t, lessons))
                    continue;
                for (int32_t l : *lessons) {
                    if (l < 0 || l >= kNoteTableSize) {
                        marked = false;
                    } else {
                        if (size_t(l) >= seenMark_.size())
                            seenMark_.resize(size_t(l) + 1, 0);
                        if (seenMark_[size_t(l)] == seen)
                            continue;
                        seenMark_[size_t(l)] = seen;
                    }
                    all.push_back(l);
                }
            }
        }
        std::sort(all.begin(), all.end());
        if (!marked)
            all.erase(std::unique(all.begin(), all.end()), all.end());
        for (int32_t l : all)
            if (const int32_t r = Note(l).Row; r >= 0 && !IsMember(l))
                out.emplace_back(l, r);
    }

    void LoadMembers(const TUnit &u)
    {
        members_.clear();
        places_.clear();
        if (u.Group > 0) {
            if (const TGroupNote *g = GroupNote(u.Group))
                members_ = g->Members;
        } else if (const int32_t row = Note(u.Lesson).Row; row >= 0) {
            members_.emplace_back(u.Lesson, row);
        }
        membersClosed_.clear();
        teachers_.clear();
        teachersKnown_ = true;
        NextStamp(memberMark_, memberStamp_);
        membersMarked_ = true;
        for (const auto &[m, row] : members_) {
            if (m < 0 || m >= kNoteTableSize) {
                membersMarked_ = false;
            } else {
                if (size_t(m) >= memberMark_.size())
                    memberMark_.resize(size_t(m) + 1, 0);
                memberMark_[size_t(m)] = memberStamp_;
            }
            membersClosed_.push_back(&Closed(m));
            const TLessonFacts *f = rs_.FindLessonFacts(m);
            if (f && f->Teachers)
                for (int32_t t : *f->Teachers) {
                    if (ind_.TeacherLoad.IndexOf(t) < 0)
                        teachersKnown_ = false;
                    else if (std::find(teachers_.begin(), teachers_.end(), t) == teachers_.end())
                        teachers_.push_back(t);
                }
            int32_t capacity = 0;
            if (f && f->PlaceId > 0 && (!rs_.TryGetPlaceCapacity(f->PlaceId, capacity) || capacity <= 1))
                places_.push_back(f->PlaceId);
        }
    }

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
    bool Covered(int32_t lesson, int32_t group, int32_t day, int32_t period) const
    {
        for (const TStanding &b : blockers_) {
            if (b.Day != day || period < b.From || period > b.To)
                continue;
            if (b.Unit.Group > 0 && !b.Stray) {
                if (group == b.Unit.Group)
                    return true;
            } else if (b.Unit.Lesson == lesson) {
                return true;
            }
        }
        return false;
    }

    static bool Marked(const std::vector<uint32_t> &marks, int32_t id, uint32_t stamp)
    {
        return id >= 0 && size_t(id) < marks.size() && marks[size_t(id)] == stamp;
    }

    // Notes the unit of a blocker taken, so lessons of other units skip the
    // walk of the list.
    void MarkListed(const TUnit &u)
    {
        const bool group = u.Group > 0;
        const int32_t id = group ? u.Group : u.Lesson;
        if (id < 0 || id >= kNoteTableSize) {
            listedExact_ = false;
            return;
        }
        std::vector<uint32_t> &marks = group ? listedGroups_ : listedLessons_;
        if (size_t(id) >= marks.size())
            marks.resize(size_t(id) + 1, 0);
        marks[size_t(id)] = listedStamp_;
    }

    void ClearListed()
    {
        if (++listedStamp_ == 0) {
            std::fill(listedLessons_.begin(), listedLessons_.end(), 0);
            std::fill(listedGroups_.begin(), listedGroups_.end(), 0);
            listedStamp_ = 1;
        }
        listedExact_ = true;
    }

    bool AddBlocker(int32_t lesson, int32_t day, int32_t period)
    {
        const TNote n = Note(lesson);
        // Only a blocker of the lesson or of its group can cover it or be
        // the same standing.
        const bool listed = !listedExact_ || Marked(listedLessons_, lesson, listedStamp_) ||
                            (n.Group > 0 && Marked(listedGroups_, n.Group, listedStamp_));
        // Within one cell every blocker stands there, so a listed unit covers it.
        if (listed && oneCell_ && listedExact_)
            return true;
        return AddStanding(n, lesson, day, period, listed);
    }

    // The rest of AddBlocker, apart: most lessons of a cell are covered by a
    // unit already listed, and that answer should not pay for this part.
    [[gnu::noinline]] bool AddStanding(const TNote &n, int32_t lesson, int32_t day, int32_t period,
                                       bool listed)
    {
        if (listed && Covered(lesson, n.Group, day, period))
            return true;
        TStanding s;
        if (!StandingAt(n, lesson, day, period, s))
            return false;
        if (listed)
            for (const TStanding &b : blockers_)
                if (b.Same(s))
                    return true;
        blockers_.push_back(s);
        MarkListed(s.Unit);
        blockCost_ += CostOf(s);
        return true;
    }

    // The units in the way of the unit at the start and what their leaving
    // costs; false when the unit cannot stand there whatever leaves, or when
    // the cost goes beyond `bound`.
    // `ranking` only asks whether and at what cost: the blockers may then be
    // found in any order, so a cell's rivals may come from the slot's
    // lessons when those are fewer. The unit then placed takes its blockers
    // in the one order below: each cell's rivals in the order of the list.
    bool CollectBlockers(const TUnit &u, const std::vector<std::pair<int32_t, int32_t>> &rivals, int32_t day,
                         int32_t start, int32_t bound, bool ranking = false)
    {
        blockers_.clear();
        ClearListed();
        oneCell_ = u.Length == 1;
        blockCost_ = 0;
        // Lessons of other units in a one-class place the unit also uses.
        auto addPlaceSharers = [&](const TIntSet &here, int32_t period) {
            for (int32_t other : here)
                if (other > 0 && !IsMember(other) && SharesPlace(other) &&
                    (!AddBlocker(other, day, period) || blockCost_ > bound))
                    return false;
            return true;
        };
        const int32_t end = start + u.Length - 1;
        if (u.Length > 1 && !rs_.LastAmFirstPmConsecutive &&
            rs_.GetFinePeriodType(start) != rs_.GetFinePeriodType(end))
            return false;
        for (int32_t p = start; p <= end; ++p) {
            const int32_t offset = Offset(day, p);
            for (size_t i = 0; i < members_.size(); ++i) {
                if ((*membersClosed_[i])[size_t(offset)])
                    return false;
                const int32_t g = ind_.Genes[size_t(members_[i].second + offset)];
                if (g < 0 || (g > 0 && (IsMember(g) || !AddBlocker(g, day, p))) || blockCost_ > bound)
                    return false;
            }
            const TIntSet &here = ind_.SlotLessons[size_t(day)][size_t(p)];
            const bool placesUsed = PlacesUsedAt(day, p);
            if (rivalsMarked_ && (!ranking || !placesUsed)) {
                for (int32_t e = rivalHead_[size_t(offset)]; e >= 0; e = rivalNext_[size_t(e)])
                    if (!AddBlocker(rivalAt_[size_t(e)], day, p) || blockCost_ > bound)
                        return false;
                if (placesUsed && !addPlaceSharers(here, p))
                    return false;
                continue;
            }
            if (ranking && !placesUsed && TeachersFreeAt(day, p))
                continue;
            if (ranking && rivalsMarked_ && (placesUsed || size_t(here.Count()) < rivals.size())) {
                for (int32_t other : here) {
                    if (other <= 0)
                        continue;
                    const bool rival = size_t(other) < rivalMark_.size() &&
                                       rivalMark_[size_t(other)] == rivalStamp_ &&
                                       ind_.Genes[size_t(Note(other).Row + offset)] == other;
                    if (!rival && (!placesUsed || IsMember(other) || !SharesPlace(other)))
                        continue;
                    if (!AddBlocker(other, day, p) || blockCost_ > bound)
                        return false;
                }
                continue;
            }
            for (const auto &[rival, row] : rivals)
                if (ind_.Genes[size_t(row + offset)] == rival &&
                    (!AddBlocker(rival, day, p) || blockCost_ > bound))
                    return false;
            if (placesUsed && !addPlaceSharers(here, p))
                return false;
        }
        return true;
    }

    // A merged group's run goes whole to a day where its members stand
    // nowhere yet, as the builder's group pass lays runs out (the members'
    // daily maximum does not bound it there); anything else keeps within
    // each lesson's daily maximum.
    bool DayFull(int32_t lesson, const TUnit &u, int32_t day) const
    {
        if (u.Group > 0 && u.Length > 1 && ind_.CountLessonDaySlots(lesson, day) == 0)
            return false;
        return ind_.ExceedsLessonDailyMax(lesson, day, u.Length);
    }

    // The placement check of one member of a merged group at a cell the
    // group check has passed.
    bool MemberFits(int32_t lesson, int32_t day, int32_t period)
    {
        return !rs_.IsFixedAt(lesson, day, period) && !ind_.IsPlaceFull(lesson, day, period) &&
               !ind_.ExceedsPlannedHours(lesson, period) && !ind_.BreaksLimitsAt(lesson, day, period);
    }

    // Puts the unit at the start after its blockers leave; every cell
    // through the builder's check. Undone when a check refuses.
    bool PlaceAt(const TUnit &u, int32_t day, int32_t start)
    {
        const size_t mark = journal_.size();
        const size_t opened = open_.size();
        const int32_t before = score_;
        for (const TStanding &b : blockers_) {
            Lift(b);
            score_ += Size(b);
            if (!b.Stray)
                open_.push_back(b.Unit);
        }
        // A group's run is judged against the day as a whole, before any
        // of its cells is written.
        const bool wholeRun = u.Group > 0 && u.Length > 1;
        bool ok = true;
        for (size_t i = 0; ok && wholeRun && i < members_.size(); ++i)
            ok = !DayFull(members_[i].first, u, day);
        for (int32_t p = start; ok && p < start + u.Length; ++p) {
            // A merged group passes the builder's group check once for all
            // its members (cells, exclusions, forbidden cells), then each
            // member the checks of its own hours, limits and place.
            if (u.Group > 0)
                ok = ind_.CanPlaceGroupAt(u.Group, day, p);
            for (size_t i = 0; ok && i < members_.size(); ++i) {
                const auto &[m, row] = members_[i];
                const int32_t index = row + Offset(day, p);
                ok = ind_.Genes[size_t(index)] == 0 && (wholeRun || !ind_.ExceedsLessonDailyMax(m, day, 1)) &&
                     (u.Group > 0 ? MemberFits(m, day, p) : ind_.CanPlace(m, day, p, true, true));
                if (ok)
                    Write(index, m);
            }
        }
        if (!ok) {
            Rollback(mark);
            open_.resize(opened);
            score_ = before;
            return false;
        }
        score_ -= u.Length * int32_t(members_.size());
        TUnitState &st = State(u.Key());
        st.PlacedAt = step_;
        st.Placed = true;
        return true;
    }

    static uint32_t NextStamp(std::vector<uint32_t> &marks, uint32_t &stamp)
    {
        if (++stamp == 0) {
            std::fill(marks.begin(), marks.end(), 0);
            stamp = 1;
        }
        return stamp;
    }

    void MarkRivals(const std::vector<std::pair<int32_t, int32_t>> &rivals)
    {
        rivalsMarked_ = false;
        if (!rivals.empty() && (rivals.front().first < 0 || rivals.back().first >= kNoteTableSize))
            return;
        NextStamp(rivalMark_, rivalStamp_);
        if (!rivals.empty() && size_t(rivals.back().first) >= rivalMark_.size())
            rivalMark_.resize(size_t(rivals.back().first) + 1, 0);
        for (const auto &[rival, row] : rivals)
            rivalMark_[size_t(rival)] = rivalStamp_;
        rivalsMarked_ = true;
        // Each rival's own slots (kept by the set-gene core in step with the
        // slots' lessons), so a slot's rivals are found without walking the
        // slot's lessons or the whole list.
        rivalHead_.assign(size_t(rs_.DayCount * periods_), -1);
        rivalTail_.resize(rivalHead_.size());
        rivalNext_.clear();
        rivalAt_.clear();
        // Read once: the writes below could alias them for the compiler.
        const int32_t days = rs_.DayCount, first = first_, last = last_;
        const int32_t *genes = ind_.Genes.data();
        for (const auto &[rival, row] : rivals) {
            const TSlotSet *slots = ind_.LessonSlots.Find(rival);
            if (!slots)
                continue;
            for (const TTimeSlot &slot : *slots) {
                if (slot.Day < 1 || slot.Day > days || slot.Period < first || slot.Period > last)
                    continue;
                const int32_t offset = Offset(slot.Day, slot.Period);
                if (genes[size_t(row + offset)] != rival)
                    continue;
                const int32_t e = int32_t(rivalAt_.size());
                rivalAt_.push_back(rival);
                rivalNext_.push_back(-1);
                if (rivalHead_[size_t(offset)] < 0)
                    rivalHead_[size_t(offset)] = e;
                else
                    rivalNext_[size_t(rivalTail_[size_t(offset)])] = e;
                rivalTail_[size_t(offset)] = e;
            }
        }
    }

    bool Place(const TUnit &u)
    {
        LoadMembers(u);
        if (members_.empty())
            return false;
        const std::vector<std::pair<int32_t, int32_t>> &rivals = RivalsOf(u);
        MarkRivals(rivals);
        // The cheapest few slots, found with the cost of the worst of them
        // as a bound on the others.
        std::vector<TSlotCandidate> &best = best_;
        best.clear();
        for (int32_t d = 1; d <= rs_.DayCount; ++d) {
            if (std::any_of(members_.begin(), members_.end(),
                            [&](const auto &m) { return DayFull(m.first, u, d); }))
                continue;
            for (int32_t s = first_; s + u.Length - 1 <= last_; ++s) {
                const int32_t bound = best.size() < kTriesPerUnit ? INT_MAX : best.back().Cost;
                if (!CollectBlockers(u, rivals, d, s, bound, true))
                    continue;
                const TSlotCandidate c{d, s, blockCost_, Random(1 << 20)};
                if (best.size() == kTriesPerUnit && !(c < best.back()))
                    continue;
                best.insert(std::upper_bound(best.begin(), best.end(), c), c);
                if (best.size() > kTriesPerUnit)
                    best.pop_back();
            }
        }
        for (const TSlotCandidate &c : best) {
            // The blockers of the chosen slot, as they stand now (an earlier
            // try that was undone may have changed nothing, or its day's
            // count of the unit's lessons).
            if (CollectBlockers(u, rivals, c.Day, c.Start, INT_MAX) && PlaceAt(u, c.Day, c.Start))
                return true;
        }
        return false;
    }

    // Missing periods of the run's merged groups and lessons. Members of a
    // merged group standing without it leave first: the group's periods
    // need their cells and their hours.
    void CollectOpenUnits()
    {
        for (int32_t groupId : rs_.MergedGroupOrder) {
            int32_t required;
            if (!rs_.GetMergedGroupRequired(groupId, type_, required) || required <= 0)
                continue;
            const TGroupNote *g = GroupNote(groupId);
            if (!g || g->Members.empty() || !Schedulable(*g))
                continue;
            for (const auto &[m, row] : g->Members) {
                const TSlotSet *own = ind_.TryGetLessonTypeSlots(m, type_);
                if (!own)
                    continue;
                const std::vector<TTimeSlot> slots(own->begin(), own->end());
                for (const TTimeSlot &s : slots)
                    if (!GroupStandsAt(*g, s.Day, s.Period) && !Pinned(m, s.Day, s.Period)) {
                        Write(row + Offset(s.Day, s.Period), 0);
                        ++score_;
                    }
            }
            for (int32_t k = ind_.GetMinUnplacedCount(groupId, type_); k > 0; --k)
                open_.push_back(TUnit{0, groupId, 1});
        }
        for (int32_t ci = 0; ci < rs_.GetClassCount(); ++ci) {
            int32_t classId = 0;
            TClassInfo *info = nullptr;
            if (!rs_.GetClassIdByIndex(ci, classId) || !rs_.IsRunClass(classId) ||
                !rs_.TryGetClassInfo(classId, info))
                continue;
            for (int32_t lesson : info->LessonOrder) {
                const TNote n = Note(lesson);
                if (n.Row < 0 || n.Group || n.Stays || rs_.IsLessonLocked(lesson))
                    continue;
                for (int32_t k = ind_.GetUnplacedCount(lesson, type_); k > 0; --k)
                    open_.push_back(TUnit{lesson, 0, 1});
            }
        }
    }

    bool Schedulable(const TGroupNote &g)
    {
        for (const auto &[m, row] : g.Members) {
            const TLessonFacts *f = rs_.FindLessonFacts(m);
            if (!f || row < 0 || Note(m).Stays || !rs_.IsRunClass(f->ClassId) || rs_.IsLessonLocked(m))
                return false;
        }
        return true;
    }
};

} // namespace

std::shared_ptr<TEjectionCache> NewEjectionCache(const TClassManager &rules)
{
    return std::make_shared<TEjectionCache>(rules);
}

int32_t PlaceByEjection(TIndividual &ind, TPeriodType type, int steps, TEjectionCache *cache)
{
    if (!ind.RuleStore || steps <= 0)
        return 0;
    if (cache && &cache->Rules() != ind.RuleStore)
        cache = nullptr;
    return TEjection(ind, type, cache).Run(steps);
}

} // namespace engine
