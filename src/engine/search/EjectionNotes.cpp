// What the ejection search asks of lessons, merged groups and cells again
// and again, looked up once and noted (in the run's cache when there is one).
#include "engine/search/EjectionSearcher.h"

namespace engine::ejection
{

// Answers repeated questions about lessons, merged groups and cells by working each answer out
// once and keeping it. Lesson and group notes, like the closed cells, come from the rules, so they
// are copied or pointed to from the shared cache when there is one. Whether a group stands in a
// cell depends on the genes, so NoteGroupStands keeps that in the search itself, tied to the
// cell's write count.
TNote TEjection::LookUpNote(int32_t lesson)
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
        // Describe must not look up other notes: that could grow noteTable_ and leave n dangling.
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

void TEjection::Describe(int32_t lesson, TNote &n) const
{
    // Set before the early return, so a lesson without facts or class is also remembered, with Row
    // -1.
    n.Known = true;
    const TLessonFacts *f = rs_.FindLessonFacts(lesson);
    if (!f || f->ClassIndex < 0)
        return;
    // The row starts at day 1, period 1; adding a cell's offset gives the lesson's gene there.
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
    // A hint for the lesson as a whole; which cells are really pinned is still tested one by one.
    n.MayBeFixed = rs_.FixedSlots.count(lesson) != 0 || rs_.TryGetPlacedSlots(lesson, type_, slots);
}

const std::vector<char> &TEjection::Closed(int32_t lesson)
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

// The cache keys these cells by lesson alone, so nothing here may depend on the genes or the
// period type.
std::vector<char> TEjection::ForbiddenCells(int32_t lesson) const
{
    std::vector<char> cells(size_t(rs_.DayCount * periods_), 0);
    for (int32_t d = 1; d <= rs_.DayCount; ++d)
        for (int32_t p = 1; p <= periods_; ++p) {
            int32_t ruleId, kind;
            cells[size_t(Offset(d, p))] = rs_.GetForbiddenReason(lesson, d, p, ruleId, kind);
        }
    return cells;
}

const TGroupNote *TEjection::LookUpGroupNote(int32_t groupId)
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
    // The table points into the cache or groups_, so entries there must not move. A group that
    // does not exist is noted too, and yields null.
    if (tabled) {
        if (size_t(groupId) >= groupTable_.size())
            groupTable_.resize(size_t(groupId) + 1, nullptr);
        groupTable_[size_t(groupId)] = g;
    }
    return g->Group ? g : nullptr;
}

void TEjection::DescribeGroup(int32_t groupId, TGroupNote &g)
{
    g.Group = rs_.FindMergedGroup(groupId);
    if (!g.Group)
        return;
    g.Blocks = g.Group->GetBlocks(type_) > 0;
    for (int32_t m : g.Group->Members) {
        const TNote n = Note(m);
        g.Members.emplace_back(m, n.Row);
        // A member without a row, or one that stays, also makes StandingAt check every member's
        // cells.
        g.MayBeFixed = g.MayBeFixed || n.MayBeFixed || n.Row < 0 || n.Stays;
    }
}

bool TEjection::NoteGroupStands(int32_t groupId, const TGroupNote &g, int32_t day, int32_t period)
{
    const bool stands = GroupStandsAt(g, day, period);
    // StandingAt asks one period beyond a block, and such a period has no cell to note.
    if (period < first_ || period > last_ || groupId < 0 || groupId >= kNoteTableSize || cellWrites_.empty())
        return stands;
    if (size_t(groupId) >= standsNotes_.size())
        standsNotes_.resize(size_t(groupId) + 1);
    std::vector<TStandsNote> &notes = standsNotes_[size_t(groupId)];
    if (notes.empty())
        notes.resize(cellWrites_.size());
    const size_t offset = size_t(Offset(day, period));
    // Storing the count plus one gives 1 for a cell not yet written; a later write changes the
    // count and outdates the note.
    notes[offset] = TStandsNote{cellWrites_[offset] + 1, stands};
    return stands;
}

} // namespace engine::ejection
