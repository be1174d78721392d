/*
 * Drives paging, zoom, rotation, text search and keyboard control of the help reader. Buttons,
 * keys, the page prompt and the search all end in ShowPage, which checks the number and lets
 * pageChanged refresh the controls, the marks and the bookmark tree before layoutPage draws. FPage
 * counts from 1, while the document, the page view and FMatchPage count from 0, hence the many
 * FPage - 1. Zoom is not stored as a choice of its own: layoutPage reads it from the combo box
 * each time.
 */
#include "frmhelpreader.h"

#include "HelpManual.h"
#include "PdfPageView.h"
#include "core/util/Zstd.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPdfDocument>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>
#include <QTreeWidget>

#include <exception>
#include <functional>

namespace
{
// Indexed by the combo box entry: 0 to 9 are these fixed factors, 10 to 12 the modes worked out in
// layoutPage. The box's entries must keep this order.
const double kZoomFactors[] = {0.1, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 2, 4, 8};
constexpr int kActualSize = 10, kZoomToPage = 11, kFitWidth = 12;
constexpr int kLastListedZoom = 9;
} // namespace

QString Tfrmhelpreader::PageCaptionText(int page, int count)
{
    return QStringLiteral("第%1页/共%2页").arg(page).arg(count);
}

void Tfrmhelpreader::ShowPage(int page)
{
    // With no document the count is 0, so every number is turned away here.
    if (page < 1 || page > PageCount())
        return;
    FPage = page;
    pageChanged();
}

void Tfrmhelpreader::pageChanged()
{
    const int count = PageCount();
    for (QWidget *w : std::initializer_list<QWidget *>{SpeedButtonSaveAs, SpeedButtonPrint, ComboBoxZoom,
                                                       SpeedButtonRotateLeft, SpeedButtonRotateRight})
        w->setEnabled(count > 0);
    SpeedButtonFirstPage->setEnabled(FPage > 1);
    SpeedButtonPreviousPage->setEnabled(FPage > 1);
    SpeedButtonNextPage->setEnabled(FPage < count);
    SpeedButtonLastPage->setEnabled(FPage < count);
    SpeedButtonPageNumber->setText(PageCaptionText(FPage, count));
    SpeedButtonPageNumber->setEnabled(count > 1);
    SpeedButtonSearch->setEnabled(count > 0 && !EditSearch->text().isEmpty());
    // Marks belong to the page just left, so a search has to set its highlight after this has run.
    PdfView->clearMarks();
    // Once the user leaves the page of the last match, the next search there starts at the top of
    // the page again.
    if (FMatchPage != FPage - 1)
        FMatchStart = -1;
    layoutPage();
    if (!FFromTree)
        selectTreeNodeForPage();
}

void Tfrmhelpreader::selectTreeNodeForPage()
{
    TreeViewBookmarks->clearSelection();
    // Walks back to the nearest page that has a bookmark: with nodes on pages 1 and 5, page 7
    // selects the one of page 5. If none is found, the selection stays empty.
    for (int p = FPage; p >= 1; --p) {
        if (p <= FPageNodes.size() && FPageNodes[p - 1]) {
            TreeViewBookmarks->setCurrentItem(FPageNodes[p - 1]);
            return;
        }
    }
}

void Tfrmhelpreader::layoutPage()
{
    const int index = ComboBoxZoom->currentIndex();
    SpeedButtonZoomIn->setEnabled(PageCount() > 0 && index < kLastListedZoom);
    SpeedButtonZoomOut->setEnabled(PageCount() > 0 && index >= 1 && index <= kLastListedZoom);
    if (PageCount() == 0)
        return;
    // Set at scale 1 first, because the fit modes need the page size after rotation; the real zoom
    // follows below.
    PdfView->setPage(FPage - 1, 1, FTurns);
    const QSizeF points = PdfView->turnedPointSize();
    const QSize area = ScrollBox->viewport()->size() - QSize(8, 8);
    // PDF points are 1/72 inch and are turned into pixels at 96 per inch: 595×842 points become
    // about 793×1123. In an area 800 wide, fit width then gives a zoom of about 1.01.
    const QSizeF atOne = points * (96.0 / 72.0);
    if (index >= 0 && index <= kLastListedZoom)
        FZoom = kZoomFactors[index];
    else if (index == kActualSize)
        FZoom = 1;
    else if (index == kZoomToPage)
        FZoom = qMin(area.width() / atOne.width(), area.height() / atOne.height());
    else if (index == kFitWidth)
        FZoom = area.width() / atOne.width();
    // A very small window makes the area tiny or even negative; the floor keeps the zoom above
    // zero.
    FZoom = qMax(FZoom, 0.01);
    ScrollBox->setAlignment(index == kZoomToPage ? Qt::AlignCenter : (Qt::AlignHCenter | Qt::AlignTop));
    PdfView->setPage(FPage - 1, FZoom, FTurns);
    PdfView->setLinks(PageLinks(FPage - 1));
}

void Tfrmhelpreader::zoomStep(int delta)
{
    const int index = ComboBoxZoom->currentIndex();
    // The computed modes have no neighbouring step, so stepping works only from a listed factor
    // and stops at either end of the list.
    if (index < 0 || index > kLastListedZoom)
        return;
    ComboBoxZoom->setCurrentIndex(qBound(0, index + delta, kLastListedZoom));
}

void Tfrmhelpreader::turn(int delta)
{
    // The 4 is added because % keeps the sign in C++: a left turn from 0 gives (0 - 1 + 4) % 4 = 3
    // instead of -1.
    FTurns = (FTurns + delta + 4) % 4;
    layoutPage();
}

void Tfrmhelpreader::askPageNumber()
{
    const auto text =
        AskText(QStringLiteral("转到页"), QStringLiteral("页码："), QString::number(FPage), false);
    if (!text)
        return;
    bool ok = false;
    const int page = text->trimmed().toInt(&ok);
    // Text that is no number is ignored, and a number outside the document is dropped by ShowPage.
    if (ok)
        ShowPage(page);
}

void Tfrmhelpreader::setBusy(bool busy, int maximum)
{
    PanelButtons->setVisible(!busy);
    PanelCancel->setVisible(busy);
    ProgressBar->setRange(0, qMax(0, maximum));
    ProgressBar->setValue(0);
    // Cleared at both the start and the end of a job, so a caller must read FCancel before it
    // calls setBusy(false).
    FCancel = false;
}

// Searches from the current page to the end without wrapping round, ignoring case. False covers an
// empty search text, an empty document, a cancelled search and no match.
bool Tfrmhelpreader::SearchNext()
{
    const QString needle = EditSearch->text();
    if (needle.isEmpty() || PageCount() == 0)
        return false;
    setBusy(true, PageCount() - FPage);
    int page = FPage - 1;
    // On the page of the last match the search goes on one character after it, so a repeated call
    // finds the next one; elsewhere it starts at 0.
    int from = (FMatchPage == page && FMatchStart >= 0) ? FMatchStart + 1 : 0;
    bool found = false;
    while (page < PageCount() && !FCancel) {
        const QString text = FDoc->getAllText(page).text();
        const int at = text.indexOf(needle, from, Qt::CaseInsensitive);
        if (at >= 0) {
            FMatchPage = page;
            // ShowPage clears the marks through pageChanged, so the match is recorded and
            // highlighted only afterwards.
            ShowPage(page + 1);
            FMatchStart = at;
            PdfView->setMatch(FDoc->getSelectionAtIndex(page, at, int(needle.size())).bounds());
            found = true;
            break;
        }
        ++page;
        from = 0;
        ProgressBar->setValue(ProgressBar->value() + 1);
        // Lets the progress bar paint and a click on cancel set FCancel. The loop runs on its own
        // page counter, so it does not depend on FPage while events are handled.
        QApplication::processEvents();
    }
    // Saved now because setBusy resets the flag, and a cancelled search must not report that
    // nothing was found.
    const bool cancelled = FCancel;
    setBusy(false, 0);
    if (!found && !cancelled)
        ShowMessage(QStringLiteral("没有找到要查找的文字"));
    return found;
}

void Tfrmhelpreader::searchClicked()
{
    SearchNext();
}
void Tfrmhelpreader::splitClicked()
{
    int nodes = 0;
    for (QTreeWidgetItemIterator it(TreeViewBookmarks); *it; ++it)
        ++nodes;
    if (nodes == 1)
        ShowMessage(QStringLiteral("你还没对该进行处理！"));
}

bool Tfrmhelpreader::pageKey(QKeyEvent *e)
{
    const bool inSearch = EditSearch->hasFocus();
    // Answers true even when the button is disabled, so a paging key on the first or last page is
    // used up and does not scroll instead.
    auto press = [](QToolButton *b) {
        if (b->isEnabled())
            b->click();
        return true;
    };
    switch (e->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_Up:
        return press(SpeedButtonPreviousPage);
    case Qt::Key_PageDown:
    case Qt::Key_Down:
        return press(SpeedButtonNextPage);
    case Qt::Key_Left:
        // Left, Right, Home and End belong to the text cursor while the search box has the focus;
        // the vertical keys turn pages even then.
        return !inSearch && press(SpeedButtonPreviousPage);
    case Qt::Key_Right:
        return !inSearch && press(SpeedButtonNextPage);
    case Qt::Key_Home:
        return !inSearch && press(SpeedButtonFirstPage);
    case Qt::Key_End:
        return !inSearch && press(SpeedButtonLastPage);
    default:
        return false;
    }
}

void Tfrmhelpreader::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    if (!pageKey(e))
        QWidget::keyPressEvent(e);
}

bool Tfrmhelpreader::eventFilter(QObject *watched, QEvent *e)
{
    // The scroll area would take the paging keys for scrolling.
    if ((watched == PdfView || watched == ScrollBox) && e->type() == QEvent::KeyPress)
        return pageKey(static_cast<QKeyEvent *>(e));
    // A click beside the page gives the page the keys.
    if (watched == ScrollBox->viewport() && e->type() == QEvent::MouseButtonPress)
        PdfView->setFocus();
    return QWidget::eventFilter(watched, e);
}

void Tfrmhelpreader::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The fit modes depend on the size of the viewport, so the zoom is worked out again at each
    // resize.
    if (PageCount() > 0)
        layoutPage();
}
