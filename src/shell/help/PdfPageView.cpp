/*
 * Shows one PDF page as a prepared image and turns mouse input into text selections or link
 * clicks. setPage renders the page once for its zoom and turn; paintEvent only copies that image
 * and lays the marks over it. Selections, matches and links are kept in coordinates of the
 * unturned page, so toPagePoint converts mouse positions on the way in and toWidget converts
 * polygons on the way out. The document is not owned here and must outlive its use by the widget.
 */
#include "PdfPageView.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <QPdfSelection>

namespace
{
// Points to pixels at 100%: a PDF point is 1/72 inch, the screen 96 dpi.
constexpr double kPointToPixel = 96.0 / 72.0;
// The alpha of 110 in both colours lets the text below the marks show through.
const QColor kSelectionColor(0x80, 0xC0, 0xF0, 110);
const QColor kMatchColor(0x00, 0xE0, 0x00, 110);
} // namespace

PdfPageView::PdfPageView(QWidget *parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("PDF页面"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    setMouseTracking(true); // the pointer becomes a hand over a link
    // paintEvent fills the whole widget itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSizeF PdfPageView::turnedPointSize() const
{
    if (!FDoc || FPage < 0)
        return {};
    const QSizeF s = FDoc->pagePointSize(FPage);
    return FTurns % 2 ? s.transposed() : s;
}

void PdfPageView::setPage(int page, double zoom, int quarterTurns)
{
    FPage = page;
    FZoom = zoom;
    // Brings any count of turns into 0..3, negative ones too: -1 gives (-1 + 4) % 4 = 3. The
    // switches on FTurns and the cast to a rotation rely on this range.
    FTurns = ((quarterTurns % 4) + 4) % 4;
    FImage = QImage();
    // A page of 595 x 842 points at zoom 1 becomes 793 x 1123 pixels, and 1123 x 793 after one
    // quarter turn.
    const QSize px = (turnedPointSize() * FZoom * kPointToPixel).toSize();
    if (FDoc && FPage >= 0 && !px.isEmpty()) {
        QPdfDocumentRenderOptions opts;
        opts.setRotation(static_cast<QPdfDocumentRenderOptions::Rotation>(FTurns));
        opts.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
        FImage = FDoc->render(FPage, px, opts);
    }
    setFixedSize(px.isEmpty() ? QSize(0, 0) : px);
    update();
}

void PdfPageView::setSelection(const QList<QPolygonF> &bounds)
{
    FSelection = bounds;
    update();
}

void PdfPageView::setMatch(const QList<QPolygonF> &bounds)
{
    FMatch = bounds;
    update();
}

void PdfPageView::clearMarks()
{
    FSelection.clear();
    FMatch.clear();
    FSelectedText.clear();
    update();
}

// Undoes zoom and turn; it must stay the exact inverse of toWidget. On a page 600 x 800 points
// with one turn, the widget's top left corner (0, 0) maps to (0, 800), the page's bottom left, and
// toWidget maps that back to (0, 0).
QPointF PdfPageView::toPagePoint(QPointF p) const
{
    const QSizeF s = FDoc ? FDoc->pagePointSize(FPage) : QSizeF();
    const double k = FZoom * kPointToPixel;
    const QPointF q(p.x() / k, p.y() / k);
    switch (FTurns) {
    case 1:
        return {q.y(), s.height() - q.x()};
    case 2:
        return {s.width() - q.x(), s.height() - q.y()};
    case 3:
        return {s.width() - q.y(), q.x()};
    default:
        return q;
    }
}

QPolygonF PdfPageView::toWidget(const QPolygonF &poly) const
{
    const QSizeF s = FDoc ? FDoc->pagePointSize(FPage) : QSizeF();
    const double k = FZoom * kPointToPixel;
    QPolygonF out;
    for (const QPointF &q : poly) {
        QPointF t = q;
        switch (FTurns) {
        case 1:
            t = {s.height() - q.y(), q.x()};
            break;
        case 2:
            t = {s.width() - q.x(), s.height() - q.y()};
            break;
        case 3:
            t = {q.y(), s.width() - q.x()};
            break;
        default:
            break;
        }
        out << t * k;
    }
    return out;
}

void PdfPageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!FImage.isNull())
        p.drawImage(0, 0, FImage);
    p.setPen(Qt::NoPen);
    p.setBrush(kSelectionColor);
    for (const QPolygonF &poly : FSelection)
        p.drawPolygon(toWidget(poly));
    p.setBrush(kMatchColor);
    for (const QPolygonF &poly : FMatch)
        p.drawPolygon(toWidget(poly));
}

void PdfPageView::updateSelection(QPointF end)
{
    if (!FDoc || FPage < 0)
        return;
    // The start is kept in widget pixels and converted anew on each move, together with the end.
    const QPdfSelection sel = FDoc->getSelection(FPage, toPagePoint(FDragStart), toPagePoint(end));
    FSelectedText = sel.text();
    setSelection(sel.bounds());
}

void PdfPageView::mousePressEvent(QMouseEvent *e)
{
    setFocus();
    if (e->button() != Qt::LeftButton)
        return;
    FDragStart = e->position();
    FSelecting = true;
    // Only the selection goes; a search match stays marked until setMatch or clearMarks changes
    // it.
    FSelection.clear();
    FSelectedText.clear();
    update();
}

const TPdfLink *PdfPageView::linkAt(QPointF widgetPoint) const
{
    if (!FDoc || FPage < 0 || FLinks.isEmpty())
        return nullptr;
    const QSizeF s = FDoc->pagePointSize(FPage);
    // Also keeps the division below from dividing by zero.
    if (s.isEmpty())
        return nullptr;
    const QPointF p = toPagePoint(widgetPoint);
    // Link areas are fractions of the unturned page: x = 150 on a page 600 points wide is looked
    // up as 0.25.
    return PdfLinkAt(FLinks, QPointF(p.x() / s.width(), p.y() / s.height()));
}

void PdfPageView::mouseMoveEvent(QMouseEvent *e)
{
    if (FSelecting)
        updateSelection(e->position());
    else
        setCursor(linkAt(e->position()) ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void PdfPageView::mouseReleaseEvent(QMouseEvent *e)
{
    if (!FSelecting)
        return;
    FSelecting = false;
    // A click (no drag) on a link follows it.
    if ((e->position() - FDragStart).manhattanLength() < QApplication::startDragDistance()) {
        if (const TPdfLink *link = linkAt(e->position())) {
            // Copied because the pointer leads into FLinks, which a receiver of the signal may
            // replace through setLinks.
            const TPdfLink chosen = *link;
            clearMarks();
            emit LinkActivated(chosen);
            return;
        }
    }
    updateSelection(e->position());
    if (!FSelectedText.isEmpty())
        QApplication::clipboard()->setText(FSelectedText);
}

bool PdfPageView::SelectWordAt(QPointF widgetPoint)
{
    if (!FDoc || FPage < 0)
        return false;
    const QPointF at = toPagePoint(widgetPoint);
    // A selection needs two different characters: reach a little to the
    // right of the point, or to its left at the end of a line.
    int index = -1;
    const QPdfSelection right = FDoc->getSelection(FPage, at, at + QPointF(8, 0));
    if (right.isValid() && right.startIndex() >= 0) {
        index = right.startIndex();
    } else {
        const QPdfSelection left = FDoc->getSelection(FPage, at - QPointF(8, 0), at);
        if (left.isValid())
            index = left.endIndex();
    }
    const QString text = FDoc->getAllText(FPage).text();
    if (index < 0)
        return false;
    int start = index, end = start;
    if (start >= text.size() || !text.at(start).isLetterOrNumber())
        return false;
    // Widens the hit in both directions to the whole word. In "see page 12" a hit at index 5 grows
    // to 4..7, so 4 characters are selected.
    while (start > 0 && text.at(start - 1).isLetterOrNumber())
        --start;
    while (end + 1 < text.size() && text.at(end + 1).isLetterOrNumber())
        ++end;
    const QPdfSelection word = FDoc->getSelectionAtIndex(FPage, start, end - start + 1);
    FSelectedText = word.text();
    setSelection(word.bounds());
    return !FSelectedText.isEmpty();
}

void PdfPageView::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // The button release that follows then returns at once instead of replacing the word with an
    // empty drag.
    FSelecting = false;
    if (SelectWordAt(e->position()))
        QApplication::clipboard()->setText(FSelectedText);
}
