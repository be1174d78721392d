/*
 * Shows a built report page by page in a dialog and sends it to a printer or an export file.
 * Navigation goes through ShowPage, which limits the page number, hands the page to the view, fits
 * the zoom and updates the buttons. Exports to image formats run on a task runner with progress
 * and cancel, while the other formats are written directly. File name, printer and messages are
 * asked for through replaceable function members, so the same paths run with or without real
 * dialogs.
 */
#include "reports/ui/TfrmReportPreview.h"

#include "core/ui/FileDialogs.h"
#include "core/ui/TaskRunner.h"
#include "reports/output/ReportPrint.h"
#include "reports/ui/ReportPageView.h"

#include "core/notice/Messages.h"
#include "core/ui/ScreenFit.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
QToolButton *Button(const QString &text, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setText(text);
    b->setAccessibleName(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}
} // namespace

QString TfrmReportPreview::CaptionFor(const QString &title)
{
    return QStringLiteral("打印预览-【%1】").arg(title);
}

TfrmReportPreview::TfrmReportPreview(const TReportDocument &doc, const QString &title,
                                     const TReportExportInfo &info, QWidget *parent)
    : QDialog(parent), m_doc(doc), m_title(title), m_info(info)
{
    setWindowTitle(CaptionFor(title));
    auto *bar = new QHBoxLayout;
    m_first = Button(QStringLiteral("首页"), this);
    m_prev = Button(QStringLiteral("上一页"), this);
    m_pageLabel = new QLabel(this);
    m_next = Button(QStringLiteral("下一页"), this);
    m_last = Button(QStringLiteral("末页"), this);
    m_print = Button(QStringLiteral("打印"), this);
    m_export = Button(QStringLiteral("导出"), this);
    m_close = Button(QStringLiteral("关闭"), this);
    m_exportMenu = new QMenu(m_export);
    // The format is captured by value, because the loop variable is gone by the time a menu entry
    // is triggered.
    for (TReportExportFormat format : ReportExportFormats()) {
        QAction *action = m_exportMenu->addAction(ReportExportCaption(format));
        connect(action, &QAction::triggered, this, [this, format] { ExportTo(format); });
    }
    m_export->setMenu(m_exportMenu);
    m_export->setPopupMode(QToolButton::InstantPopup);
    for (QWidget *w : {static_cast<QWidget *>(m_first), static_cast<QWidget *>(m_prev),
                       static_cast<QWidget *>(m_pageLabel), static_cast<QWidget *>(m_next),
                       static_cast<QWidget *>(m_last)})
        bar->addWidget(w);
    bar->addSpacing(16);
    bar->addWidget(m_print);
    bar->addWidget(m_export);
    bar->addStretch(1);
    bar->addWidget(m_close);

    m_view = new TReportPageView;
    m_scroll = new QScrollArea(this);
    // The view is made without a parent; setWidget hands its ownership to the scroll area.
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAccessibleName(QStringLiteral("预览页面"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    connect(m_first, &QToolButton::clicked, this, [this] { ShowPage(0); });
    // The page asked for may lie outside the report here, as ShowPage limits it.
    connect(m_prev, &QToolButton::clicked, this, [this] { ShowPage(m_page - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { ShowPage(m_page + 1); });
    connect(m_last, &QToolButton::clicked, this, [this] { ShowPage(PageCount() - 1); });
    connect(m_print, &QToolButton::clicked, this, [this] { PrintDocument(); });
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);

    // The default answers are set during construction, so a caller replaces them afterwards,
    // before using the buttons.
    AskExportFile = [this](TReportExportFormat format, const QString &suggested) {
        return AskSavePath(this, QStringLiteral("导出"), suggested, ReportExportFilter(format));
    };
    AskPrinter = [this](QPrinter &printer) {
        QPrintDialog dialog(&printer, this);
        // The upper limit stays at least 1, so the dialog gets a valid range even for a report
        // without pages.
        dialog.setMinMax(1, std::max(1, PageCount()));
        return dialog.exec() == QDialog::Accepted;
    };
    ShowMessage = [](const QString &text) { ShowMessageBox(text, QString(), MB::ICONWARNING); };
    ShowInfo = [](const QString &text) { ShowMessageBox(text, QString(), MB::ICONINFORMATION); };

    // Most of the screen, for a page shown whole to be read.
    const QSize room = AvailableScreenArea(this).size();
    // Nine tenths of the free screen area, so 1920 x 1080 gives 1728 x 972; the fixed size serves
    // when no screen area is known.
    resize(room.isEmpty() ? QSize(900, 700) : QSize(room.width() * 9 / 10, room.height() * 9 / 10));
    // Comes last because it uses the view, the scroll area, the label and the buttons made above.
    ShowPage(0);
}

TfrmReportPreview::~TfrmReportPreview() = default;

int TfrmReportPreview::PageCount() const
{
    return int(m_doc.Pages.size());
}

void TfrmReportPreview::ShowPage(int page)
{
    // An empty report is handled apart, since std::clamp needs a lower bound not above the upper
    // one. With 5 pages, a request for 5 gives page 4 and -1 gives page 0.
    m_page = PageCount() == 0 ? 0 : std::clamp(page, 0, PageCount() - 1);
    if (PageCount() > 0)
        m_view->SetPage(m_doc.Pages[m_page]);
    FitPage();
    UpdatePageState();
}

void TfrmReportPreview::FitPage()
{
    const QSize page = m_view->PageSize();
    // maximumViewportSize leaves scroll bars out, so the fit does not change with their
    // visibility. Twice the shadow is kept free: a 1000 x 804 viewport leaves 992 x 796, and a 794
    // x 1123 page gets the smaller ratio, 796 / 1123, about 0.71.
    const QSize room = m_scroll->maximumViewportSize() - QSize(2, 2) * TReportPageView::Shadow;
    // Also keeps the division below from meeting a zero page size; the old zoom then stays.
    if (page.isEmpty() || room.isEmpty())
        return;
    m_view->SetZoom(std::min(double(room.width()) / page.width(), double(room.height()) / page.height()));
}

void TfrmReportPreview::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    FitPage();
}

void TfrmReportPreview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FitWindowToScreen(this);
    // Fitting the window to the screen may have changed its size, so the zoom is worked out again
    // afterwards.
    FitPage();
}

void TfrmReportPreview::UpdatePageState()
{
    const int count = PageCount();
    // m_page counts from 0 and the label from 1; an empty report reads 0 / 0.
    m_pageLabel->setText(QStringLiteral("第 %1 / %2 页").arg(count ? m_page + 1 : 0).arg(count));
    m_first->setEnabled(m_page > 0);
    m_prev->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < count);
    m_last->setEnabled(m_page + 1 < count);
    m_print->setEnabled(count > 0);
    m_export->setEnabled(count > 0);
}

// False covers a cancelled file choice, a stopped export and a failed one; only the failure brings
// a message.
bool TfrmReportPreview::ExportTo(TReportExportFormat format)
{
    QString suggested = m_title.trimmed().isEmpty() ? QStringLiteral("报表") : m_title.trimmed();
    // Characters Windows does not allow in file names become underscores, so the title "a/b:c"
    // suggests "a_b_c" plus the format's suffix.
    suggested.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("_"));
    suggested += QLatin1Char('.') + ReportExportSuffix(format);
    const QString file = AskExportFile ? AskExportFile(format, suggested) : QString();
    if (file.isEmpty())
        return false;
    const TReportExportResult result =
        IsReportImageFormat(format) ? ExportImages(format, file) : ExportReport(m_doc, format, file, m_info);
    if (result.Cancelled)
        return false; // stopped by the user: nothing was written, nothing to say
    if (!result.Ok && ShowMessage)
        ShowMessage(result.Error);
    // Where the files are: images are one a page, under numbered names.
    if (result.Ok && ShowInfo) {
        QStringList files;
        for (const QString &f : result.Files)
            files << QDir::toNativeSeparators(f);
        ShowInfo(QStringLiteral("已导出到文件：%1").arg(files.join(QLatin1Char('\n'))));
    }
    return result.Ok;
}

TReportExportResult TfrmReportPreview::ExportImages(TReportExportFormat format, const QString &file)
{
    // A page an image: large reports take a while, behind the progress
    // dialog, and 取消 stops them.
    TTaskRunner runner;
    runner.Caption = QStringLiteral("导出图片");
    runner.FirstStatus = QStringLiteral("正在导出图片....");
    const int pages = PageCount();
    TReportExportResult result;
    // The work holds these locals by reference, so they must outlive it; the result is read only
    // after Run has returned.
    const TTaskResult ended = runner.Run([&] {
        // Starting at -1 makes page 0 count as new. Status and progress are posted only when the
        // page changes, while the stop request is looked up on every call. With 12 pages, page 0
        // shows as 1/12 at progress 0.
        int shown = -1;
        result = ExportReport(m_doc, format, file, m_info, [&](int page) {
            if (page != shown) {
                shown = page;
                runner.PostStatus(QStringLiteral("正在导出第%1/%2页....").arg(page + 1).arg(pages));
                runner.PostProgress(pages, page);
            }
            return !runner.StopRequested();
        });
    });
    // A failed run overrides whatever the export had put into the result, and an error text is
    // always filled in for ExportTo to show.
    if (ended == TTaskResult::Failed) {
        result.Ok = false;
        result.Error = runner.ErrorText().isEmpty() ? QStringLiteral("导出失败") : runner.ErrorText();
    } else if (!result.Ok && (ended == TTaskResult::Cancelled || runner.CancelAsked())) {
        // Only an export that stopped: one that ended before the stop came
        // has replaced its files and says where.
        result.Cancelled = true;
    }
    return result;
}

bool TfrmReportPreview::PrintDocument()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_title);
    if (!AskPrinter || !AskPrinter(printer))
        return false;
    // Both stay 0 unless the user picked a page range in the printer dialog.
    int from = 0, to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    }
    QString error;
    if (!PrintReportDocument(printer, m_doc, error, from, to)) {
        if (ShowMessage)
            ShowMessage(error);
        return false;
    }
    return true;
}
