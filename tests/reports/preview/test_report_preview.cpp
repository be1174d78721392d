/*
 * Drives the print preview window as a user would, by clicks and menu actions, and checks what it
 * shows, exports and prints. The window asks for files and printers and reports its results
 * through replaceable callbacks, so the tests answer in place of real dialogs and collect the
 * messages in lists. The fixture serves the tests on the sample report; the others build their own
 * window. The last two tests step into a running image export, one to cancel it in time and one to
 * cancel it too late.
 */
#include "reports/output/SampleReport.h"

#include "core/ui/TaskDialog.h"
#include "reports/output/ReportExportWriters.h"
#include "reports/ui/TfrmReportPreview.h"

#include "support/Screenshot.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace
{
// A document of `count` blank pages of the given size.
TReportDocument BlankPages(int count, double widthMm, double heightMm)
{
    // The page carries its size twice, in millimetres and in report units, and the two must agree.
    TReportPage page;
    page.WidthMm = widthMm;
    page.HeightMm = heightMm;
    page.Width = page.WidthMm * kReportUnitsPerMm;
    page.Height = page.HeightMm * kReportUnitsPerMm;
    TReportDocument doc;
    doc.Pages = QVector<TReportPage>(count, page);
    return doc;
}

// The folder is declared before the window, so it is removed only after the window is gone.
class ReportPreview : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    TfrmReportPreview preview{SampleReport(), QStringLiteral("班级课程表"),
                              TReportExportInfo{QStringLiteral("班级课程表"), QStringLiteral("admin"),
                                                QStringLiteral("admin"), QStringLiteral("ascompany")}};
    QStringList messages;
    QStringList infos;
    QString exportFile;

    // The callbacks must be in place before a test exports or prints. The file callback reads
    // exportFile when it is called, so a test sets the path just before each export, and an empty
    // path stands for a cancelled dialog. The wait makes sure the window is on screen before it
    // gets mouse clicks.
    void SetUp() override
    {
        preview.ShowMessage = [this](const QString &text) { messages << text; };
        preview.ShowInfo = [this](const QString &text) { infos << text; };
        preview.AskExportFile = [this](TReportExportFormat, const QString &) { return exportFile; };
        preview.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    }

    // Finds a button by its visible caption, so a changed caption gives null here; callers assert
    // the result before using it.
    QToolButton *ButtonNamed(const QString &text)
    {
        for (QToolButton *b : preview.findChildren<QToolButton *>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
};
} // namespace

TEST_F(ReportPreview, ShowsTheTitleAndMovesBetweenPages)
{
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("打印预览-【班级课程表】"));
    // The page captions and indexes below are written for a sample of three pages.
    EXPECT_EQ(preview.PageCount(), kSampleClasses);
    EXPECT_EQ(preview.PageLabel()->text(), QStringLiteral("第 1 / 3 页"));
    QToolButton *first = ButtonNamed(QStringLiteral("首页"));
    QToolButton *prev = ButtonNamed(QStringLiteral("上一页"));
    QToolButton *next = ButtonNamed(QStringLiteral("下一页"));
    QToolButton *last = ButtonNamed(QStringLiteral("末页"));
    ASSERT_TRUE(first && prev && next && last);
    // CurrentPage counts from 0 while the label counts from 1. On the first page there is nothing
    // to go back to, and on the last nothing to go on to, so those buttons are disabled.
    EXPECT_FALSE(first->isEnabled());
    EXPECT_FALSE(prev->isEnabled());
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(preview.CurrentPage(), 1);
    EXPECT_EQ(preview.PageLabel()->text(), QStringLiteral("第 2 / 3 页"));
    QTest::mouseClick(last, Qt::LeftButton);
    EXPECT_EQ(preview.CurrentPage(), 2);
    EXPECT_FALSE(next->isEnabled());
    EXPECT_FALSE(last->isEnabled());
    QTest::mouseClick(prev, Qt::LeftButton);
    EXPECT_EQ(preview.CurrentPage(), 1);
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_EQ(preview.CurrentPage(), 0);
    // A page number past the end is cut to the last page: 99 becomes index 2 of three pages.
    preview.ShowPage(99);
    EXPECT_EQ(preview.CurrentPage(), 2);
    // A button that shows only an icon must still carry a name for screen readers.
    for (QToolButton *b : preview.findChildren<QToolButton *>())
        EXPECT_FALSE(b->text().isEmpty() && b->accessibleName().isEmpty());
}

TEST_F(ReportPreview, TheExportMenuOffersTheNineFormatsAndWritesTheChosenFile)
{
    const QList<QAction *> actions = preview.ExportMenu()->actions();
    // Asserted, not just expected, because the loop and the trigger below index into this list.
    ASSERT_EQ(actions.size(), 9);
    const QVector<TReportExportFormat> formats = ReportExportFormats();
    // The menu keeps the order of ReportExportFormats, so an action's position tells its format.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(actions[i]->text(), ReportExportCaption(formats[i]));
    exportFile = dir.filePath(QStringLiteral("课程表.csv"));
    actions[3]->trigger();
    EXPECT_TRUE(QFile::exists(exportFile));
    EXPECT_TRUE(messages.isEmpty());
    // It says where it wrote, every file of a one-image-a-page export too.
    EXPECT_EQ(infos, QStringList{QStringLiteral("已导出到文件：") + QDir::toNativeSeparators(exportFile)});
    // Emptied so that the count below covers the PNG export alone.
    infos.clear();
    exportFile = dir.filePath(QStringLiteral("课程表.png"));
    ASSERT_TRUE(preview.ExportTo(TReportExportFormat::Png));
    ASSERT_EQ(infos.size(), 1);
    // With several pages the chosen name gets a page number from 1: 课程表.png becomes 课程表_1.png to
    // 课程表_3.png, all named in a single message.
    for (int page = 1; page <= preview.PageCount(); ++page)
        EXPECT_TRUE(infos[0].contains(
            QDir::toNativeSeparators(dir.filePath(QStringLiteral("课程表_%1.png").arg(page)))))
            << infos[0].toStdString();
    infos.clear();
    // A cancelled file dialog writes nothing and says nothing.
    exportFile.clear();
    EXPECT_FALSE(preview.ExportTo(TReportExportFormat::Pdf));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(infos.isEmpty());
    // A failed export says why.
    exportFile = dir.filePath(QStringLiteral("没有的目录/课程表.docx"));
    // The folder in the path does not exist, so the file cannot be opened. No earlier step left a
    // message, so the one counted here belongs to this failure.
    EXPECT_FALSE(preview.ExportTo(TReportExportFormat::Docx));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("无法写入文件[")));
}

TEST_F(ReportPreview, PrintSendsEveryPageToThePrinterTheUserChose)
{
    const QString file = dir.filePath(QStringLiteral("printed.pdf"));
    int asked = 0;
    // The callback sets up the printer it is given and returns true to go on; printing to a PDF
    // file makes the result countable without a device.
    preview.AskPrinter = [&](QPrinter &printer) {
        ++asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return true;
    };
    QTest::mouseClick(preview.PrintButton(), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(QFile::exists(file));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    ASSERT_TRUE(info.waitForFinished(30000));
    // The line break after the 3 keeps a count such as 30 from matching.
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))));
    EXPECT_TRUE(messages.isEmpty());
    // Cancelling the print dialog prints nothing.
    preview.AskPrinter = [](QPrinter &) { return false; };
    EXPECT_FALSE(preview.PrintDocument());
}

TEST_F(ReportPreview, Screenshot)
{
    preview.resize(900, 700);
    const QImage shot = Screenshot::save(&preview, QStringLiteral("report_preview"));
    EXPECT_TRUE(Screenshot::notBlank(shot));
}

// With no pages the label reads 0 / 0 instead of starting at 1, and both buttons are disabled from
// the start, without the window being shown.
TEST(ReportPreviewEmpty, AReportWithoutPagesOffersNothingToPrintOrExport)
{
    TfrmReportPreview preview(TReportDocument(), QStringLiteral("空"), TReportExportInfo());
    EXPECT_EQ(preview.PageLabel()->text(), QStringLiteral("第 0 / 0 页"));
    EXPECT_FALSE(preview.PrintButton()->isEnabled());
    EXPECT_FALSE(preview.ExportButton()->isEnabled());
}

// An image export runs behind the progress dialog: the window stays drawn,
// the dialog counts the pages, and 取消 stops it with nothing written.
TEST(ReportPreviewImages, AnImageExportRunsBehindTheProgressDialogAndStopsOnCancel)
{
    // Each sheet is about 17 million pixels at 150 dpi, 174 million for the ten. That stays under
    // the limits of 40 million a page and 400 million together, yet takes long enough for the
    // dialog to be caught at work.
    TfrmReportPreview preview(BlankPages(10, 594, 841), QStringLiteral("大图"), TReportExportInfo());
    QTemporaryDir dir;
    QStringList said;
    preview.ShowMessage = [&said](const QString &text) { said << text; };
    preview.ShowInfo = [&said](const QString &text) { said << text; };
    preview.AskExportFile = [&dir](TReportExportFormat, const QString &) {
        return dir.filePath(QStringLiteral("大图.png"));
    };
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    bool dialogShown = false;
    QString status;
    // ExportTo returns only when the export has ended, so the click on 取消 has to come from a timer
    // that fires while it runs. The timer is therefore started first.
    auto *poll = new QTimer;
    poll->setInterval(2);
    QObject::connect(poll, &QTimer::timeout, poll, [&] {
        TfrmTaskDialog *d = CurrentTaskDialog();
        // Waits until the dialog is visible and already names a page; an earlier text would not
        // prove that pages are counted.
        if (!d || !d->isVisible() || !d->lblInfo->text().startsWith(QStringLiteral("正在导出第")))
            return;
        // Stopped before the screenshot and the click, so that no second timeout repeats them. The
        // timer is deleted later because its own signal is still being handled.
        poll->stop();
        poll->deleteLater();
        dialogShown = true;
        status = d->lblInfo->text();
        const QImage shot = Screenshot::save(d, QStringLiteral("report_image_export_progress"));
        EXPECT_TRUE(Screenshot::notBlank(shot));
        QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    });
    poll->start();
    EXPECT_FALSE(preview.ExportTo(TReportExportFormat::Png));
    EXPECT_TRUE(dialogShown);
    EXPECT_TRUE(status.endsWith(QStringLiteral("/10页...."))) << status.toStdString();
    // Both callbacks write to this list, so a cancelled export must give neither an error nor a
    // success message.
    EXPECT_TRUE(said.isEmpty()) << said.join(QLatin1Char('|')).toStdString();
    // Hidden files are listed too, so a leftover temporary file would also be found.
    const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_TRUE(files.isEmpty()) << files.join(QLatin1Char('|')).toStdString();
}

// 取消 pressed after the last page was drawn, while its file is written:
// the export goes on to its end, and what it wrote is said.
TEST(ReportPreviewImages, ACancelTooLateToStopTheExportStillSaysWhatWasWritten)
{
    TfrmReportPreview preview(BlankPages(1, 210, 297), QStringLiteral("一页"), TReportExportInfo());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("一页.png"));
    QStringList said;
    preview.ShowMessage = [&said](const QString &text) { said << text; };
    preview.ShowInfo = [&said](const QString &text) { said << text; };
    preview.AskExportFile = [&file](TReportExportFormat, const QString &) { return file; };
    // Asked once the page is encoded, before it is written: 取消 comes then.
    const auto saved = ReportFreeDiskBytes();
    // The export asks for the free space from its own thread. The blocking call hands the click to
    // the window's thread and waits until it is handled, so the cancel surely arrives before the
    // file is written. Called from the window's own thread it would deadlock.
    ReportFreeDiskBytes() = [](const QString &) {
        QMetaObject::invokeMethod(
            qApp, [] { CurrentTaskDialog()->btnCancel->click(); }, Qt::BlockingQueuedConnection);
        return qint64(-1);
    };
    const bool written = preview.ExportTo(TReportExportFormat::Png);
    // The hook is shared by the whole program, so it is put back before the checks.
    ReportFreeDiskBytes() = saved;
    // A single page keeps the chosen name, with no page number added.
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(written);
    EXPECT_EQ(said.size(), 1) << said.join(QLatin1Char('|')).toStdString();
}
