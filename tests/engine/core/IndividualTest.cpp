/*
 * Checks that the indexes a timetable updates on a gene write agree with its genes. A long run of
 * random writes is compared with a model rebuilt from the genes alone, except for the fixed
 * placements, which the genes do not show and the test tracks beside them. The other tests pin
 * down single behaviours with small numbers: writes to one cell, the gene layout, clones, a store
 * that grows after the layout, daily teacher loads, reset and chains across classes. They share
 * one small school of two classes, five days and eight periods.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "TestSchool.h"
#include "engine/base/EngineRandom.h"

using namespace engine;

namespace
{

// Every index of a timetable as a fresh rebuild from its genes computes it.
struct Expected {
    TTimeTable SlotLessons;
    std::unordered_map<int32_t, TSlotSet> LessonSlots;
    std::vector<std::vector<TPlaceCountMap>> SlotPlaceCounts;
    std::unordered_map<int32_t, TScheduledSlotMap> LessonTypeSlots;
    std::unordered_map<int32_t, TTypeSlotMap> MergedGroupSlots;
    // teacher -> (day, period) -> lessons there
    std::map<int32_t, std::map<TTimeSlot, int32_t>> TeacherLoad;
};

// The same ids with equal values in a flat index and in a model map.
template <typename Dense, typename Map> bool SameEntries(const Dense &index, const Map &model)
{
    if (index.size() != model.size())
        return false;
    for (const auto &[id, value] : model) {
        auto it = index.find(id);
        if (it == index.end() || !(it->second == value))
            return false;
    }
    return true;
}

bool SameTeacherLoad(const TTeacherLoadTable &table, const Expected &e, const TClassManager &s)
{
    if (table.empty() != e.TeacherLoad.empty())
        return false;
    // Teachers known to the store are asked as well as those with a load, so that a teacher
    // without lessons must answer 0 everywhere and must not be counted as present.
    std::set<int32_t> teachers;
    for (const auto &entry : s.TeacherLessons)
        teachers.insert(entry.first);
    for (const auto &entry : e.TeacherLoad)
        teachers.insert(entry.first);
    for (int32_t teacher : teachers) {
        auto it = e.TeacherLoad.find(teacher);
        if (table.count(teacher) != (it == e.TeacherLoad.end() ? 0u : 1u))
            return false;
        for (int d = 1; d <= s.DayCount; ++d) {
            int32_t busy = 0;
            for (int p = 1; p <= s.PeriodsPerDay; ++p) {
                int32_t n = 0;
                if (it != e.TeacherLoad.end()) {
                    auto cell = it->second.find(TTimeSlot(d, p));
                    n = cell == it->second.end() ? 0 : cell->second;
                }
                // Counts periods and not lessons: two lessons of the teacher in one slot make one
                // busy period.
                busy += n > 0 ? 1 : 0;
                if (table.LessonsAt(teacher, d, p) != n)
                    return false;
            }
            if (table.DayCount(teacher, d) != busy)
                return false;
        }
    }
    return true;
}

// Reads nothing of the timetable but its genes and their decoding, so a mistake in the incremental
// updates cannot slip into the expected values.
Expected Rebuild(const TIndividual &ind, const TClassManager &s)
{
    Expected e;
    const int D = s.DayCount, P = s.PeriodsPerDay;
    // Days and periods count from 1, so both dimensions have one more entry and index 0 stays
    // empty. The tables are compared whole, so the sizes must match too.
    e.SlotLessons.assign(size_t(D) + 1, std::vector<TIntSet>(size_t(P) + 1));
    e.SlotPlaceCounts.assign(size_t(D) + 1, std::vector<TPlaceCountMap>(size_t(P) + 1));
    for (int32_t i = 0; i < int32_t(ind.Genes.size()); ++i) {
        int32_t classId, d, p, v;
        if (!ind.DecodeGeneIndex(i, classId, d, p, v) || v == 0)
            continue;
        const TTimeSlot slot(d, p);
        TPeriodType t;
        s.GetPeriodTypeOfIndex(p, t);
        // A set, so a value standing in several class rows of one slot is held once. The place
        // counts below grow with each row instead.
        e.SlotLessons[size_t(d)][size_t(p)].Add(v);
        e.LessonSlots[v].Add(slot);
        int32_t place;
        if (s.TryGetLessonPlace(v, place))
            e.SlotPlaceCounts[size_t(d)][size_t(p)].Increment(place);
        e.LessonTypeSlots[v].Slots(t)->Add(slot);
        // Markers are negative and have no teachers, so they add no load.
        if (const TIntSet *teachers = v > 0 ? s.FindLessonTeachers(v) : nullptr)
            for (int32_t teacher : *teachers) {
                ++e.TeacherLoad[teacher][slot];
            }
    }
    // Has to follow the pass over the genes: a group stands in a slot when its members are all
    // there, and they may come from different class rows.
    for (const auto &[id, group] : s.MergedGroups)
        for (int d = 1; d <= D; ++d)
            for (int p = 1; p <= P; ++p) {
                TPeriodType t;
                int32_t n;
                s.GetPeriodTypeOfIndex(p, t);
                if (!s.GetMergedGroupRequired(id, t, n))
                    continue;
                bool all = true;
                for (int32_t m : group->Members)
                    all = all && e.SlotLessons[size_t(d)][size_t(p)].Contains(m);
                // The entry is made at the first complete slot, so a group without one has no
                // entry, and the index must have none either.
                if (all)
                    e.MergedGroupSlots[id].Get(t).Add(TTimeSlot(d, p));
            }
    return e;
}

// fixedModel comes from the caller because the genes do not tell which placements were written as
// fixed. The step goes into the messages to find the write that failed.
void ExpectIndicesMatch(const TIndividual &ind, const TClassManager &s,
                        const std::unordered_map<int32_t, TSlotSet> &fixedModel, int step)
{
    Expected e = Rebuild(ind, s);
    ASSERT_TRUE(ind.SlotLessons == e.SlotLessons) << "SlotLessons after write " << step;
    ASSERT_TRUE(SameEntries(ind.LessonSlots, e.LessonSlots)) << "LessonSlots after write " << step;
    ASSERT_TRUE(ind.SlotPlaceCounts == e.SlotPlaceCounts) << "SlotPlaceCounts after write " << step;
    ASSERT_TRUE(SameEntries(ind.LessonTypeSlots, e.LessonTypeSlots))
        << "LessonTypeSlots after write " << step;
    ASSERT_TRUE(SameTeacherLoad(ind.TeacherLoad, e, s)) << "TeacherLoad after write " << step;
    ASSERT_TRUE(SameEntries(ind.MergedGroupSlots, e.MergedGroupSlots))
        << "MergedGroupSlots after write " << step;
    ASSERT_TRUE(SameEntries(ind.FixedPlacements, fixedModel)) << "FixedPlacements after write " << step;
    ASSERT_TRUE(ind.CrossClassGroups.empty()) << "CrossClassGroups after write " << step;
    // the per-day counts the daily caps read, markers included
    for (int32_t v : {-2, -1, 1001, 1002, 1003, 1004, 1005, 1006})
        for (int d = 0; d <= s.DayCount + 1; ++d) {
            int32_t n = 0;
            if (auto it = e.LessonSlots.find(v); it != e.LessonSlots.end())
                for (const TTimeSlot &slot : it->second)
                    n += slot.Day == d ? 1 : 0;
            ASSERT_EQ(ind.CountLessonDaySlots(v, d), n) << "day count of " << v << " after write " << step;
        }
    // the same counts and daily maximum read in one go, as the ejection search does
    for (int32_t v : {1001, 1002, 1003, 1004, 1005, 1006}) {
        int32_t most = 0;
        const uint8_t *perDay = nullptr;
        ASSERT_TRUE(ind.LessonDayCounts(v, most, perDay)) << "day counts of " << v << " after write " << step;
        ASSERT_EQ(most, s.GetLessonDailyMax(v));
        // perDay is indexed by the day number itself, from 1.
        for (int d = 1; d <= s.DayCount; ++d) {
            ASSERT_EQ(perDay[d], ind.CountLessonDaySlots(v, d))
                << "day " << d << " of " << v << " after write " << step;
            for (int32_t extra : {1, 2})
                ASSERT_EQ(most > 0 && most < extra + perDay[d], ind.ExceedsLessonDailyMax(v, d, extra))
                    << "daily maximum of " << v << " on day " << d << " after write " << step;
        }
    }
}

// The merged group 50 joins 1002 and 1005, lessons of different classes, so random writes can
// complete and break it within one slot.
void FillWithGroups(TClassManager &s)
{
    testschool::Fill(s);
    testschool::AddTeacherGroup(s);
    const int32_t merged[2] = {1002, 1005};
    // singles enough that the group's slot count never stops at its requirement
    s.AddMergedGroup(50, 40, 0, 0, 0, 0, 0, 0, 0, 0, merged);
}

} // namespace

TEST(Individual, RandomWritesKeepEveryIndexEqualToARebuild)
{
    TClassManager s;
    FillWithGroups(s);
    TIndividual ind(&s);
    // The seed is fixed and the raw numbers are taken by remainder, without a library
    // distribution, so the sequence of writes is the same on each run and a failing step can be
    // repeated.
    std::mt19937 rng(20261214);
    std::unordered_map<int32_t, TSlotSet> fixedModel;
    const int cells = s.CellsPerClass;
    for (int step = 1; step <= 6000; ++step) {
        const int32_t index = int32_t(rng() % ind.Genes.size());
        int32_t classId, d, p, unused;
        ASSERT_TRUE(ind.DecodeGeneIndex(index, classId, d, p, unused));
        TClassInfo *info = nullptr;
        ASSERT_TRUE(s.TryGetClassInfo(classId, info));
        int32_t value;
        // An empty cell and the two markers come up once in six each, so about half of the writes
        // place a lesson of the class that owns the row.
        switch (rng() % 6) {
        case 0:
            value = 0;
            break;
        case 1:
            value = -1;
            break;
        case 2:
            value = -2;
            break;
        default:
            value = info->LessonOrder[rng() % info->LessonOrder.size()];
        }
        const bool fixed = rng() % 4 == 0;
        // Has to be read before SetGene overwrites it, as the model needs the value that leaves
        // the cell.
        const int32_t old = ind.Genes[size_t(index)];
        const TTimeSlot slot(d, p);
        // Only a write with the fixed flag touches the marks. If 1002 is fixed at a cell and a
        // plain write clears that cell, the mark stays. The old value goes before the new one is
        // added, so writing the same value again as fixed keeps its mark.
        if (old != 0 && fixed) {
            auto it = fixedModel.find(old);
            // Remove tells whether the slot was there. An emptied set is dropped, because
            // SameEntries takes an empty entry for a difference.
            if (it != fixedModel.end() && it->second.Remove(slot) && it->second.IsEmpty())
                fixedModel.erase(it);
        }
        if (value != 0 && fixed)
            fixedModel[value].Add(slot);
        ind.SetGene(index, value, fixed);
        ASSERT_EQ(ind.Genes[size_t(index)], value);
        // The full rebuild costs far more than a write, so it runs 120 times over the 6000 steps.
        // A failure means that one of the last 50 writes went wrong.
        if (step % 50 == 0)
            ExpectIndicesMatch(ind, s, fixedModel, step);
    }
    (void)cells;
}

TEST(Individual, WritesOfOneCell)
{
    TClassManager s;
    FillWithGroups(s);
    TIndividual ind(&s);
    ASSERT_EQ(ind.Genes.size(), size_t(2 * 5 * 8));
    // No class is passed: the timetable finds the row from the lesson, and the next line shows
    // that it is class 1001's.
    ASSERT_TRUE(ind.PlaceLesson(1003, 2, 3, false));
    EXPECT_EQ(ind.GetGene(1001, 2, 3), 1003);
    // 1001 is a place id here, not the class or the lesson of the same number.
    EXPECT_EQ(ind.SlotPlaceCounts[2][3].Get(1001), 1);
    EXPECT_EQ(ind.TeacherLoad.DayCount(1003, 2), 1);
    EXPECT_EQ(ind.TeacherLoad.DailyCap(1003), 1); // 4 hours over 5 days
    // the same value again leaves the indices as they were
    auto before = ind.Clone();
    ind.SetGene(ind.GetGeneIndex(1001, 2, 3), 1003, false);
    EXPECT_TRUE(ind.LessonTypeSlots == before->LessonTypeSlots && ind.TeacherLoad == before->TeacherLoad &&
                ind.SlotPlaceCounts == before->SlotPlaceCounts);
    // 0 over a lesson removes it from every index, leaving no empty container
    ind.SetGeneAt(1001, 2, 3, 0, false);
    EXPECT_TRUE(ind.LessonSlots.empty());
    EXPECT_TRUE(ind.LessonTypeSlots.empty());
    EXPECT_TRUE(ind.TeacherLoad.empty());
    EXPECT_TRUE(ind.SlotPlaceCounts[2][3].IsEmpty());
    // markers go into the slot and value indices only
    ind.SetGeneAt(1002, 1, 1, -2, false);
    EXPECT_TRUE(ind.SlotLessons[1][1].Contains(-2));
    // Markers are filed by period type like lessons, and period 1 belongs to morning reading.
    EXPECT_EQ(ind.LessonTypeSlots.at(-2).Find(ptMorningReading)->Count(), 1);
    EXPECT_TRUE(ind.TeacherLoad.empty());
    // a marker written in two rows of one slot stays while either holds it
    ind.SetGeneAt(1001, 1, 1, -2, false);
    ind.SetGeneAt(1001, 1, 1, 0, false);
    EXPECT_TRUE(ind.SlotLessons[1][1].Contains(-2));
    EXPECT_TRUE(ind.LessonSlots.at(-2).Contains(TTimeSlot(1, 1)));
    // writes outside the array or the week change nothing
    auto snapshot = ind.Genes;
    // SetGene has no result to report a bad index with, so the unchanged genes at the end are the
    // proof. The calls after it return false for day 6 of 5, period 9 of 8 and the unknown id
    // 4242.
    ind.SetGene(-1, 1001, false);
    ind.SetGene(int32_t(ind.Genes.size()), 1001, false);
    EXPECT_FALSE(ind.SetGeneAt(1001, 6, 1, 1001, false));
    EXPECT_FALSE(ind.SetGeneAt(4242, 1, 1, 1001, false));
    EXPECT_FALSE(ind.PlaceLesson(1001, 1, 9, false));
    EXPECT_FALSE(ind.PlaceLesson(4242, 1, 1, false));
    EXPECT_EQ(ind.Genes, snapshot);
}

TEST(Individual, GeneLayoutAndDecoding)
{
    TClassManager s;
    testschool::Fill(s);
    TIndividual ind(&s);
    // Class 1002 is the second row, so the index is (5 + 2) * 8 + 3 = 59.
    EXPECT_EQ(ind.GetGeneIndex(1002, 3, 4), (1 * 5 + 3 - 1) * 8 + 4 - 1);
    // The store's version takes the row number, counted from 0, where the timetable's takes the
    // class id.
    EXPECT_EQ(s.GetGeneIndex(1, 3, 4), ind.GetGeneIndex(1002, 3, 4));
    EXPECT_EQ(ind.GetGeneIndex(1002, 0, 4), -1);
    int32_t c, d, p, v;
    ASSERT_TRUE(ind.DecodeGeneIndex(ind.GetGeneIndex(1002, 3, 4), c, d, p, v));
    EXPECT_EQ(c, 1002);
    EXPECT_EQ(d, 3);
    EXPECT_EQ(p, 4);
    // 80 is one past the last index, 2 * 5 * 8 - 1 = 79.
    EXPECT_FALSE(ind.DecodeSlot(80, d, p));
}

TEST(Individual, CloneIsIndependent)
{
    TClassManager s;
    FillWithGroups(s);
    TIndividual ind(&s);
    // With 1005 in the same slot this completes merged group 50, so the clone has an entry to copy
    // in that index as well as a fixed mark.
    ind.PlaceLesson(1002, 1, 3, true);
    ind.PlaceLesson(1005, 1, 3, false);
    ind.SampleId = 7;
    ind.Fitness = 321;
    auto copy = ind.Clone();
    // The serial tells timetables apart, so a clone gets its own, while the sample id and the
    // fitness are carried over.
    EXPECT_NE(copy->Serial, ind.Serial);
    EXPECT_EQ(copy->SampleId, 7);
    EXPECT_EQ(copy->Fitness, 321);
    EXPECT_EQ(copy->Genes, ind.Genes);
    EXPECT_TRUE(copy->MergedGroupSlots == ind.MergedGroupSlots);
    EXPECT_TRUE(copy->FixedPlacements == ind.FixedPlacements);
    EXPECT_TRUE(copy->TeacherLoad == ind.TeacherLoad);
    ASSERT_NE(copy->TryGetMergedGroupSlots(50), nullptr);
    copy->PlaceLesson(1003, 2, 2, true);
    // Clears 1002 with the fixed flag, so in the copy its mark goes and the merged group breaks.
    // The original must keep the lesson, the mark and the group.
    copy->SetGeneAt(1001, 1, 3, 0, true);
    EXPECT_EQ(ind.GetGene(1001, 1, 3), 1002);
    EXPECT_TRUE(ind.IsFixedPlacement(1002, 1, 3));
    EXPECT_FALSE(copy->IsFixedPlacement(1002, 1, 3));
    EXPECT_TRUE(ind.IsMergedGroupAt(1005, 1, 3));
    EXPECT_FALSE(copy->IsMergedGroupAt(1005, 1, 3));
    EXPECT_EQ(ind.TeacherLoad.count(1003), 0u);
    EXPECT_TRUE(ind.SlotLessons[1][3].Contains(1002));
    EXPECT_EQ(ind.CountLessonDaySlots(1003, 2), 0);
    EXPECT_EQ(copy->CountLessonDaySlots(1003, 2), 1);
}

TEST(Individual, StoreThatGrowsAfterTheLayoutKeepsTheIndicesRight)
{
    TClassManager s;
    testschool::Fill(s);
    TIndividual ind(&s);
    // Placed before the store grows, so that the checks below can show that its load, fixed mark
    // and day count survive.
    ASSERT_TRUE(ind.PlaceLesson(1001, 1, 2, true));
    // a second teacher and a lesson the timetable was not laid out for
    const int32_t extraTeacher[1] = {1099};
    s.AddLessonTeachers(1002, extraTeacher);
    s.AddClassHours(1002, "高一", "二班", 1007, 2, 0, 0);
    // 1002 and 1007 stand in the same slot but in the rows of different classes, so neither
    // replaces the other.
    ASSERT_TRUE(ind.PlaceLesson(1002, 1, 3, false));
    ASSERT_TRUE(ind.PlaceLesson(1007, 1, 3, false));
    EXPECT_EQ(ind.TeacherLoad.LessonsAt(1099, 1, 3), 1);
    EXPECT_EQ(ind.TeacherLoad.LessonsAt(1002, 1, 3), 1);
    EXPECT_EQ(ind.TeacherLoad.LessonsAt(1001, 1, 2), 1);
    EXPECT_TRUE(ind.IsFixedPlacement(1001, 1, 2));
    EXPECT_EQ(ind.CountLessonTypeSlots(1007, ptRegular), 1);
    EXPECT_EQ(ind.GetLessonCell(1007, 1, 3), 1007);
    // the day counts carried over to the new layout
    EXPECT_EQ(ind.CountLessonDaySlots(1001, 1), 1);
    EXPECT_EQ(ind.CountLessonDaySlots(1007, 1), 1);
    // Removing 1002 must take the load off the teacher added late as well, while the earlier
    // placement of 1001 keeps its own.
    ind.SetGeneAt(1001, 1, 3, 0, false);
    EXPECT_EQ(ind.GetTeacherDayCount(1099, 1), 0);
    EXPECT_EQ(ind.GetTeacherDayCount(1001, 1), 1);
    EXPECT_FALSE(ind.LessonSlots.count(1002));
}

// The builder asks each lesson's teachers' daily load through the timetable:
// answered from the numbering, it must be the store's answer, also for a
// lesson of two teachers, one without any and after the store has grown.
TEST(Individual, TeacherDailyLoadIsTheStoresAnswer)
{
    TClassManager s;
    testschool::Fill(s);
    const int32_t second[1] = {1002};
    s.AddLessonTeachers(1003, second);
    s.AddClassHours(1002, "高一", "二班", 1007, 2, 0, 0);
    TIndividual ind(&s);
    // 1003 has two teachers, 1007 has none so far and 9999 is no lesson of the store; the two
    // answers must agree for these as well.
    const std::vector<int32_t> lessons = {1001, 1002, 1003, 1004, 1005, 1006, 1007, 9999};
    for (int32_t l : lessons)
        EXPECT_EQ(ind.GetMaxTeacherDailyLoad(l), s.GetMaxTeacherDailyLoad(l)) << l;
    // 1001 teaches 12 periods over 5 days (3 a day), 1002 five (2: one more
    // when they divide evenly)
    EXPECT_EQ(ind.GetMaxTeacherDailyLoad(1001), 3);
    // Of the lesson's teachers, 1002 has a load of 2 and 1003 of 1 (4 periods over 5 days), and
    // the larger one counts.
    EXPECT_EQ(ind.GetMaxTeacherDailyLoad(1003), 2);
    EXPECT_EQ(ind.GetMaxTeacherDailyLoad(1007), 1);
    const int32_t more[2] = {1002, 1007};
    // Gives teacher 1004 two more lessons after the timetable was laid out. An answer kept from
    // the old numbering would now differ from the store's, so the whole list is compared again.
    s.AddTeacherLessons(1004, more);
    for (int32_t l : lessons)
        EXPECT_EQ(ind.GetMaxTeacherDailyLoad(l), s.GetMaxTeacherDailyLoad(l)) << l;
}

TEST(Individual, ResetEmptiesEverything)
{
    TClassManager s;
    FillWithGroups(s);
    TIndividual ind(&s);
    ind.PlaceLesson(1002, 1, 3, true);
    ind.Fitness = 5;
    // Also drops the fixed placement, which a plain write of 0 would leave marked. The timetable
    // keeps its store and can still be asked for cells.
    ind.Reset();
    EXPECT_EQ(ind.Fitness, 0);
    EXPECT_EQ(ind.GetGene(1001, 1, 3), 0);
    EXPECT_TRUE(ind.SlotLessons[1][3].IsEmpty());
    EXPECT_TRUE(ind.LessonSlots.empty() && ind.FixedPlacements.empty() && ind.TeacherLoad.empty());
    // Made without a store it has no genes; Initialize gives it the full 80 and makes it ready for
    // writes.
    TIndividual empty;
    EXPECT_TRUE(empty.Genes.empty());
    empty.Initialize(&s);
    EXPECT_EQ(empty.Genes.size(), size_t(80));
    EXPECT_TRUE(empty.PlaceLesson(1001, 1, 1, false));
}

TEST(Individual, CrossClassChainCountsAndBreaks)
{
    TClassManager s;
    testschool::Fill(s);
    const int32_t chain[2] = {1003, 1006};
    s.AddCrossClassGroup(60, 2, 0, 0, chain);
    TIndividual ind(&s);
    ind.PlaceLesson(1003, 2, 4, false);
    // Half a chain must leave no entry at all, not one with a count of 0.
    EXPECT_TRUE(ind.CrossClassGroups.empty());
    ind.PlaceLesson(1006, 2, 5, false); // completes the chain (2,4)-(2,5)
    const TConsecutiveInfo *info = ind.CrossClassGroups.at(60).Find(ptRegular);
    ASSERT_NE(info, nullptr);
    // Count is the number of chains, while Slots holds the cells of both members, so one chain
    // gives 1 and two slots.
    EXPECT_EQ(info->Count, 1);
    EXPECT_EQ(info->Slots, (TSlotSet{TTimeSlot(2, 4), TTimeSlot(2, 5)}));
    EXPECT_TRUE(ind.IsCrossClassGroupAt(1003, 2, 4));
    ind.PlaceLesson(1003, 3, 6, false);
    ind.PlaceLesson(1006, 3, 7, false);
    EXPECT_EQ(ind.CrossClassGroups.at(60).Find(ptRegular)->Count, 2);
    // removing one member of a complete chain takes the whole chain out
    ind.SetGeneAt(1001, 2, 4, 0, false);
    // Looked up again, as the writes since the first lookup have changed the index.
    info = ind.CrossClassGroups.at(60).Find(ptRegular);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Count, 1);
    EXPECT_EQ(info->Slots, (TSlotSet{TTimeSlot(3, 6), TTimeSlot(3, 7)}));
    // a chain may not run past the end of its period type
    ind.PlaceLesson(1003, 4, 7, false);
    // Period 7 is still regular, as the chain at (3,6)-(3,7) shows, but 8 lies past the end of
    // that type. The two lessons are adjacent and yet the count stays at 1.
    ind.PlaceLesson(1006, 4, 8, false);
    EXPECT_EQ(ind.CrossClassGroups.at(60).Find(ptRegular)->Count, 1);
}
