/*
 * Tests the task dialog on its own, then a whole scheduling job run behind it. The first two tests
 * drive the dialog directly; the later ones call the task's Run, which returns a dialog code once
 * the job has ended. While Run is busy, timers on the test's thread still fire, and through them a
 * test watches the dialog or asks for a cancel. The job works on another thread, so hooks placed
 * in it may block without freezing the dialog. What a run wrote, or left alone, is read back with
 * SQL after Run returns.
 */
#include "SchoolFixture.h"

#include "core/task/TaskEvents.h"
#include "core/ui/TaskDialog.h"
#include "core/ui/TaskRunner.h"
#include "engine/job/AutoScheduler.h"
#include "engine/job/LogMemo.h"
#include "engine/ui/ScheduleTask.h"
#include "support/written/WrittenExpect.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <stdexcept>

#include <thread>

namespace
{

// Counts the cancel requests the dialog posts to its window.
class TNotifyCounter : public QObject
{
public:
    int Cancels = 0;
    bool event(QEvent *e) override
    {
        // Every TaskNotify message is consumed here, but only code 3, the cancel request, is
        // counted; other events take the normal QObject path.
        if (const TPostedMessage *m = AsPostedMessage(e, WinMsg::TaskNotify)) {
            if (m->Code == 3)
                ++Cancels;
            return true;
        }
        return QObject::event(e);
    }
};

} // namespace

TEST(TaskDialog, ElapsedTimeIsHoursOfTheDay)
{
    struct Case {
        qint64 ms;
        const char *text;
    };
    // Part seconds are dropped, not rounded: 61,500 ms reads 00:01:01. Whole days are dropped too,
    // so 25 hours reads 01:00:00.
    const Case cases[] = {{0, "已用时间: 00:00:00"},
                          {61'500, "已用时间: 00:01:01"},
                          {(10 * 3600 + 5 * 60 + 9) * 1000LL, "已用时间: 10:05:09"},
                          {25 * 3600 * 1000LL, "已用时间: 01:00:00"}};
    for (const Case &c : cases)
        EXPECT_EQ(TfrmTaskDialog::ElapsedText(c.ms), QString::fromUtf8(c.text));

    TfrmTaskDialog dialog;
    EXPECT_EQ(dialog.btnCancel->text(), QStringLiteral("取消任务"));
    dialog.Start();
    EXPECT_EQ(dialog.lblElapsedTime->text(), QStringLiteral("已用时间: 00:00:00"));
    EXPECT_TRUE(dialog.ElapsedTimer->isActive());
    // Moving the start back 25 hours and updating by hand tests the wrap on the live label without
    // waiting for the timer.
    dialog.StartTime = QDateTime::currentDateTime().addSecs(-25 * 3600);
    dialog.UpdateElapsed();
    EXPECT_EQ(dialog.lblElapsedTime->text(), QStringLiteral("已用时间: 01:00:00"));
    // The maximum comes first, then the position: step 4 of 6.
    dialog.SetProgress(6, 4);
    EXPECT_EQ(dialog.ProgressBar->maximum(), 6);
    EXPECT_EQ(dialog.ProgressBar->value(), 4);
    dialog.Stop();
    EXPECT_FALSE(dialog.ElapsedTimer->isActive());
}

TEST(TaskDialog, CancelIsAskedOnce)
{
    TNotifyCounter window;
    TfrmTaskDialog dialog;
    // Tag names the object that receives the cancel request. It is declared before the dialog and
    // so outlives it.
    dialog.Tag = &window;
    dialog.Start();
    dialog.show();
    QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
    QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
    // The request is posted, not sent, so the counter sees it only once events are processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.Cancels, 1);
    EXPECT_FALSE(dialog.btnCancel->isEnabled());
    EXPECT_EQ(dialog.lblInfo->text(), QStringLiteral("正在当前取消任务...."));
    // A status line arriving after the cancel still replaces the cancelling text.
    dialog.SetInfo(QStringLiteral("正在保存课程表..."));
    EXPECT_EQ(dialog.lblInfo->text(), QStringLiteral("正在保存课程表..."));
    // Only the task's end closes it: neither closing nor Escape does.
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    dialog.done(QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
}

class ScheduleTaskRun : public SchoolFixture
{
protected:
    void configure(TAutoScheduler &job)
    {
        TScheduleRequest request;
        request.Options.UsePrefixed = true;
        request.Options.RegularEnabled = true;
        request.Options.UseTeacherMutex = true;
        request.AddClass(2001);
        request.AddClass(2002);
        request.FixedTake = true;
        job.SetRequest(request);
    }
};

TEST_F(ScheduleTaskRun, RunsBehindTheDialogAndWrites)
{
    addSmallSchool();
    TAutoScheduler job;
    configure(job);
    TScheduleTask task(job);
    QStringList infos;
    int lastStage = -1, maxStage = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The dialog exists only while the task runs, so each tick must ask for it again and
        // accept null.
        if (TfrmTaskDialog *d = task.Dialog()) {
            // A text is stored only when it differs from the last one stored. Lines replaced
            // between two ticks are missed, so the test asks only that some arrived.
            if (!d->lblInfo->text().isEmpty() && (infos.isEmpty() || infos.last() != d->lblInfo->text()))
                infos << d->lblInfo->text();
            lastStage = std::max(lastStage, d->ProgressBar->value());
            maxStage = d->ProgressBar->maximum();
        }
    });
    watch.start(1);
    EXPECT_EQ(task.Run(), int(QDialog::Accepted));
    EXPECT_EQ(value(QStringLiteral("select count(*) from course_timetable where schedule_type=2")).toInt(),
              70);
    ExpectCleanWeek(con());
    EXPECT_EQ(task.Dialog(), nullptr);
    EXPECT_EQ(maxStage, 6);
    EXPECT_FALSE(infos.isEmpty()); // the job's status lines reached the dialog
}

TEST_F(ScheduleTaskRun, CancelPressedAtOnceIsNotLost)
{
    addSmallSchool();
    TAutoScheduler job;
    configure(job);
    // The search holds its first generation until the cancel is seen (at
    // most 5 s), so a small school cannot finish before the cancel arrives;
    // a cancel wiped by the worker would let it run on and write.
    job.Driver.OnGeneration = [&job](int, double) {
        // The bound matters: if the cancel were lost, the wait would end and the checks below
        // would fail instead of the test hanging.
        for (int i = 0; i < 500 && !job.RuleStore.IsCancelled(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    TScheduleTask task(job);
    // Cancel asked the moment the dialog shows, before the job got far.
    QTimer::singleShot(0, &task, [&task] {
        // This posts the dialog's own cancel code straight to the runner, without the button. The
        // event queue takes ownership of the message.
        QCoreApplication::postEvent(&task.Runner(), new TPostedMessage(WinMsg::TaskNotify, 3));
    });
    EXPECT_EQ(task.Run(), int(QDialog::Rejected));
    EXPECT_EQ(value(QStringLiteral("select count(*) from course_timetable")).toInt(), 0);
}

TEST_F(ScheduleTaskRun, DialogCancelStopsTheJobWithoutWriting)
{
    addSmallSchool();
    // One existing row lets the checks tell an untouched table from one that was emptied or
    // rewritten.
    exec(QStringLiteral(
        "insert into course_timetable(id,schedule_type,class_id,section_period_id,weekly_id,class_hours_id) "
        "values(900,2,2001,201,1,5003);"));
    TAutoScheduler job;
    configure(job);
    // The search waits in its first generation until the cancel arrives.
    job.Driver.OnGeneration = [&job](int, double) {
        for (int i = 0; i < 500 && !job.RuleStore.IsCancelled(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    TScheduleTask task(job);
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        TfrmTaskDialog *d = task.Dialog();
        // Waiting for progress 3 puts the cancel in the middle of the job, and the enabled check
        // stops further clicks once the first has been taken.
        if (d && d->isVisible() && d->btnCancel->isEnabled() && d->ProgressBar->value() >= 3)
            QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    });
    clicker.start(5);
    EXPECT_EQ(task.Run(), int(QDialog::Rejected));
    EXPECT_TRUE(job.RuleStore.IsCancelled());
    EXPECT_EQ(value(QStringLiteral("select count(*) from course_timetable")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select class_hours_id from course_timetable where id=900")).toInt(),
              5003);
}

namespace
{
// A log that raises once the run has written its timetable (the lines after
// the write), as a failure late in a run would.
class TRaisingMemo : public TStringLogMemo
{
public:
    std::function<bool()> Written;
    void AppendLine(const QString &text) override
    {
        TStringLogMemo::AppendLine(text);
        // The line is recorded before the raise. With no Written set, this is a plain string log.
        if (Written && Written())
            throw std::runtime_error("raised after the write");
    }
};
} // namespace

TEST_F(ScheduleTaskRun, ARaiseAfterTheWriteLeavesTheTimetableAsBefore)
{
    addSmallSchool();
    exec(QStringLiteral(
        "insert into course_timetable(id,schedule_type,class_id,section_period_id,weekly_id,class_hours_id) "
        "values(900,2,2001,201,1,5003);"));
    TAutoScheduler job;
    configure(job);
    TRaisingMemo memo;
    // Read on the worker, inside the run's transaction.
    memo.Written = [this] {
        // Row 900 alone gives a count of 1, so the test must be for more than 1; otherwise the
        // first log line would raise before anything was written.
        return value(QStringLiteral("select count(*) from course_timetable where schedule_type=2")).toInt() >
               1;
    };
    job.SetLogMemo(&memo);
    TScheduleTask task(job);
    // The exception raised on the worker must not escape Run; it has to come back as a result
    // other than Accepted.
    EXPECT_NE(task.Run(), int(QDialog::Accepted));
    // A count of 1 with row 900 still holding lesson 5003 shows that the run's inserts and its
    // changes to old rows were both undone.
    EXPECT_EQ(value(QStringLiteral("select count(*) from course_timetable")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select class_hours_id from course_timetable where id=900")).toInt(),
              5003);
}
