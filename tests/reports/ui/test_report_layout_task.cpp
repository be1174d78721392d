// The layout of a preview or print runs on the task runner behind the
// progress dialog: the window stays drawn, "取消" stops it, and what the
// layout refuses comes back as its message.
#include "core/ui/TaskDialog.h"
#include "reports/ui/ReportLayoutTask.h"
#include "support/Screenshot.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

#include <gtest/gtest.h>

namespace
{
constexpr double U = kReportUnitsPerMm;

// A page header of columns x rows small cells over `pages` pages; the
// header's first cell calls 等待() once.
TReportTemplate HeaderOverPages(int pages, int columns, int rows)
{
    TReportTemplate r;
    TReportBand header;
    header.Kind = TReportBandKind::PageHeader;
    header.Height = 10 * U;
    TReportObject table;
    table.Kind = TReportObjectKind::Table;
    table.Table.SetColumnCount(columns);
    table.Table.SetRowCount(rows);
    for (int c = 0; c < columns; ++c)
        table.Table.SetColumnWidth(c, U);
    for (int row = 0; row < rows; ++row)
        table.Table.SetRowHeight(row, 0.1 * U);
    table.Table.EditCell(0, 0)->Content.Text = QStringLiteral("[等待()]");
    header.Objects = {table};
    r.Bands = {header};
    for (int i = 0; i < pages; ++i) {
        TReportBand b;
        b.Height = 250 * U;
        r.Bands.append(b);
    }
    return r;
}
} // namespace

TEST(ReportLayoutTask, RunsBehindTheProgressDialogAndStopsOnCancel)
{
    std::atomic<bool> clicked{false};
    QThread *worker = nullptr;
    TReportData data;
    data.Functions = [&](const QString &, const QVariantList &, bool &handled) {
        handled = true;
        worker = QThread::currentThread();
        // Held until 取消 was pressed, so the stop arrives mid-layout.
        while (!clicked)
            QThread::msleep(1);
        return QVariant();
    };
    TReportLayoutTask task;
    QString shown;
    auto *poll = new QTimer;
    poll->setInterval(2);
    QObject::connect(poll, &QTimer::timeout, poll, [&] {
        TfrmTaskDialog *d = task.Dialog();
        if (!d || !d->isVisible())
            return;
        poll->stop();
        shown = d->lblInfo->text();
        const QImage shot = Screenshot::save(d, QStringLiteral("report_layout_progress"));
        EXPECT_TRUE(Screenshot::notBlank(shot));
        QTest::mouseClick(d->btnCancel, Qt::LeftButton);
        QTimer::singleShot(20, [&clicked] { clicked = true; });
    });
    poll->start();
    TReportDocument doc;
    QString msg;
    const auto result = task.Run(HeaderOverPages(40, 40, 50), data, doc, msg);
    delete poll;
    EXPECT_EQ(result, TReportLayoutTask::Cancelled);
    EXPECT_NE(worker, nullptr);
    EXPECT_NE(worker, QThread::currentThread());
    EXPECT_EQ(shown, QStringLiteral("正在排版报表...."));
    EXPECT_TRUE(doc.Pages.isEmpty());
    EXPECT_TRUE(msg.isEmpty());
}

TEST(ReportLayoutTask, AnswersTheRefusalOrTheBuiltReport)
{
    TReportData data;
    data.Functions = [](const QString &, const QVariantList &, bool &handled) {
        handled = true;
        return QVariant();
    };
    TReportLayoutTask task;
    TReportDocument doc;
    QString msg;
    // 60 pages of 2,000 cells: past the report's bound.
    EXPECT_EQ(task.Run(HeaderOverPages(60, 40, 50), data, doc, msg), TReportLayoutTask::Failed);
    EXPECT_EQ(msg, ReportTooLargeText());
    EXPECT_TRUE(doc.Pages.isEmpty());
    msg.clear();
    EXPECT_EQ(task.Run(HeaderOverPages(3, 4, 5), data, doc, msg), TReportLayoutTask::Done);
    EXPECT_EQ(doc.Pages.size(), 3);
    EXPECT_TRUE(msg.isEmpty());
}
