/*
 * Runs queries through the SQL window's "asquery" action and checks that the window stays
 * responsive, can be cancelled, asks before writing and limits large results. The action call
 * returns only after the query has ended, so whatever must happen meanwhile is armed beforehand: a
 * polling timer for the progress dialog, or a callback for the consent box. Both run on the event
 * loop that turns inside that call. A separate thread guards the endless queries, because a stuck
 * loop would stop the timer too.
 */
#include "SqlToolFixture.h"
#include "core/data/QMemTable.h"
#include "core/parser/SqlToolRunner.h"
#include "core/startup/QuitOnSignal.h"
#include "core/ui/ShowMsgBox.h"
#include "core/ui/TaskRunner.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>

namespace
{

// Ends the test program when a step hangs for good: a frozen event loop
// cannot fail a test by itself.
class TWatchdog
{
public:
    explicit TWatchdog(int seconds)
        : m_thread([this, seconds] {
              std::unique_lock lk(m_mx);
              // The predicate form ignores spurious wakeups and returns at once if m_done was set
              // before the wait began; false means the time ran out.
              if (!m_cv.wait_for(lk, std::chrono::seconds(seconds), [this] { return m_done; })) {
                  std::fprintf(stderr, "the window did not answer within %d s\n", seconds);
                  // Leaves without running destructors or exit handlers, which could wait on the
                  // stuck main thread.
                  std::_Exit(3);
              }
          })
    {
    }
    ~TWatchdog()
    {
        {
            // The lock must be released before the join: the waiting thread needs the mutex to
            // wake up, so joining under it would deadlock.
            std::lock_guard lk(m_mx);
            m_done = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mx;
    std::condition_variable m_cv;
    bool m_done = false;
    // Declared last so that the mutex, the condition and the flag exist before the thread starts
    // using them.
    std::thread m_thread;
};

class SqlToolTaskTest : public SqlToolWindowTest
{
protected:
    // The endless query of the shared statement files, or the same text.
    static QString endlessQuery()
    {
        QFile f(QDir(QStringLiteral(CS_TESTS_DIR))
                    .filePath(QStringLiteral("../../shared/sql-tool/endless_cte.sql")));
        if (f.open(QIODevice::ReadOnly))
            return QString::fromUtf8(f.readAll());
        return QStringLiteral(
            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT count(*) FROM c");
    }
    // Calls `step` once the query's progress dialog has shown for a while;
    // `ticks` counts the turns of the event loop meanwhile.
    void whenQueryRuns(std::function<void(TfrmTaskDialog *)> step)
    {
        // Owned by the window, so a poll whose dialog never appears goes away with it.
        auto *poll = new QTimer(w.get());
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, step] {
            ++ticks;
            TfrmTaskDialog *d = w->QueryTask()->Dialog();
            // At 10 ms a turn, 20 ticks mean at least about 200 ms of a live event loop.
            if (!d || !d->isVisible() || ticks < 20)
                return;
            // Stopped before the step, which may turn the event loop itself and would otherwise be
            // entered again. Deletion is deferred because this code runs inside the timer's own
            // signal.
            poll->stop();
            poll->deleteLater();
            step(d);
        });
        poll->start();
    }
    int ticks = 0;
};

TEST_F(SqlToolTaskTest, AnEndlessQueryKeepsTheWindowAliveAndStopsOnCancel)
{
    // Fills the grid with three rows, so that the check after cancelling can tell kept rows from
    // cleared ones.
    w->Actions.Call(QStringLiteral("asquery"));
    ASSERT_EQ(w->dsmain->RecordCount(), 3);
    w->syndtSQL->setText(endlessQuery());
    QElapsedTimer sinceCancel;
    whenQueryRuns([&](TfrmTaskDialog *d) {
        EXPECT_TRUE(d->btnCancel->isEnabled());
        EXPECT_FALSE(d->btnCancel->text().isEmpty());
        const QImage shot = Screenshot::save(d, QStringLiteral("sql_tool_running"));
        EXPECT_TRUE(Screenshot::notBlank(shot));
        sinceCancel.start();
        QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    });
    {
        TWatchdog watchdog(30);
        w->Actions.Call(QStringLiteral("asquery"));
    }
    // An invalid timer means the step never ran and nothing was cancelled.
    ASSERT_TRUE(sinceCancel.isValid());
    EXPECT_LT(sinceCancel.elapsed(), 1000);
    EXPECT_GE(ticks, 20);
    // Stopped by the user: no message, and the grid keeps what it showed.
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w->dsmain->RecordCount(), 3);
    EXPECT_FALSE(w->QueryTask()->Running());
    // The project connection is free again.
    w->syndtSQL->setText(QStringLiteral("select name from school_class"));
    w->Actions.Call(QStringLiteral("asquery"));
    EXPECT_EQ(w->dsmain->RecordCount(), 3);
}

TEST_F(SqlToolTaskTest, TerminationEndsARunningQuery)
{
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    // The threadsafe style starts the test program afresh for the child, so the signal hits only
    // that process. Exit code 0 needs all three conditions; the watchdog would give 3.
    EXPECT_EXIT(
        {
            QuitOnTerminationSignals();
            w->syndtSQL->setText(endlessQuery());
            whenQueryRuns([](TfrmTaskDialog *) { std::raise(SIGTERM); });
            QElapsedTimer t;
            {
                TWatchdog watchdog(20);
                t.start();
                w->Actions.Call(QStringLiteral("asquery"));
            }
            // Back without a window shown, ready to shut down.
            std::_Exit(TerminationRequested() && boxes.isEmpty() && t.elapsed() < 5000 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(SqlToolTaskTest, TheConsentBoxShowsEveryWritingStatementWholeWithoutComments)
{
    const QString comment = QStringLiteral("/* ") + QString(400, QLatin1Char('#')) + QStringLiteral(" */\n");
    // 600 letters without a break make the line wider than the box, hence the horizontal scroll
    // bar expected below.
    const QString longUpdate = QStringLiteral("update school_class set name = '") +
                               QString(600, QLatin1Char('n')) + QStringLiteral("' where id = 2002;");
    w->syndtSQL->setText(comment + QStringLiteral("DELETE FROM school_class WHERE id = 2003; -- last\n") +
                         longUpdate);
    const QByteArray before = fileHash();
    QString shown;
    bool scrolls = false;
    answerConsent(false, [&](Tfrmshowmsgbox *box) {
        shown = box->redtMsg->toPlainText();
        scrolls = box->redtMsg->horizontalScrollBar()->maximum() > 0;
        EXPECT_FALSE(box->redtMsg->accessibleName().isEmpty());
        const QImage shot = Screenshot::save(box, QStringLiteral("sql_tool_consent"));
        EXPECT_TRUE(Screenshot::notBlank(shot));
    });
    w->Actions.Call(QStringLiteral("asquery"));
    EXPECT_EQ(shown, QStringLiteral("● DELETE FROM school_class WHERE id = 2003;\n\n● ") + longUpdate);
    EXPECT_TRUE(scrolls);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(fileHash(), before);
}

TEST_F(SqlToolTaskTest, ALargeResultIsCutAndSaysHowManyRowsItShows)
{
    // Each row carries 1000 hex digits, so all 70000 would hold 70 million characters.
    w->syndtSQL->setText(
        QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 70000) "
                       "select i, hex(zeroblob(500)) as t from n"));
    w->Actions.Call(QStringLiteral("asquery"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
    const int shown = w->dsmain->RecordCount();
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 70000);
    EXPECT_FALSE(w->lblRowsNote->isHidden());
    EXPECT_EQ(w->lblRowsNote->text(), QStringLiteral("仅显示前%1行").arg(shown));
}

} // namespace
