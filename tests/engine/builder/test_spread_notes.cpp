// The spreading moves' notes: whether a rule closes a cell to a lesson and
// whether a lesson stays at its cell. A write that moves the lesson, and the
// write taken back, leave no answer noted before it: each is what the store
// and the repair's rule say of the week as it stands.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "BuilderSchool.h"
#include "engine/builder/GeneJournal.h"
#include "engine/builder/RowRelocation.h"
#include "engine/builder/SpreadNotes.h"
#include "engine/timetable/IndividualFacts.h"

using namespace buildertest;

namespace
{

// Two days of three periods: 课1 in the block of two it needs on 星期一,
// closed to 星期二's last period; 课2 in the other cells it has.
struct TWeek {
    TClassManager store;
    std::unique_ptr<TIndividual> ind;

    TWeek()
    {
        RegularWeek(store, 2, 3, 1);
        RegularLesson(store, 1, 1, 101, 2);
        RegularLesson(store, 2, 1, 102, 2);
        store.AddConsecutiveReq(1, 1, 2, 0, 0, 0, 0);
        const int32_t one[1] = {1};
        store.AddForbiddenLessons(2, 3, one, 1, 1006);
        ind = std::make_unique<TIndividual>(&store);
        PlaceRow(*ind, 1, {1, 1, 2});
        PlaceRow(*ind, 2, {2, 0, 0});
    }
};

void ExpectAsTheWeekStands(TSpreadNotes &notes, const rowrepair::TRepairContext &c)
{
    for (int32_t lesson : {1, 2})
        for (int32_t d = 1; d <= 2; ++d)
            for (int32_t p = 1; p <= 3; ++p) {
                int32_t ruleId = 0, kind = 0;
                EXPECT_EQ(notes.Closed(lesson, d, p), c.Rs.GetForbiddenReason(lesson, d, p, ruleId, kind))
                    << lesson << " at " << d << "/" << p;
                EXPECT_EQ(notes.Pinned(lesson, d, p), rowrepair::IsPinned(c, lesson, d, p, ptRegular))
                    << lesson << " at " << d << "/" << p;
            }
}

} // namespace

TEST(SpreadNotes, AnswerAsTheWeekStandsAfterAWriteAndItsTakingBack)
{
    struct TWrite {
        int32_t Day, Period, Value;
    };
    // 课1's block lifted; a block of it added on 星期二, where it may stand
    // whole (the rule closing a cell keeps no write out); its block broken
    const std::vector<std::vector<TWrite>> moves = {
        {{1, 1, 0}, {1, 2, 0}},
        {{2, 2, 1}, {2, 3, 1}},
        {{1, 2, 0}, {2, 2, 1}},
    };
    TWeek w;
    ASSERT_NE(w.ind->FittingNumbering(), nullptr); // the notes keep their answers
    rowrepair::BeginPinNotes(*w.ind);
    rowrepair::TRepairContext c{
        *w.ind, w.store, w.store.GetFirstPeriodIndex(ptRegular), w.store.GetLastPeriodIndex(ptRegular),
        0,      {}};
    TSpreadNotes notes(c, ptRegular);
    TGeneJournal journal(*w.ind);
    EXPECT_TRUE(notes.Pinned(1, 1, 1));
    EXPECT_TRUE(notes.Closed(1, 2, 3));
    for (const std::vector<TWrite> &move : moves) {
        ExpectAsTheWeekStands(notes, c);
        for (const TWrite &write : move)
            notes.Write(journal, w.ind->GetGeneIndex(1, write.Day, write.Period), write.Value);
        ExpectAsTheWeekStands(notes, c);
        notes.Rollback(journal, 0);
    }
    ExpectAsTheWeekStands(notes, c);
    EXPECT_TRUE(notes.Pinned(1, 1, 1));
}
