// The check of a template file handed over from outside: only regular files
// are opened, and the check runs on the task runner where "取消" stops it.
#include "core/ui/TaskDialog.h"
#include "reports/engine/ReportTemplateFile.h"
#include "reports/engine/ReportTemplateIO.h"
#include "reports/ui/ReportTemplateCheckTask.h"
#include "reports/ui/Tfrmprinttempletinfo.h"
#include "support/Screenshot.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <sys/stat.h>

#include <gtest/gtest.h>

// Checks how a template file from outside is read, first directly and then through the task behind
// the progress dialog. The direct reads cover a pipe and a directory, which must be refused by
// kind, and a regular file, which must come back byte for byte. The task test runs work on another
// thread while a timer on the calling thread presses the cancel button. The same task object is
// then used again for a file that does not exist.
TEST(TemplateFileCheck, APipeNamedLikeATemplateIsRefusedAtOnce)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("x.rdb"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // No writer ever opens it: reading it would wait for good.
    EXPECT_FALSE(Tfrmprinttempletinfo::IsUsableTemplateFile(pipe));
    QByteArray bytes;
    TReportTemplate report;
    QString error;
    EXPECT_FALSE(ReadReportTemplateFile(pipe, bytes, report, error));
    EXPECT_EQ(error, QStringLiteral("模板文件不是普通文件：%1").arg(pipe));
    // A directory is refused with the same message as the pipe; only the path differs.
    EXPECT_FALSE(ReadReportTemplateFile(dir.path(), bytes, report, error));
    EXPECT_EQ(error, QStringLiteral("模板文件不是普通文件：%1").arg(dir.path()));

    // A regular file holding a template reads, bytes as stored.
    TReportTemplate sample;
    sample.Bands.append(TReportBand());
    const QString good = dir.filePath(QStringLiteral("好.rdb"));
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray packed = PackReportTemplate(sample);
    file.write(packed);
    // Closing flushes the buffered bytes; the read below opens the file by its path and could
    // otherwise find it incomplete.
    file.close();
    ASSERT_TRUE(ReadReportTemplateFile(good, bytes, report, error)) << error.toStdString();
    EXPECT_EQ(bytes, packed);
    EXPECT_TRUE(report == sample);
    EXPECT_TRUE(Tfrmprinttempletinfo::IsUsableTemplateFile(good));
}

TEST(TemplateFileCheck, TheCheckRunsOnTheTaskRunnerAndStopsOnCancel)
{
    TReportTemplateCheckTask task;
    QThread *worker = nullptr;
    QString shown;
    auto *poll = new QTimer;
    poll->setInterval(2);
    QObject::connect(poll, &QTimer::timeout, poll, [&] {
        // Run() blocks the test but keeps events going, so the timer can look for the dialog.
        // Until it exists and is visible, the tick just returns and the next one tries again.
        TfrmTaskDialog *d = task.Dialog();
        if (!d || !d->isVisible())
            return;
        poll->stop();
        shown = d->lblInfo->text();
        const QImage shot = Screenshot::save(d, QStringLiteral("template_check_progress"));
        EXPECT_TRUE(Screenshot::notBlank(shot));
        QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    });
    poll->start();
    QString msg;
    const auto result = task.Run(
        [&](const TReportReadWatch &watch, QString &) {
            worker = QThread::currentThread();
            // The watch answers true as long as the work may go on, so this loop ends only through
            // the cancel click.
            while (watch())
                QThread::msleep(1);
            // The work reports success even though it was stopped. Cancelled must therefore come
            // from the stop itself, not from this value.
            return true;
        },
        msg);
    // The timer's callback refers to locals of this test, so it must not outlive them.
    delete poll;
    EXPECT_EQ(result, TReportTemplateCheckTask::Cancelled);
    EXPECT_NE(worker, nullptr);
    EXPECT_NE(worker, QThread::currentThread());
    EXPECT_EQ(shown, QStringLiteral("正在检查报表模板...."));
    EXPECT_TRUE(msg.isEmpty());

    // A refusal comes back as the work's message.
    EXPECT_EQ(task.CheckFile(QStringLiteral("/nonexistent/x.rdb"), msg), TReportTemplateCheckTask::Failed);
    EXPECT_EQ(msg, QStringLiteral("模板文件读取失败：/nonexistent/x.rdb"));
}
