// A termination signal (as at a desktop logout) during a scheduling run
// behind its progress dialog, sent while the run's exact last stage runs:
// the run stops as 取消 stops it, nothing of it is written, and the task
// answers at once so that the program can end.
#include "support/ProjectFixture.h"
#include "support/WholeSchoolJob.h"

#include "core/startup/QuitOnSignal.h"
#include "engine/job/AutoScheduler.h"
#include "engine/job/LogMemo.h"
#include "engine/job/SampleSchool.h"
#include "engine/rules/ClassManager.h"
#include "engine/sample/SchoolGenerator.h"
#include "engine/ui/ScheduleTask.h"

#include <QDialog>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace
{

// Sends the signal at the exact stage's first step, from inside the stage,
// and holds the stage there until the run's cancel flag is set (at most
// 20 s): only a cancel that reaches the engine lets it go on at once.
class TStageSignal : public TStringLogMemo
{
public:
    explicit TStageSignal(TAutoScheduler &job) : m_job(job) {}

    std::atomic<bool> Raised{false};
    std::atomic<bool> CancelledInStage{false};

    void AppendLine(const QString &text) override
    {
        TStringLogMemo::AppendLine(text);
        if (Raised || !text.startsWith(QStringLiteral("精确排课第")))
            return;
        Raised = true;
        std::raise(SIGTERM);
        for (int i = 0; i < 2000 && !m_job.RuleStore.IsCancelled(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        CancelledInStage = m_job.RuleStore.IsCancelled();
    }

private:
    TAutoScheduler &m_job;
};

class SchedulingTermination : public ProjectFixture
{
};

} // namespace

TEST_F(SchedulingTermination, TheSignalStopsTheRunInItsExactStageAndNothingIsWritten)
{
    // The planted school whose teachers mostly have no free cell, with every
    // tight variant: the search leaves periods out and the exact stage runs.
    schoolgen::TSchoolParams params = schoolgen::SmallSchool(1);
    params.PlantedTimetable = true;
    params.ZeroSlackTeachers = true;
    ASSERT_TRUE(schoolgen::SetTightVariants(params, "all"));
    engine::TClassManager generated;
    schoolgen::GenerateSchool(params, generated);
    QString msg;
    ASSERT_TRUE(WriteSampleSchool(params, generated, msg)) << msg.toStdString();
    const int rowsBefore = value(QStringLiteral("select count(*) from course_timetable")).toInt();
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    EXPECT_EXIT(
        {
            QuitOnTerminationSignals();
            TAutoScheduler job;
            // the signal waits for the stage's first line, in the solver's log
            TScheduleRequest request;
            if (!WholeSchoolRequest(con(), request, true, msg))
                std::_Exit(2);
            job.SetRequest(request);
            job.Driver.HasSeed = true;
            job.Driver.Seed = 1;
            job.Worker.ExactStageConflicts = 100'000'000;
            job.Worker.ExactStageTimeLimit = std::chrono::minutes(5);
            TStageSignal memo(job);
            job.SetLogMemo(&memo);
            TScheduleTask task(job);
            const int result = task.Run();
            const int rowsAfter = value(QStringLiteral("select count(*) from course_timetable")).toInt();
            const bool said = memo.Lines().contains(QStringLiteral("● 排课已取消，课表未保存。"));
            std::fprintf(stderr, "raised %d, cancelled in the stage %d, result %d, rows %d -> %d, said %d\n",
                         int(memo.Raised.load()), int(memo.CancelledInStage.load()), result, rowsBefore,
                         rowsAfter, int(said));
            const bool ok = TerminationRequested() && memo.Raised && memo.CancelledInStage &&
                            result == QDialog::Rejected && rowsAfter == rowsBefore && said;
            job.SetLogMemo(nullptr);
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
