// Tight generated schools whose main courses are each one double period and
// single periods, taught by teachers of two classes: a week that puts every
// unit of a lesson (its double, each single) on a day of its own exists, and
// the run writes one. Before, the singles of a few lessons ended side by side
// on one day, a second double beside the real one, where taking them apart
// needed a lesson of the teacher's other class to move too. Each week is read
// back from the rows.
#include "GeneratedJobFixture.h"
#include "engine/job/AutoScheduler.h"
#include "engine/job/SampleSchool.h"
#include "engine/rules/ClassManager.h"
#include "engine/sample/SchoolGenerator.h"
#include "support/written/WrittenExpect.h"

#include <ostream>

namespace
{

struct TSpreadCase {
    int Classes;
    uint32_t School;
};

void PrintTo(const TSpreadCase &c, std::ostream *os)
{
    *os << c.Classes << " classes, school " << c.School;
}

class SpreadBlocks : public GeneratedJobFixture, public ::testing::WithParamInterface<TSpreadCase>
{
};

} // namespace

TEST_P(SpreadBlocks, EveryUnitOfALessonStandsOnADayOfItsOwn)
{
    schoolgen::TSchoolParams params = schoolgen::SmallSchool(GetParam().School);
    ASSERT_TRUE(schoolgen::SetTightVariants(params, "all"));
    params.Classes = GetParam().Classes;
    engine::TClassManager generated;
    const schoolgen::TSchoolSummary summary = schoolgen::GenerateSchool(params, generated);
    QString msg;
    ASSERT_TRUE(WriteSampleSchool(params, generated, msg)) << msg.toStdString();
    // lessons of one double period and single periods, the clumps' kind
    ASSERT_GT(value(QStringLiteral("select count(*) from course_class_hours where continuous_count=1 and "
                                   "continuous_qty=2 and weekly_class_hours>=4"))
                  .toInt(),
              0);
    TAutoScheduler job;
    RunJob(0, job);
    EXPECT_EQ(job.PlacedPeriods, summary.PlannedPeriods);
    const written::TWrittenReport week = ExpectCleanWeek(con());
    EXPECT_EQ(week.Placed, summary.PlannedPeriods);
    EXPECT_EQ(week.Count(written::TRule::Clump), 0) << week.Text().toStdString();
}

// Six classes each: five and four clumps before, every one a lesson's two
// singles side by side on a day (a second double) or beside its double.
// Fifteen classes: one clump each before, a merged group's two periods on
// one day and a double beside a single, which only a lesson of the
// teacher's other classes making way takes apart (a solve of the whole
// week finds a week without clumps for both).
INSTANTIATE_TEST_SUITE_P(Schools, SpreadBlocks,
                         ::testing::Values(TSpreadCase{6, 5}, TSpreadCase{6, 6}, TSpreadCase{15, 1},
                                           TSpreadCase{15, 8}));
