// TIndividual: lifecycle, gene layout and the set-gene core.
#include "engine/timetable/Individual.h"

#include <algorithm>
#include <atomic>

#include "engine/rules/ClassManager.h"
#include "engine/timetable/IndividualFacts.h"

namespace engine
{

namespace
{
// Shared by all timetables of the process. Being atomic, it hands out distinct serials even when
// several threads construct timetables at once, which each object's own Lock could not ensure.
std::atomic<int32_t> g_serial{0};
} // namespace

// ---- TPlaceCountMap ------------------------------------------------------------

int32_t TPlaceCountMap::Get(int32_t place) const
{
    for (const TPlaceCount &e : items_)
        if (e.Place == place)
            return e.Count;
    // An absent place and a count of 0 mean the same, since Decrement never leaves an entry below
    // 1.
    return 0;
}

// Walks to the first entry not below the place, which keeps the list sorted. With places 2 and 7
// held, Increment(5) stops at i = 1 and inserts {5, 1} between them, while Increment(7) only
// raises a count.
void TPlaceCountMap::Increment(int32_t place)
{
    size_t i = 0;
    while (i < items_.size() && items_.data()[i].Place < place)
        ++i;
    if (i < items_.size() && items_.data()[i].Place == place)
        ++items_.data()[i].Count;
    else
        items_.InsertAt(i, TPlaceCount{place, 1});
}

void TPlaceCountMap::Decrement(int32_t place)
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_.data()[i].Place == place) {
            // The erase shifts the later entries down, so the method returns at once instead of
            // walking on. A place that is not held changes nothing.
            if (--items_.data()[i].Count < 1)
                items_.EraseAt(i);
            return;
        }
}

// An entry-by-entry comparison is enough because both lists are sorted by place: equal counts
// reached through a different order of writes still compare equal.
bool TPlaceCountMap::operator==(const TPlaceCountMap &o) const
{
    return items_.size() == o.items_.size() && std::equal(items_.begin(), items_.end(), o.items_.begin(),
                                                          [](const TPlaceCount &a, const TPlaceCount &b) {
                                                              return a.Place == b.Place && a.Count == b.Count;
                                                          });
}

// ---- lifecycle ---------------------------------------------------------------------

TIndividual::TIndividual()
{
    std::lock_guard<std::mutex> guard(Lock);
    Serial = ++g_serial;
}

// The delegated constructor has released its guard by the time the body runs, so the tables are
// laid out without holding Lock.
TIndividual::TIndividual(TClassManager *ruleStore) : TIndividual()
{
    RuleStore = ruleStore;
    BuildSlotTables();
}

TIndividual::~TIndividual() = default;

// Sizes everything from the store. Without a store all dimensions are 0, and negative day or
// period counts are clamped so that the size products cannot wrap.
void TIndividual::BuildSlotTables()
{
    days_ = RuleStore ? std::max(RuleStore->DayCount, 0) : 0;
    periods_ = RuleStore ? std::max(RuleStore->PeriodsPerDay, 0) : 0;
    classes_ = RuleStore ? RuleStore->GetClassCount() : 0;
    Genes.assign(size_t(classes_) * size_t(days_) * size_t(periods_), 0);
    // The extra row and column let 1-based days and periods index the tables directly.
    SlotLessons.assign(size_t(days_) + 1, std::vector<TIntSet>(size_t(periods_) + 1));
    SlotPlaceCounts.assign(size_t(days_) + 1, std::vector<TPlaceCountMap>(size_t(periods_) + 1));
    // Forced, because TeacherLoad and lessonDays_ also depend on the dimensions, which may have
    // changed under an unchanged numbering.
    BindNumbering(true);
}

void TIndividual::BindNumbering(bool always)
{
    auto numbering = RuleStore ? TRunNumbering::Take(*RuleStore) : TRunNumbering::Empty();
    // Compares the shared pointers, not the contents: the same numbering object means the same
    // layout, so the arrays can stay.
    if (!always && numbering == numbering_)
        return;
    numbering_ = std::move(numbering);
    LessonSlots.Bind(numbering_->Lessons);
    FixedPlacements.Bind(numbering_->Lessons);
    LessonTypeSlots.Bind(numbering_->Lessons);
    MergedGroupSlots.Bind(numbering_->MergedGroups);
    CrossClassGroups.Bind(numbering_->CrossGroups);
    TeacherLoad.Bind(numbering_, days_, periods_);
    // One row of days_ + 1 counters per value. With 5 days, the value at index 2 owns entries 12
    // to 17 and its day 3 is entry 15.
    lessonDays_.assign(size_t(numbering_->Lessons->Size()) * (size_t(days_) + 1), 0);
}

void TIndividual::RecountLessonDays()
{
    lessonDays_.assign(size_t(numbering_->Lessons->Size()) * (size_t(days_) + 1), 0);
    for (const auto &entry : LessonSlots) {
        const int32_t i = numbering_->Lessons->IndexOf(entry.first);
        if (i < 0)
            continue;
        // A day outside the grid would be counted in another value's row, so it is skipped.
        for (const TTimeSlot &s : entry.second)
            if (s.Day >= 1 && s.Day <= days_)
                ++lessonDays_[size_t(i) * (size_t(days_) + 1) + s.Day];
    }
}

// Needs a store. Genes and the slot tables stay as they are, being keyed by position or raw id.
// LessonSlots must be rebound before RecountLessonDays, which reads it through the new numbering.
void TIndividual::Renumber()
{
    numbering_ = TRunNumbering::Take(*RuleStore);
    LessonSlots.Rebind(numbering_->Lessons);
    FixedPlacements.Rebind(numbering_->Lessons);
    LessonTypeSlots.Rebind(numbering_->Lessons);
    MergedGroupSlots.Rebind(numbering_->MergedGroups);
    CrossClassGroups.Rebind(numbering_->CrossGroups);
    RebuildTeacherLoad();
    RecountLessonDays();
}

void TIndividual::RebuildTeacherLoad()
{
    TeacherLoad.Bind(numbering_, days_, periods_);
    const int32_t cells = days_ * periods_;
    // Testing cells here keeps the divisions below from dividing by zero.
    for (size_t i = 0; i < Genes.size() && cells > 0; ++i) {
        const int32_t v = Genes[i];
        if (v <= 0)
            continue;
        const TLessonFacts *f = FactsOf(v);
        if (!f || !f->Teachers)
            continue;
        // With 5 days of 8 periods, gene 53 gives 53 % 40 = 13, so day 13 / 8 + 1 = 2 and period
        // 53 % 8 + 1 = 6.
        const int32_t day = int32_t(i % size_t(cells)) / periods_ + 1;
        const int32_t period = int32_t(i % size_t(periods_)) + 1;
        for (int32_t t : *f->Teachers)
            TeacherLoad.Add(TeacherLoad.IndexOf(t), day, period);
    }
}

// Empties the indices but keeps their layout. Genes are not touched, so the caller must zero them
// as well or the two fall out of step.
void TIndividual::ClearIndices()
{
    for (auto &row : SlotLessons)
        for (auto &cell : row)
            cell.Clear();
    for (auto &row : SlotPlaceCounts)
        for (auto &cell : row)
            cell.Clear();
    LessonSlots.clear();
    FixedPlacements.clear();
    LessonTypeSlots.clear();
    TeacherLoad.clear();
    MergedGroupSlots.clear();
    CrossClassGroups.clear();
    std::fill(lessonDays_.begin(), lessonDays_.end(), uint8_t(0));
}

void TIndividual::Initialize(TClassManager *ruleStore)
{
    RuleStore = ruleStore;
    Reset();
    // Reset locks the same non-recursive mutex, so the guard can only be taken after it returns.
    std::lock_guard<std::mutex> guard(Lock);
    BuildSlotTables();
}

void TIndividual::Reset(TClassManager *ruleStore)
{
    std::lock_guard<std::mutex> guard(Lock);
    if (ruleStore)
        RuleStore = ruleStore;
    const int32_t days = RuleStore ? std::max(RuleStore->DayCount, 0) : 0;
    const int32_t periods = RuleStore ? std::max(RuleStore->PeriodsPerDay, 0) : 0;
    const int32_t classes = RuleStore ? RuleStore->GetClassCount() : 0;
    // A timetable made without a store matches on zero sizes yet has no numbering, so that is
    // tested too.
    if (days != days_ || periods != periods_ || classes != classes_ || !numbering_) {
        BuildSlotTables();
    } else {
        std::fill(Genes.begin(), Genes.end(), 0);
        // The store may have changed since this timetable was laid out.
        BindNumbering(false);
    }
    // On the reuse path the tables still hold the previous timetable's entries.
    ClearIndices();
    Fitness = 0;
}

std::unique_ptr<TIndividual> TIndividual::Clone() const
{
    // every table is copied whole, so none is built for the copy first
    auto copy = std::make_unique<TIndividual>();
    copy->CopyFrom(*this);
    return copy;
}

// Serial and Lock remain the target's own, and neither side is locked here. The numbering is
// shared rather than duplicated, and must travel with the indices laid out over it.
void TIndividual::CopyFrom(const TIndividual &other)
{
    if (&other == this)
        return;
    RuleStore = other.RuleStore;
    Genes = other.Genes;
    SampleId = other.SampleId;
    Fitness = other.Fitness;
    SlotLessons = other.SlotLessons;
    SlotPlaceCounts = other.SlotPlaceCounts;
    LessonSlots = other.LessonSlots;
    FixedPlacements = other.FixedPlacements;
    LessonTypeSlots = other.LessonTypeSlots;
    TeacherLoad = other.TeacherLoad;
    MergedGroupSlots = other.MergedGroupSlots;
    CrossClassGroups = other.CrossClassGroups;
    lessonDays_ = other.lessonDays_;
    numbering_ = other.numbering_;
    days_ = other.days_;
    periods_ = other.periods_;
    classes_ = other.classes_;
}

// ---- gene layout -------------------------------------------------------------------

bool TIndividual::DecodeSlot(int32_t index, int32_t &day, int32_t &period) const
{
    const int32_t cells = days_ * periods_;
    if (index < 0 || size_t(index) >= Genes.size() || cells <= 0)
        return false;
    const int32_t inClass = index % cells;
    day = inClass / periods_ + 1;
    period = index % periods_ + 1;
    return day >= 1 && day <= days_ && period >= 1 && period <= periods_;
}

bool TIndividual::DecodeGeneIndex(int32_t index, int32_t &classId, int32_t &day, int32_t &period,
                                  int32_t &value) const
{
    if (!RuleStore || !DecodeSlot(index, day, period))
        return false;
    // The whole part of the division is the class index: 53 / 40 = 1. Day and period are already
    // written when this lookup fails.
    if (!RuleStore->GetClassIdByIndex(index / (days_ * periods_), classId))
        return false;
    value = Genes[size_t(index)];
    return true;
}

int32_t TIndividual::GetGeneIndex(int32_t classId, int32_t day, int32_t period) const
{
    int32_t classIndex;
    if (!RuleStore || classId < 1 || day < 1 || day > days_ || period < 1 || period > periods_ ||
        !RuleStore->TryGetClassIndex(classId, classIndex))
        return -1;
    // The inverse of DecodeSlot: class index 1, day 2, period 6 with 5 days of 8 periods gives (5
    // + 1) * 8 + 5 = 53.
    return (classIndex * days_ + day - 1) * periods_ + period - 1;
}

// Answers 0 for a position outside the grid, which a caller cannot tell from a free cell.
int32_t TIndividual::GetGene(int32_t classId, int32_t day, int32_t period) const
{
    const int32_t index = GetGeneIndex(classId, day, period);
    if (index < 0 || size_t(index) >= Genes.size())
        return 0;
    return Genes[size_t(index)];
}

bool TIndividual::SetGeneAt(int32_t classId, int32_t day, int32_t period, int32_t value, bool fixed)
{
    const int32_t index = GetGeneIndex(classId, day, period);
    if (index < 0)
        return false;
    SetGene(index, value, fixed);
    return true;
}

// The class comes from the lesson's own facts, so a lesson cannot be written into another class's
// row.
bool TIndividual::PlaceLesson(int32_t lessonId, int32_t day, int32_t period, bool fixed)
{
    if (!RuleStore || day < 1 || day > days_ || period < 1 || period > periods_ || lessonId < 1)
        return false;
    const TLessonFacts *f = FactsOf(lessonId);
    if (!f || f->ClassIndex < 0)
        return false;
    const int32_t index = (f->ClassIndex * days_ + day - 1) * periods_ + period - 1;
    if (index < 0 || size_t(index) >= Genes.size())
        return false;
    SetGene(index, lessonId, fixed);
    return true;
}

} // namespace engine
