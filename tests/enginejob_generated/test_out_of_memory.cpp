// A run that runs out of memory ends unfinished: under an address-space cap
// a little above what loading the school takes, the job writes nothing,
// says so once in its log and counts no result, and the week stored before
// stays as it was.
#include "GeneratedJobFixture.h"
#include "engine/job/LogMemo.h"
#include "engine/job/SampleSchool.h"
#include "engine/rules/ClassManager.h"
#include "engine/sample/SchoolGenerator.h"
#include "support/AddressSpace.h"

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace
{

const QString kOutOfMemory = QStringLiteral("内存不足，排课未完成，课表未改动");

class OutOfMemoryJob : public GeneratedJobFixture
{
};

} // namespace

TEST_F(OutOfMemoryJob, EndsUnfinishedWritingNothingAndSaysSoOnce)
{
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    QString msg;
    // a 72-class week without slack: the week just built is solved whole,
    // on clauses of a hundred megabytes and more
    schoolgen::TSchoolParams params = schoolgen::LargeSchool(1);
    ASSERT_TRUE(schoolgen::SetTightVariants(params, "all"));
    params.PlantedTimetable = true;
    engine::TClassManager generated;
    schoolgen::GenerateSchool(params, generated);
    ASSERT_TRUE(WriteSampleSchool(params, generated, msg)) << msg.toStdString();
    // the week stored before: one scheduled period of each class
    exec(QStringLiteral(
        "insert into course_timetable(id,schedule_type,class_id,section_period_id,weekly_id,"
        "class_hours_id) select 800000 + h.class_id, 2, h.class_id, p.id, 1, h.id from "
        "course_class_hours h, (select min(id) id from school_section_period where time_type=2) p "
        "where h.id = (select min(id) from course_class_hours g where g.class_id = h.class_id)"));
    ASSERT_GT(count(QStringLiteral("course_timetable")), 0);
    EXPECT_EXIT(
        {
            alarm(120);
            const QStringList before = timetableText();
            testmem::KeepFreedHeap();
            TStringLogMemo memo;
            {
                // what loading the school needs of the heap, taken before the cap
                TAutoScheduler warm;
                warm.SetLogMemo(&memo);
                warm.CheckBeforeRun();
            }
            const bool capped = testmem::CapAddressSpace();
            memo.Clear();
            TAutoScheduler job;
            job.SetLogMemo(&memo);
            job.Worker.BuildThreads = 1;
            RunJob(0, job);
            const QStringList log = memo.Lines();
            const auto said = log.filter(kOutOfMemory);
            const bool ok = capped && job.FailureMessage == kOutOfMemory && said.size() == 1 &&
                            log.filter(QStringLiteral("一共有【")).isEmpty() &&
                            log.filter(QStringLiteral("排课成功")).isEmpty() &&
                            log.filter(QStringLiteral("运行异常")).isEmpty() && timetableText() == before;
            std::fprintf(stderr, "capped %d, failure '%s', rows %d before, %d after\n%s\n", int(capped),
                         qUtf8Printable(job.FailureMessage), int(before.size()), int(timetableText().size()),
                         qUtf8Printable(log.join('\n')));
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
