// TClassManager: the yes/no form of the mutual-exclusion check. The search
// asks it for nearly every cell it tries, so it walks the slot's occupants
// once, looking up each one's groups by lesson id, instead of searching every
// group of the candidates in the occupant set.
#include <algorithm>
#include <bit>
#include <cstddef>

#include "engine/rules/ClassManager.h"
#include "engine/rules/MutexSets.h"

namespace engine
{

namespace
{

using namespace mutexsets;

// TClassManager::IsValidCell, inline here: both checks below start with it.
bool InTable(const TTimeTable &table, int32_t day, int32_t period)
{
    return day >= 1 && size_t(day) < table.size() && period >= 1 &&
           size_t(period) < table[size_t(day)].size();
}

// Two ascending lists of positions share one.
bool ShareOne(Ids a, Ids b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i] == b[j])
            return true;
        if (a[i] < b[j])
            ++i;
        else
            ++j;
    }
    return false;
}

// The lessons of one slot as a row over the ids of the group rows, kept per
// thread for the last contents seen: the search asks about many lessons
// against a slot that stays as it is.
class TSlotBits
{
public:
    const uint64_t *For(const TGroupMembership &rows, Ids slot)
    {
        if (base_ == rows.Base() && bits_.size() == rows.Words() && ids_.size() == slot.size() &&
            std::equal(slot.data(), slot.data() + slot.size(), ids_.data()))
            return bits_.data();
        return Renew(rows, slot);
    }

private:
    std::vector<int32_t> ids_;
    std::vector<uint64_t> bits_;
    int64_t base_ = 0;

    // Kept out of line: most asks find the row as it was, and the check for
    // that stays short.
    [[gnu::noinline]] const uint64_t *Renew(const TGroupMembership &rows, Ids slot)
    {
        const bool sameRows = base_ == rows.Base() && bits_.size() == rows.Words();
        if (!sameRows || !StepTo(slot)) {
            base_ = rows.Base();
            ids_.assign(slot.begin(), slot.end());
            bits_.assign(rows.Words(), 0);
            for (int32_t v : slot) {
                const uint64_t at = uint64_t(int64_t(v) - base_);
                if (at / 64 < bits_.size())
                    bits_[at / 64] |= uint64_t(1) << (at % 64);
            }
        }
        return bits_.data();
    }

    // The slot as noted with one lesson more, one less or one other in the
    // same place (a write in between, as a search makes): a bit or two flip
    // instead of the whole row being laid again.
    bool StepTo(Ids slot)
    {
        const size_t n = ids_.size(), m = slot.size();
        if (n + 1 < m || m + 1 < n)
            return false;
        const int32_t *was = ids_.data();
        const int32_t *now = slot.data();
        const size_t i = size_t(std::mismatch(was, was + std::min(n, m), now).first - was);
        if (m == n + 1) {
            if (!std::equal(was + i, was + n, now + i + 1))
                return false;
            Flip(now[i]);
            ids_.insert(ids_.begin() + std::ptrdiff_t(i), now[i]);
        } else if (n == m + 1) {
            if (!std::equal(was + i + 1, was + n, now + i))
                return false;
            Flip(was[i]);
            ids_.erase(ids_.begin() + std::ptrdiff_t(i));
        } else {
            if (i >= n || !std::equal(was + i + 1, was + n, now + i + 1))
                return false;
            Flip(was[i]);
            Flip(now[i]);
            ids_[i] = now[i];
        }
        return true;
    }

    void Flip(int32_t v)
    {
        const uint64_t at = uint64_t(int64_t(v) - base_);
        if (at / 64 < bits_.size())
            bits_[at / 64] ^= uint64_t(1) << (at % 64);
    }
};

// The row of the slot's lessons, one entry per cell, so a search trying one
// lesson across many cells finds each cell's row again for the next lesson.
const uint64_t *SlotRow(const TGroupMembership &rows, Ids slot, int32_t day, int32_t period)
{
    thread_local std::vector<TSlotBits> slotBits(256);
    return slotBits[size_t(day * 31 + period) & 255u].For(rows, slot);
}

// A lesson of the group in the slot's row other than `except` and not one of
// `together`.
bool RowsMeet(const TGroupMembership &rows, int32_t group, const uint64_t *b, int32_t except, Ids together)
{
    const uint64_t *a = rows.Row(group);
    const int64_t base = rows.Base();
    for (size_t w = rows.FirstWord(group), end = rows.EndWord(group); w < end; ++w)
        for (uint64_t hit = a[w] & b[w]; hit != 0; hit &= hit - 1) {
            const int32_t v = int32_t(base + int64_t(w * 64 + size_t(std::countr_zero(hit))));
            if (v != except && !Has(together, v))
                return true;
        }
    return false;
}

// Marks over the entries of one store for one check, reused per thread: a new
// check takes a new token instead of clearing the marks.
class TMarks
{
public:
    void Begin(size_t count)
    {
        if (stamps_.size() < count) {
            stamps_.resize(count, 0);
            firsts_.resize(count, 0);
        }
        if (++token_ == 0) {
            std::fill(stamps_.begin(), stamps_.end(), 0u);
            token_ = 1;
        }
    }
    bool IsMarked(int32_t at) const { return stamps_[size_t(at)] == token_; }
    void Mark(int32_t at, int32_t first)
    {
        stamps_[size_t(at)] = token_;
        firsts_[size_t(at)] = first;
    }
    int32_t First(int32_t at) const { return firsts_[size_t(at)]; }

private:
    std::vector<uint32_t> stamps_;
    std::vector<int32_t> firsts_;
    uint32_t token_ = 0;
};

} // namespace

bool TClassManager::HasSlotMutex(const TTimeTable &table, Ids c, int32_t day, int32_t period,
                                 Ids together) const
{
    if (!InTable(table, day, period))
        return false;
    const Ids o = table[size_t(day)][size_t(period)].Items();

    if (c.size() == 1) {
        // A group of the candidate with another lesson of the slot in it.
        // Checking the groups against the slot again, as several candidates
        // need, can find nothing more for one.
        const int32_t l = c[0];
        const Ids mine = l > 0 ? lessonMutexGroupIndex_.Of(l) : Ids();
        if (!mine.empty() && mutexGroupBits_.IsActive() && mutexGroupBits_.Words() <= o.size()) {
            const uint64_t *here = SlotRow(mutexGroupBits_, o, day, period);
            for (int32_t gi : mine)
                if (RowsMeet(mutexGroupBits_, gi, here, l, together))
                    return true;
        } else if (mine.size() == 1 && mutexGroupBits_.IsActive()) {
            // Only the slot's lessons within the group's id range can be in
            // it; the slot is sorted, so skip to that range.
            const Ids members = MutexGroups[size_t(mine[0])]->Lessons.Items();
            const uint64_t *row = mutexGroupBits_.Row(mine[0]);
            const int32_t last = members.back();
            for (auto it = std::lower_bound(o.begin(), o.end(), members.front());
                 it != o.end() && *it <= last; ++it) {
                const int32_t v = *it;
                if (v != l && mutexGroupBits_.RowHas(row, v) && !Has(together, v))
                    return true;
            }
        } else if (!mine.empty() && mutexGroupBits_.IsActive()) {
            for (int32_t v : o)
                if (v != l)
                    for (int32_t gi : mine)
                        if (mutexGroupBits_.Contains(gi, v) && !Has(together, v))
                            return true;
        } else if (!mine.empty()) {
            for (int32_t v : o)
                if (v != l && ShareOne(mine, lessonMutexGroupIndex_.Of(v)) && !Has(together, v))
                    return true;
        }
    } else if (!c.empty() && !MutexGroups.empty()) {
        // Each group naming a candidate, with its first (smallest) candidate.
        // Without `together`, a group naming two candidates is a conflict.
        thread_local TMarks marks;
        thread_local std::vector<int32_t> named;
        marks.Begin(MutexGroups.size());
        named.clear();
        for (int32_t v : c)
            for (int32_t gi : lessonMutexGroupIndex_.Of(v)) {
                if (!marks.IsMarked(gi)) {
                    marks.Mark(gi, v);
                    named.push_back(gi);
                } else if (together.empty()) {
                    return true;
                }
            }
        // Then a group with a lesson of the slot other than its candidate.
        // When the candidates are the occupants themselves, the pairs above
        // have answered this. The slot's row costs about a walk of the slot
        // and is kept while the slot stays as it is (checks of one slot come
        // in runs); each group then costs a few words of it, so a handful of
        // groups meet the row sooner than the slot's lessons meet theirs.
        const bool candidatesAreSlot = c.data() == o.data() && c.size() == o.size() && together.empty();
        if (!named.empty() && !candidatesAreSlot && mutexGroupBits_.IsActive() &&
            mutexGroupBits_.Words() <= o.size() &&
            named.size() * std::min(mutexGroupBits_.Words(), size_t(4)) <= o.size()) {
            const uint64_t *here = SlotRow(mutexGroupBits_, o, day, period);
            for (int32_t gi : named)
                if (RowsMeet(mutexGroupBits_, gi, here, marks.First(gi), together))
                    return true;
        } else if (!named.empty() && !candidatesAreSlot) {
            for (int32_t v : o)
                for (int32_t gi : lessonMutexGroupIndex_.Of(v))
                    if (marks.IsMarked(gi) && marks.First(gi) != v && !Has(together, v))
                        return true;
        }
    }
    return HasSlotExclusion(table, c, day, period, together);
}

TClassManager::TSlotCulprit TClassManager::FindSlotCulprit(const TTimeTable &table, int32_t lessonId,
                                                           int32_t day, int32_t period) const
{
    // The check's two parts: a group the lesson shares with an occupant, and
    // the exclusions. An occupant left out of the check can only clear the
    // first part's hit when it is the only hit, and leaving more out never
    // adds a conflict, so the answer for all occupants takes a check or two.
    using TKind = TSlotCulprit::TKind;
    if (LogEnabled())
        return {TKind::Unknown, 0};
    if (!InTable(table, day, period))
        return {TKind::None, 0};
    const Ids o = table[size_t(day)][size_t(period)].Items();
    const Ids mine = lessonId > 0 ? lessonMutexGroupIndex_.Of(lessonId) : Ids();
    int32_t hit = 0;
    bool hitFound = false;
    auto note = [&](int32_t v) {
        if (hitFound && v != hit)
            return false;
        hit = v;
        hitFound = true;
        return true;
    };
    if (!mine.empty() && mutexGroupBits_.IsActive() && mutexGroupBits_.Words() <= o.size()) {
        const uint64_t *here = SlotRow(mutexGroupBits_, o, day, period);
        const int64_t base = mutexGroupBits_.Base();
        for (int32_t gi : mine) {
            const uint64_t *a = mutexGroupBits_.Row(gi);
            for (size_t w = mutexGroupBits_.FirstWord(gi), end = mutexGroupBits_.EndWord(gi); w < end; ++w)
                for (uint64_t bits = a[w] & here[w]; bits != 0; bits &= bits - 1) {
                    const int32_t v = int32_t(base + int64_t(w * 64 + size_t(std::countr_zero(bits))));
                    if (v != lessonId && !note(v))
                        return {TKind::Blocked, 0};
                }
        }
    } else if (!mine.empty()) {
        for (int32_t v : o) {
            if (v == lessonId)
                continue;
            bool shares = false;
            if (mutexGroupBits_.IsActive()) {
                for (int32_t gi : mine)
                    if (mutexGroupBits_.Contains(gi, v)) {
                        shares = true;
                        break;
                    }
            } else {
                shares = ShareOne(mine, lessonMutexGroupIndex_.Of(v));
            }
            if (shares && !note(v))
                return {TKind::Blocked, 0};
        }
    }
    const int32_t one[1] = {lessonId};
    if (hitFound) {
        const int32_t beside[1] = {hit};
        if (HasSlotExclusion(table, Ids(one, 1), day, period, Ids(beside, 1)))
            return {TKind::Blocked, 0};
        return {TKind::One, hit};
    }
    if (!HasSlotExclusion(table, Ids(one, 1), day, period, {}))
        return {TKind::None, 0};
    if (HasSlotExclusion(table, Ids(one, 1), day, period, o))
        return {TKind::Blocked, 0};
    return {TKind::Unknown, 0};
}

bool TClassManager::HasSlotExclusion(const TTimeTable &table, Ids c, int32_t day, int32_t period,
                                     Ids together) const
{
    const Ids o = table[size_t(day)][size_t(period)].Items();
    const TTimeSlot s(day, period);
    int32_t x = 0, y = 0;

    // Exclusions listed for the slot.
    if (SlotExclusions.InRange(day, period)) {
        for (const TUnifiedExclusion *e : SlotExclusions.At(day, period)) {
            switch (e->Form) {
            case 1:
                if (!o.empty() && Meets(e->Lessons.Items(), c, x) &&
                    Partner(e->Lessons.Items(), o, x, y, together))
                    return true;
                break;
            case 2:
                if (!o.empty() && e->LessonGroups.size() >= 2) {
                    const Ids a = e->LessonGroups[0].Items(), b = e->LessonGroups[1].Items();
                    if ((Meets(a, c, x) && Meets(b, o, y)) || (Meets(b, c, x) && Meets(a, o, y)))
                        return true;
                }
                break;
            case 3: {
                const TSlotSet *linked = LinkedSlotGroup(*e, s);
                if (linked && Meets(e->Lessons.Items(), c, x) && AnyPlacedInSlots(table, e->Lessons, linked))
                    return true;
                break;
            }
            default:
                break;
            }
        }
    }

    // Exclusions that apply everywhere, each looked at once.
    if (lessonExclusionIndex_.IsEmpty())
        return false;
    thread_local TMarks seen;
    seen.Begin(Exclusions.size());
    for (int32_t v : c)
        for (int32_t ei : lessonExclusionIndex_.Of(v)) {
            if (seen.IsMarked(ei))
                continue;
            seen.Mark(ei, v);
            const TUnifiedExclusion *e = Exclusions[size_t(ei)].get();
            switch (e->Form) {
            case 0:
                if (!o.empty() && Meets(e->Lessons.Items(), c, x) &&
                    Partner(e->Lessons.Items(), o, x, y, together))
                    return true;
                break;
            case 1:
                if (!o.empty() && e->Slots.Contains(s) && Meets(e->Lessons.Items(), c, x) &&
                    Partner(e->Lessons.Items(), o, x, y, together))
                    return true;
                break;
            case 3: {
                const TSlotSet *linked = LinkedSlotGroup(*e, s);
                if (linked && Meets(e->Lessons.Items(), c, x) && AnyPlacedInSlots(table, e->Lessons, linked))
                    return true;
                break;
            }
            case 4:
                if (e->Days.Contains(day) && Meets(e->Lessons.Items(), c, x) &&
                    PartnerElsewhereInDay(table, e->Lessons.Items(), x, day, period, y))
                    return true;
                break;
            case 5:
                if (WeekGroupBreak(*e, table, c, o, day, period, together))
                    return true;
                break;
            default:
                break;
            }
        }
    return false;
}

} // namespace engine
