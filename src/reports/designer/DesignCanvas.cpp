/*
 * Paints a report template as a page of band strips and turns presses, drags and drops on it into
 * edits of the design document. No items are put into the scene: drawBackground paints from the
 * template, and hit testing uses the same band geometry, so the two must stay in step. A press
 * chooses the kind of drag and notes its start, moves change just the offset used for the preview,
 * and the release hands the result to the document. The document's Changed signal then leads back
 * to Rebuild, which refits the scene and drops references that no longer resolve. Object positions
 * are relative to their band's body.
 */
#include "reports/designer/DesignCanvas.h"

#include "reports/designer/DesignObjectPainter.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QGraphicsScene>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace
{

constexpr double kCaptionHeight = 16; // the strip naming a band, design only
constexpr double kGrip = 3;           // how near a line a press takes it
// Side of the square resize handle in scene units, centred on the object's corner, so half of it
// (3) lies outside the object.
constexpr double kHandle = 6;

// Decodes a literal as UTF-8, which the Chinese captions below depend on.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

QString bandKindName(TReportBandKind kind)
{
    switch (kind) {
    case TReportBandKind::ReportTitle:
        return S("报表标题");
    case TReportBandKind::PageHeader:
        return S("页眉");
    case TReportBandKind::MasterData:
        return S("主数据");
    case TReportBandKind::DetailData:
        return S("明细数据");
    case TReportBandKind::ReportSummary:
        return S("报表合计");
    case TReportBandKind::PageFooter:
        return S("页脚");
    }
    // A kind without a case gives an empty name, so the caption then shows just the band's number
    // and data set.
    return QString();
}

} // namespace

// The document is borrowed, must not be null and must outlive the canvas's use of it. The scene
// gets the view as its parent because setScene does not take ownership.
TDesignCanvas::TDesignCanvas(TDesignDocument *doc, QWidget *parent) : QGraphicsView(parent), m_doc(doc)
{
    setScene(new QGraphicsScene(this));
    setAcceptDrops(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Selection frames and drag lines can change anywhere on the page without a scene item
    // reporting it, so the whole viewport is repainted.
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setRenderHint(QPainter::Antialiasing);
    // Without tracking, move events arrive just while a button is held, which is all the drags
    // need.
    setMouseTracking(false);
    setAccessibleName(S("报表页面"));
    connect(m_doc, &TDesignDocument::Changed, this, &TDesignCanvas::Rebuild);
    // The signal reports later changes only, so the first scene size has to be computed here.
    Rebuild();
}

void TDesignCanvas::Rebuild()
{
    const TReportTemplate &t = m_doc->Template();
    // The page is drawn at paper height unless the stacked captions and bands plus the bottom
    // margin need more; then the sheet grows so that the last band stays reachable.
    double bottom = t.Page.TopMargin * kReportUnitsPerMm;
    for (const TReportBand &b : t.Bands)
        bottom += kCaptionHeight + b.Height;
    const double height =
        std::max(t.Page.PaperHeight * kReportUnitsPerMm, bottom + t.Page.BottomMargin * kReportUnitsPerMm);
    // Leaves 20 units of surround on each side of the sheet. drawBackground takes the same 20 off
    // the scene's bottom to find the sheet's end, so change both together.
    scene()->setSceneRect(QRectF(-20, -20, t.Page.PaperWidth * kReportUnitsPerMm + 40, height + 40));
    PruneSelection();
    viewport()->update();
}

// References are positions (band and object index), so an edit in the document can leave some
// naming nothing. Those are dropped, and the signal is sent only if the count fell.
void TDesignCanvas::PruneSelection()
{
    const int before = int(m_selection.size());
    m_selection.removeIf([this](const TDesignRef &r) { return !m_doc->Object(r); });
    // Corrected before the signal below, so listeners don't read a band index past the end.
    if (m_band >= m_doc->Template().Bands.size())
        m_band = -1;
    if (before != m_selection.size())
        emit SelectionChanged();
}

void TDesignCanvas::SetSelection(const QList<TDesignRef> &refs)
{
    m_selection = refs;
    PruneSelection();
    // The current band follows the first reference that survived pruning; an empty selection
    // leaves the band as it was.
    if (!m_selection.isEmpty())
        m_band = m_selection.first().Band;
    // Starts the range at the single cell in column 0, row 0, so a table selected from code has a
    // valid cell range at once.
    m_cells = QRect(0, 0, 1, 1);
    viewport()->update();
    emit SelectionChanged();
}

// The top left of a band's body, below its caption. For band 1 after a band of height 30, y is the
// top margin + (16 + 30) + 16, that is 62 below the margin.
QPointF TDesignCanvas::BandOrigin(int band) const
{
    const TReportTemplate &t = m_doc->Template();
    double y = t.Page.TopMargin * kReportUnitsPerMm;
    for (int i = 0; i < band && i < t.Bands.size(); ++i)
        y += kCaptionHeight + t.Bands.at(i).Height;
    return QPointF(t.Page.LeftMargin * kReportUnitsPerMm, y + kCaptionHeight);
}

QRectF TDesignCanvas::BandRect(int band) const
{
    const TReportBand *b = m_doc->Band(band);
    if (!b)
        return {};
    return QRectF(BandOrigin(band),
                  QSizeF(m_doc->Template().Page.PrintableWidth() * kReportUnitsPerMm, b->Height));
}

// Finds the band whose body holds the point, with a small grip at the left and right. Captions
// belong to no band and give -1. On a miss the local point is left untouched; on a hit near the
// left edge its x can be slightly negative.
int TDesignCanvas::BandAt(QPointF scenePos, QPointF *local) const
{
    for (int i = 0; i < m_doc->Template().Bands.size(); ++i) {
        const QRectF r = BandRect(i);
        if (scenePos.y() >= r.top() && scenePos.y() <= r.bottom() && scenePos.x() >= r.left() - kGrip &&
            scenePos.x() <= r.right() + kGrip) {
            if (local)
                *local = scenePos - r.topLeft();
            return i;
        }
    }
    return -1;
}

QPoint TDesignCanvas::ViewPointOf(int band, QPointF local) const
{
    return mapFromScene(BandOrigin(band) + local);
}

int TDesignCanvas::ObjectAt(int band, QPointF local) const
{
    const TReportBand *b = m_doc->Band(band);
    if (!b)
        return -1;
    // The topmost (last drawn) first; thin lines get a grip.
    for (int i = int(b->Objects.size()) - 1; i >= 0; --i)
        if (TDesignDocument::ObjectRect(b->Objects.at(i))
                .adjusted(-kGrip, -kGrip, kGrip, kGrip)
                .contains(local))
            return i;
    return -1;
}

QRectF TDesignCanvas::HandleRect(const TDesignRef &ref) const
{
    const TReportObject *o = m_doc->Object(ref);
    // A timetable gets no handle: the empty rectangle contains no point, so a press can't start a
    // resize on it.
    if (!o || TDesignDocument::IsTimetable(*o))
        return {};
    const QPointF corner = BandOrigin(ref.Band) + TDesignDocument::ObjectRect(*o).bottomRight();
    return QRectF(corner - QPointF(kHandle / 2, kHandle / 2), QSizeF(kHandle, kHandle));
}

// Looks for the right edge of a column or the lower edge of a row near the point; the table's own
// left and top edges don't count. With widths 40 and 60, x = 98 is 2 from the edge at 100 and
// gives column 1. Columns are tried first, so they win where lines cross. The outputs are set only
// when true is returned.
bool TDesignCanvas::GridLineAt(const TDesignRef &ref, QPointF local, TDrag &kind, int &index) const
{
    const TReportObject *o = m_doc->Object(ref);
    if (!o || o->Kind != TReportObjectKind::Table || TDesignDocument::IsTimetable(*o))
        return false;
    const QPointF p = local - QPointF(o->Left, o->Top);
    const TReportTable &t = o->Table;
    if (p.y() < -kGrip || p.y() > t.TotalHeight() + kGrip || p.x() < -kGrip || p.x() > t.TotalWidth() + kGrip)
        return false;
    double x = 0;
    for (int c = 0; c < t.ColumnCount(); ++c) {
        x += t.ColumnWidth(c);
        if (std::abs(p.x() - x) <= kGrip) {
            kind = TDrag::Column;
            index = c;
            return true;
        }
    }
    double y = 0;
    for (int r = 0; r < t.RowCount(); ++r) {
        y += t.RowHeight(r);
        if (std::abs(p.y() - y) <= kGrip) {
            kind = TDrag::Row;
            index = r;
            return true;
        }
    }
    return false;
}

// Turns a point into a cell by walking the widths and heights. With widths 50, 30 and 40, x = 60
// passes the first column and stops in column 1. The walk stops at the last column and row, so a
// point just outside the table still picks an edge cell.
void TDesignCanvas::PickCell(const TDesignRef &ref, QPointF local, bool extend)
{
    const TReportObject *o = m_doc->Object(ref);
    if (!o || o->Kind != TReportObjectKind::Table)
        return;
    const QPointF p = local - QPointF(o->Left, o->Top);
    int col = 0, row = 0;
    for (double x = 0; col < o->Table.ColumnCount() - 1 && x + o->Table.ColumnWidth(col) <= p.x(); ++col)
        x += o->Table.ColumnWidth(col);
    for (double y = 0; row < o->Table.RowCount() - 1 && y + o->Table.RowHeight(row) <= p.y(); ++row)
        y += o->Table.RowHeight(row);
    if (extend && m_cells.isValid()) {
        // The range spans from its present top left to the clicked cell, both included: from
        // column 1, row 1 a Shift-click on column 3, row 2 covers columns 1 to 3 and rows 1 to 2.
        const QPoint anchor = m_cells.topLeft();
        m_cells = QRect(QPoint(std::min(anchor.x(), col), std::min(anchor.y(), row)),
                        QPoint(std::max(anchor.x(), col), std::max(anchor.y(), row)));
    } else {
        m_cells = QRect(col, row, 1, 1);
    }
}

void TDesignCanvas::drawBackground(QPainter *painter, const QRectF &rect)
{
    painter->fillRect(rect, QColor(160, 160, 160));
    const TReportTemplate &t = m_doc->Template();
    const double u = kReportUnitsPerMm;
    const QRectF sheet(0, 0, t.Page.PaperWidth * u, scene()->sceneRect().bottom() - 20);
    painter->fillRect(sheet.translated(3, 3), QColor(110, 110, 110));
    painter->fillRect(sheet, Qt::white);
    painter->setPen(QPen(QColor(180, 180, 180), 0.5, Qt::DashLine));
    painter->drawRect(sheet.adjusted(t.Page.LeftMargin * u, t.Page.TopMargin * u, -t.Page.RightMargin * u,
                                     -t.Page.BottomMargin * u));

    QFont captionFont = painter->font();
    captionFont.setPixelSize(10);
    for (int i = 0; i < t.Bands.size(); ++i) {
        const TReportBand &b = t.Bands.at(i);
        const QRectF body = BandRect(i);
        const QRectF caption(body.left(), body.top() - kCaptionHeight, body.width(), kCaptionHeight);
        painter->fillRect(caption, i == m_band ? QColor(170, 200, 240) : QColor(215, 228, 245));
        painter->setPen(Qt::black);
        painter->setFont(captionFont);
        // The band's kind in words, numbered as its name is ("MasterData1"
        // shows as "主数据1").
        qsizetype digits = b.Name.size();
        while (digits > 0 && b.Name.at(digits - 1).isDigit())
            --digits;
        QString label = bandKindName(b.Kind) + b.Name.mid(digits);
        if (!b.DataSet.isEmpty())
            label += QStringLiteral(" [%1]").arg(b.DataSet);
        painter->drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, label);
        painter->setPen(QPen(QColor(150, 170, 200), 0.5));
        painter->drawRect(body);
        painter->save();
        // Keeps objects from painting over neighbouring bands; the extra unit leaves room for
        // lines lying on the band's edge. The restore below lifts the clip before the selection is
        // drawn, which may reach outside its band.
        painter->setClipRect(body.adjusted(-1, -1, 1, 1));
        for (const TReportObject &o : b.Objects)
            PaintDesignObject(*painter, o, body.topLeft());
        painter->restore();
    }

    // The selection, where a drag would leave it.
    for (const TDesignRef &ref : m_selection) {
        const TReportObject *o = m_doc->Object(ref);
        if (!o)
            continue;
        QRectF r = TDesignDocument::ObjectRect(*o).translated(BandOrigin(ref.Band));
        if (m_drag == TDrag::Move)
            r.translate(m_delta);
        else if (m_drag == TDrag::Resize)
            r.setBottomRight(r.bottomRight() + m_delta);
        painter->setPen(QPen(QColor(0, 90, 220), 1, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r);
        if (!TDesignDocument::IsTimetable(*o))
            painter->fillRect(
                QRectF(r.bottomRight() - QPointF(kHandle / 2, kHandle / 2), QSizeF(kHandle, kHandle)),
                QColor(0, 90, 220));
        // Cells are shaded only for a table selected alone, since there is one range for the whole
        // canvas. Starting from r makes the shading follow a move.
        if (o->Kind == TReportObjectKind::Table && m_selection.size() == 1 && m_cells.isValid()) {
            double x = r.left(), y = r.top(), w = 0, h = 0;
            for (int c = 0; c < m_cells.left(); ++c)
                x += o->Table.ColumnWidth(c);
            for (int c = m_cells.left(); c <= m_cells.right(); ++c)
                w += o->Table.ColumnWidth(c);
            for (int rr = 0; rr < m_cells.top(); ++rr)
                y += o->Table.RowHeight(rr);
            for (int rr = m_cells.top(); rr <= m_cells.bottom(); ++rr)
                h += o->Table.RowHeight(rr);
            painter->fillRect(QRectF(x, y, w, h), QColor(0, 90, 220, 40));
        }
    }
    // These drags leave the drawn bands and tables unchanged until release, so a line across the
    // scene shows where the edge would land.
    if (m_drag == TDrag::Band || m_drag == TDrag::Column || m_drag == TDrag::Row) {
        painter->setPen(QPen(QColor(220, 40, 40), 1, Qt::DashLine));
        const QPointF p = m_pressScene + m_delta;
        const QRectF view = scene()->sceneRect();
        if (m_drag == TDrag::Column)
            painter->drawLine(QPointF(p.x(), view.top()), QPointF(p.x(), view.bottom()));
        else
            painter->drawLine(QPointF(view.left(), p.y()), QPointF(view.right(), p.y()));
    }
}

// The tests run in a fixed order: corner handle, band edge, empty area, armed tool, grid line,
// object. The narrow targets come before the objects they overlap; otherwise a press on them would
// start a move.
void TDesignCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    const QPointF sp = mapToScene(event->position().toPoint());
    m_pressScene = sp;
    m_delta = QPointF();
    m_drag = TDrag::None;

    // A selected object's corner handle first, then a band's lower edge.
    if (!m_tool)
        for (int i = 0; i < m_selection.size(); ++i)
            if (HandleRect(m_selection.at(i)).contains(sp)) {
                m_drag = TDrag::Resize;
                m_dragIndex = i;
                return;
            }
    for (int i = 0; i < m_doc->Template().Bands.size(); ++i) {
        const QRectF r = BandRect(i);
        if (sp.x() >= r.left() && sp.x() <= r.right() && std::abs(sp.y() - r.bottom()) <= kGrip) {
            m_drag = TDrag::Band;
            m_dragIndex = i;
            return;
        }
    }
    QPointF local;
    const int band = BandAt(sp, &local);
    if (band < 0) {
        m_selection.clear();
        m_band = -1;
        viewport()->update();
        emit SelectionChanged();
        return;
    }
    if (m_tool) {
        const TDesignTool tool = *m_tool;
        // A tool places one object and is then disarmed. The return below leaves the drag at None,
        // so the placing click can't also move the new object.
        m_tool.reset();
        const int index = m_doc->AddObject(band, TDesignDocument::NewObject(tool, local));
        SetSelection(index >= 0 ? QList<TDesignRef>{{band, index}} : QList<TDesignRef>{});
        m_band = band;
        return;
    }
    // Grid lines react only in a table already selected alone, so the first press on a table
    // selects it even on a line.
    if (m_selection.size() == 1 && m_selection.first().Band == band) {
        TDrag kind = TDrag::None;
        int index = -1;
        if (GridLineAt(m_selection.first(), local, kind, index)) {
            m_drag = kind;
            m_dragIndex = index;
            return;
        }
    }
    const int object = ObjectAt(band, local);
    m_band = band;
    if (object < 0) {
        m_selection.clear();
        viewport()->update();
        emit SelectionChanged();
        return;
    }
    const TDesignRef ref{band, object};
    // Worked out before the selection changes: Shift extends the range only if this object was
    // already the sole selection.
    const bool extendCells =
        (event->modifiers() & Qt::ShiftModifier) && m_selection == QList<TDesignRef>{ref};
    // Ctrl toggles the object. Without Ctrl, a press on an object already selected keeps the whole
    // selection, so several objects can be dragged together.
    if (event->modifiers() & Qt::ControlModifier) {
        if (m_selection.contains(ref))
            m_selection.removeAll(ref);
        else
            m_selection << ref;
    } else if (!m_selection.contains(ref)) {
        m_selection = {ref};
        // PickCell returns early for anything but a table, so this clears the range left by a
        // former table.
        m_cells = QRect();
    }
    if (m_selection == QList<TDesignRef>{ref})
        PickCell(ref, local, extendCells);
    // An object that Ctrl has just removed from the selection must not start a move of the others.
    m_drag = m_selection.contains(ref) ? TDrag::Move : TDrag::None;
    viewport()->update();
    emit SelectionChanged();
}

void TDesignCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (m_drag == TDrag::None) {
        QGraphicsView::mouseMoveEvent(event);
        return;
    }
    // Measured from the press each time, not added up step by step, so rounding doesn't build up.
    m_delta = mapToScene(event->position().toPoint()) - m_pressScene;
    viewport()->update();
}

void TDesignCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_drag == TDrag::None || event->button() != Qt::LeftButton) {
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    const TDrag drag = m_drag;
    // Cleared before the edit, so a repaint shows the document's new geometry without the preview
    // offset added again.
    m_drag = TDrag::None;
    const QPointF d = mapToScene(event->position().toPoint()) - m_pressScene;
    // A click that barely moved is a click, not an edit.
    const QPoint moved = mapFromScene(m_pressScene + d) - mapFromScene(m_pressScene);
    if (moved.manhattanLength() < QApplication::startDragDistance()) {
        viewport()->update();
        return;
    }
    switch (drag) {
    case TDrag::Move:
        m_doc->MoveObjects(m_selection, d.x(), d.y());
        break;
    case TDrag::Resize: {
        // Looked up again by index, as the selection may have been pruned since the press. The top
        // left stays fixed and the lower right corner takes the drag.
        const TDesignRef ref = m_selection.value(m_dragIndex);
        if (const TReportObject *o = m_doc->Object(ref)) {
            QRectF r(o->Left, o->Top, o->Width, o->Height);
            r.setBottomRight(r.bottomRight() + d);
            m_doc->SetGeometry(ref, r);
        }
        break;
    }
    case TDrag::Band:
        // The new height is the old one plus the vertical drag: 40 dragged up by 10 asks for 30.
        if (const TReportBand *b = m_doc->Band(m_dragIndex))
            m_doc->SetBandHeight(m_dragIndex, b->Height + d.y());
        break;
    case TDrag::Column:
        // The dragged line is this column's right edge, so its width takes the horizontal drag: 50
        // moved right by 12 asks for 62. Rows work the same way with the vertical part.
        if (const TReportObject *o = m_doc->Object(m_selection.value(0)))
            m_doc->SetColumnWidth(m_selection.first(), m_dragIndex,
                                  o->Table.ColumnWidth(m_dragIndex) + d.x());
        break;
    case TDrag::Row:
        if (const TReportObject *o = m_doc->Object(m_selection.value(0)))
            m_doc->SetRowHeight(m_selection.first(), m_dragIndex, o->Table.RowHeight(m_dragIndex) + d.y());
        break;
    case TDrag::None:
        break;
    }
    viewport()->update();
}

// Only the data format is checked on entry; whether the pointer is over a band is decided on each
// move.
void TDesignCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(QString::fromLatin1(kDesignFieldMime)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TDesignCanvas::dragMoveEvent(QDragMoveEvent *event)
{
    const bool onBand = BandAt(mapToScene(event->position().toPoint())) >= 0;
    if (onBand && event->mimeData()->hasFormat(QString::fromLatin1(kDesignFieldMime)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TDesignCanvas::dropEvent(QDropEvent *event)
{
    QPointF local;
    const int band = BandAt(mapToScene(event->position().toPoint()), &local);
    const QByteArray data = event->mimeData()->data(QString::fromLatin1(kDesignFieldMime));
    // The payload is UTF-8 text of two parts split by one tab, handed to AddField in that order.
    // Data in another format comes back empty, splits into one part and is refused.
    const QStringList parts = QString::fromUtf8(data).split(QLatin1Char('\t'));
    if (band < 0 || parts.size() != 2) {
        event->ignore();
        return;
    }
    // A negative index means nothing was added, and the selection then stays as it was.
    const int index = m_doc->AddField(band, local, parts.at(0), parts.at(1));
    if (index >= 0)
        SetSelection({{band, index}});
    event->acceptProposedAction();
}
