// What stands in the way of a unit at a slot, and what its leaving costs.
#include "engine/search/EjectionSearcher.h"

#include <algorithm>

namespace engine::ejection
{

// Works out which lessons and merged groups must leave before a unit can stand on a run of
// periods, and adds up what moving them costs. LoadMembers reads the unit into shared member
// state, RivalsOf lists the lessons that share a teacher with it, and MarkRivals sorts those by
// cell. CollectBlockers then walks the wanted cells and passes each lesson in the way through
// AddBlocker and AddStanding to StandingAt, which widens it to the block or group that leaves as
// one. LoadMembers has to come first, and the rivals marked must belong to the same unit, because
// this state holds one unit at a time.
bool TEjection::StandingAt(const TNote &n, int32_t lesson, int32_t day, int32_t period, TStanding &s)
{
    if (Pinned(n, lesson, day, period))
        return false;
    s = TStanding{{lesson, 0, 1}, day, period, period, false};
    if (n.Group > 0) {
        const TGroupNote *g = GroupNote(n.Group);
        if (!g)
            return false;
        // The group does not stand here as a whole, so this lesson leaves alone as a stray of one
        // period, whatever blocks the group keeps.
        if (!GroupStandsNoted(n.Group, *g, day, period)) {
            s.Stray = true;
            return true;
        }
        s.Unit = TUnit{0, n.Group, 1};
        if (g->Blocks) {
            // The walk asks one period past each end, so it relies on GroupStandsNoted answering
            // false outside the type's periods.
            while (GroupStandsNoted(n.Group, *g, day, s.From - 1))
                --s.From;
            while (GroupStandsNoted(n.Group, *g, day, s.To + 1))
                ++s.To;
        }
        // One pinned member anywhere in the span holds the whole group in place. MayBeFixed spares
        // most of this work when no member can be pinned.
        if (g->MayBeFixed)
            for (int32_t p = s.From; p <= s.To; ++p)
                for (const auto &[m, row] : g->Members)
                    if (Pinned(m, day, p))
                        return false;
        s.Unit.Length = s.To - s.From + 1;
        return true;
    }
    if (n.Blocks) {
        // Asked at period 3 of a lesson standing in periods 2 to 4, this gives From 2, To 4 and
        // Length 3. Without blocks to keep, just the asked period leaves.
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

// LoadMembers must have run for this same unit: FindRivals reads members_, and its result is
// stored under the unit's key. The local map of pointers saves taking the shared cache's lock on
// later calls.
const TLessonRows &TEjection::RivalsOf(const TUnit &u)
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

// The result ascends by lesson id. MarkRivals needs that for its range test on the first and last
// entry, and ReplayChange for inserting in order.
void TEjection::FindRivals(TLessonRows &out)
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
    // Ids outside the table could not be marked and may be listed twice; the sort has put such
    // copies side by side.
    if (!marked)
        all.erase(std::unique(all.begin(), all.end()), all.end());
    for (int32_t l : all)
        if (const int32_t r = Note(l).Row; r >= 0 && !IsMember(l))
            out.emplace_back(l, r);
}

// A group without a note, or a lesson without a row, leaves members_ empty. Entry i of
// membersClosed_ belongs to entry i of members_, so the two must be filled in step.
void TEjection::LoadMembers(const TUnit &u)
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
    // A fresh stamp makes the previous unit's marks stale without wiping the table.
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
                // A teacher with no index in TeacherLoad is left out of teachers_, and the flag
                // records that the list is incomplete.
                if (ind_.TeacherLoad.IndexOf(t) < 0)
                    teachersKnown_ = false;
                else if (std::find(teachers_.begin(), teachers_.end(), t) == teachers_.end())
                    teachers_.push_back(t);
            }
        int32_t capacity = 0;
        // A place whose capacity is unknown counts as a one-class place; one with capacity 2 or
        // more is not listed.
        if (f && f->PlaceId > 0 && (!rs_.TryGetPlaceCapacity(f->PlaceId, capacity) || capacity <= 1))
            places_.push_back(f->PlaceId);
    }
}

// A group listed for periods 3 to 4 covers each of its lessons at 4 but not at 5. A stray or
// single lesson covers itself alone, not the rest of its group.
bool TEjection::Covered(int32_t lesson, int32_t group, int32_t day, int32_t period) const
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

void TEjection::MarkListed(const TUnit &u)
{
    const bool group = u.Group > 0;
    const int32_t id = group ? u.Group : u.Lesson;
    // An id with no place in the table makes the marks inexact, so AddBlocker then searches
    // blockers_ for every lesson until the next ClearListed.
    if (id < 0 || id >= kNoteTableSize) {
        listedExact_ = false;
        return;
    }
    std::vector<uint32_t> &marks = group ? listedGroups_ : listedLessons_;
    if (size_t(id) >= marks.size())
        marks.resize(size_t(id) + 1, 0);
    marks[size_t(id)] = listedStamp_;
}

void TEjection::ClearListed()
{
    // When the stamp wraps to 0 it would match every untouched entry, so both tables are wiped and
    // counting restarts at 1.
    if (++listedStamp_ == 0) {
        std::fill(listedLessons_.begin(), listedLessons_.end(), 0);
        std::fill(listedGroups_.begin(), listedGroups_.end(), 0);
        listedStamp_ = 1;
    }
    listedExact_ = true;
}

// False means the lesson cannot leave, which rules out the slot; true means it is listed, now or
// from before.
bool TEjection::AddBlocker(int32_t lesson, int32_t day, int32_t period)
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

bool TEjection::AddStanding(const TNote &n, int32_t lesson, int32_t day, int32_t period, bool listed)
{
    if (listed && Covered(lesson, n.Group, day, period))
        return true;
    TStanding s;
    if (!StandingAt(n, lesson, day, period, s))
        return false;
    // Covered tests the asked cell, while Same compares whole standings, so one standing is not
    // charged twice.
    if (listed)
        for (const TStanding &b : blockers_)
            if (b.Same(s))
                return true;
    blockers_.push_back(s);
    MarkListed(s.Unit);
    blockCost_ += CostOf(s);
    return true;
}

// Returns false as soon as the slot is closed, something there cannot leave, or the cost exceeds
// the bound; a cost equal to the bound still passes. After false, blockers_ and blockCost_ hold a
// partial result.
bool TEjection::CollectBlockers(const TUnit &u, const std::vector<std::pair<int32_t, int32_t>> &rivals,
                                int32_t day, int32_t start, int32_t bound, bool ranking)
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
    // Comparing the two ends is enough to catch a unit that would run from morning into afternoon
    // where those periods do not count as consecutive.
    if (u.Length > 1 && !rs_.LastAmFirstPmConsecutive &&
        rs_.GetFinePeriodType(start) != rs_.GetFinePeriodType(end))
        return false;
    for (int32_t p = start; p <= end; ++p) {
        const int32_t offset = Offset(day, p);
        for (size_t i = 0; i < members_.size(); ++i) {
            if ((*membersClosed_[i])[size_t(offset)])
                return false;
            // A negative gene shuts the cell, 0 is empty, and a positive one is the lesson that
            // has to leave. A member of the unit itself standing here refuses the slot.
            const int32_t g = ind_.Genes[size_t(members_[i].second + offset)];
            if (g < 0 || (g > 0 && (IsMember(g) || !AddBlocker(g, day, p))) || blockCost_ > bound)
                return false;
        }
        const TIntSet &here = ind_.SlotLessons[size_t(day)][size_t(p)];
        const bool placesUsed = PlacesUsedAt(day, p);
        // The laid lists give this cell's rivals directly. When ranking with places in use, the
        // slot's lessons have to be walked for place sharers anyway, so the later branch finds
        // both in one pass.
        if (rivalsMarked_ && (!ranking || !placesUsed)) {
            const TRivalCells &rc = *rivalsHere_;
            for (int32_t e = rc.Head[size_t(offset)]; e >= 0; e = rc.Next[size_t(e)])
                if (!AddBlocker(rc.At[size_t(e)], day, p) || blockCost_ > bound)
                    return false;
            if (placesUsed && !addPlaceSharers(here, p))
                return false;
            continue;
        }
        // With all the unit's teachers free and no place in use, neither a rival nor a place
        // sharer can stand here.
        if (ranking && !placesUsed && TeachersFreeAt(day, p))
            continue;
        if (ranking && rivalsMarked_ && (placesUsed || size_t(here.Count()) < rivals.size())) {
            for (int32_t other : here) {
                if (other <= 0)
                    continue;
                // The mark says the lesson is a rival; the gene confirms that its own class row
                // holds it in this cell.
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
        // Fallback without usable lists: it reads one gene per rival, whatever the number of
        // lessons in the slot.
        for (const auto &[rival, row] : rivals)
            if (ind_.Genes[size_t(row + offset)] == rival &&
                (!AddBlocker(rival, day, p) || blockCost_ > bound))
                return false;
        if (placesUsed && !addPlaceSharers(here, p))
            return false;
    }
    return true;
}

// The buffers outlive a single search, so their memory is reused, but searches on one thread share
// them and must not rely on what an earlier one left.
TEjection::TScratch &TEjection::ThreadScratch()
{
    thread_local TScratch scratch;
    return scratch;
}

void TEjection::MarkRivals(const TUnit &u, const std::vector<std::pair<int32_t, int32_t>> &rivals)
{
    rivalsMarked_ = false;
    rivalsHere_ = nullptr;
    // Ascending order lets the two ends vouch for all ids. On this return rivalsMarked_ stays
    // false and CollectBlockers falls back to reading genes.
    if (!rivals.empty() && (rivals.front().first < 0 || rivals.back().first >= kNoteTableSize))
        return;
    NextStamp(rivalMark_, rivalStamp_);
    if (!rivals.empty() && size_t(rivals.back().first) >= rivalMark_.size())
        rivalMark_.resize(size_t(rivals.back().first) + 1, 0);
    std::vector<int32_t> &rows = scratch_->RivalRow;
    // Rows of earlier units are not cleared; a row is read just for lessons carrying the current
    // stamp.
    if (rows.size() < rivalMark_.size())
        rows.resize(rivalMark_.size(), -1);
    for (const auto &[rival, row] : rivals) {
        rivalMark_[size_t(rival)] = rivalStamp_;
        rows[size_t(rival)] = row;
    }
    rivalsMarked_ = true;
    const auto [at, added] = rivalCellsAt_.try_emplace(u.Key(), cellsUsed_);
    if (added) {
        // An entry left by an earlier search is taken over, and clearing Laid forces its old lists
        // to be laid afresh.
        if (cellsUsed_ == scratch_->Cells.size())
            scratch_->Cells.emplace_back();
        scratch_->Cells[cellsUsed_++].Laid = false;
    }
    TRivalCells &rc = scratch_->Cells[at->second];
    rivalsHere_ = &rc;
    const std::vector<TChange> &changes = scratch_->Changes;
    // The writes since the unit's last turn are applied to its lists, unless
    // there are so many that laying them again is cheaper.
    const size_t pending = changes.size() - rc.Seen;
    // With 40 live entries and 30 rivals, up to 134 pending writes are replayed and 135 cause a
    // new layout. The last test drops unlinked entries, which stay in At: at 40 live ones it fires
    // above 144.
    if (!rc.Laid || rc.Head.size() != cellWrites_.size() || pending > rc.Live + rivals.size() + 64 ||
        rc.At.size() > 2 * rc.Live + 64) {
        LayRivalCells(rc, rivals);
    } else {
        // Most writes move lessons that are no rivals of the unit.
        const uint32_t stamp = rivalStamp_;
        const uint32_t *marks = rivalMark_.data();
        const size_t marked = rivalMark_.size();
        auto rival = [&](int32_t lesson) {
            return lesson > 0 && size_t(lesson) < marked && marks[size_t(lesson)] == stamp;
        };
        for (size_t i = rc.Seen; i < changes.size(); ++i) {
            const TChange &c = changes[i];
            const bool oldRival = rival(c.Old), newRival = rival(c.New);
            if (oldRival || newRival)
                ReplayChange(rc, c, oldRival, newRival);
        }
    }
    rc.Seen = changes.size();
}

void TEjection::LayRivalCells(TRivalCells &rc, const TLessonRows &rivals)
{
    // Each rival's own slots (kept by the set-gene core in step with the
    // slots' lessons), so a slot's rivals are found without walking the
    // slot's lessons or the whole list.
    const size_t cells = cellWrites_.size();
    rc.Head.assign(cells, -1);
    rc.Next.clear();
    rc.At.clear();
    // Old tails need no clearing, since a tail is read after Head shows that this pass has already
    // put an entry in the cell.
    rivalTail_.resize(cells);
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
            const int32_t e = int32_t(rc.At.size());
            rc.At.push_back(rival);
            rc.Next.push_back(-1);
            if (rc.Head[size_t(offset)] < 0)
                rc.Head[size_t(offset)] = e;
            else
                rc.Next[size_t(rivalTail_[size_t(offset)])] = e;
            rivalTail_[size_t(offset)] = e;
        }
    }
    rc.Live = rc.At.size();
    rc.Laid = true;
}

// Writes to a row other than the rival's own are ignored. If 7 replaces 9 in the list 5, 9, 12,
// then 9 is unlinked and 7 goes in after 5, giving 5, 7, 12.
void TEjection::ReplayChange(TRivalCells &rc, const TChange &c, bool oldRival, bool newRival)
{
    // Lists of cells outside the type's periods may fill here; no unit
    // reads them.
    const size_t offset = size_t(c.Offset);
    int32_t *head = &rc.Head[offset];
    const std::vector<int32_t> &rows = scratch_->RivalRow;
    if (oldRival && rows[size_t(c.Old)] == c.Row) {
        // Holding the link rather than the entry lets the head and a middle entry be removed the
        // same way.
        for (int32_t *link = head; *link >= 0; link = &rc.Next[size_t(*link)])
            if (rc.At[size_t(*link)] == c.Old) {
                *link = rc.Next[size_t(*link)];
                --rc.Live;
                break;
            }
    }
    if (newRival && rows[size_t(c.New)] == c.Row) {
        // In the order of the rivals, which ascend by lesson id.
        int32_t before = -1, at = *head;
        while (at >= 0 && rc.At[size_t(at)] < c.New) {
            before = at;
            at = rc.Next[size_t(at)];
        }
        const int32_t e = int32_t(rc.At.size());
        rc.At.push_back(c.New);
        rc.Next.push_back(at);
        if (before < 0)
            *head = e;
        else
            rc.Next[size_t(before)] = e;
        ++rc.Live;
    }
}

} // namespace engine::ejection
