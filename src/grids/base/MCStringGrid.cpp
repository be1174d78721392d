/*
 * Shows the text model as a table with header cells, merged ranges and pictures laid over cells.
 * Sizes and hidden flags live in the model and are copied to the view, all of them again after
 * each model reset. IsMerged asks the OnMergeCells handler afresh, while BuildMerges records the
 * answers as spans and in m_ranges and m_rangeOfCell, which CellRect and CellState read. A reset
 * drops those records, so BuildMerges has to run again after a change of size. The delegate paints
 * through DrawCell and DrawCellText; paintEvent then adds the pictures.
 */
#include "grids/base/MCStringGrid.h"

#include "grids/base/MCGridDelegate.h"
#include "grids/base/MCGridModel.h"
#include "shell/images/ShellImages.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace
{
const QColor kGridLine(0xC0, 0xC0, 0xC0);
}

TMCStringGrid::TMCStringGrid(QWidget *parent) : QTableView(parent), m_model(new TMCGridModel(this))
{
    setModel(m_model);
    setItemDelegate(new TMCGridDelegate(this));
    setShowGrid(false); // DrawCell draws the lines, so a range has none inside
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // The style's own minimum would otherwise keep a section from getting as narrow as the model
    // says, down to 0.
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAccessibleName(QStringLiteral("表格"));
    // Connected after setModel, so the headers have already renewed their sections when
    // applyGeometry sets sizes on them.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TMCStringGrid::applyGeometry);
}

TMCStringGrid::~TMCStringGrid() = default;

int TMCStringGrid::ColCount() const
{
    return m_model->ColCount();
}

int TMCStringGrid::RowCount() const
{
    return m_model->RowCount();
}

void TMCStringGrid::SetColCount(int count)
{
    m_model->SetSize(count, m_model->RowCount());
}

void TMCStringGrid::SetRowCount(int count)
{
    m_model->SetSize(m_model->ColCount(), count);
}

int TMCStringGrid::FixedCols() const
{
    return m_model->FixedCols;
}

int TMCStringGrid::FixedRows() const
{
    return m_model->FixedRows;
}

void TMCStringGrid::SetFixedCols(int count)
{
    // A new count needs no reset: the model's flags, CellState and isSelectable read it on each
    // call, so a repaint is enough.
    m_model->FixedCols = qMax(0, count);
    viewport()->update();
}

void TMCStringGrid::SetFixedRows(int count)
{
    m_model->FixedRows = qMax(0, count);
    viewport()->update();
}

int TMCStringGrid::ColWidths(int ACol) const
{
    return m_model->ColWidth(ACol);
}

int TMCStringGrid::RowHeights(int ARow) const
{
    return m_model->RowHeight(ARow);
}

void TMCStringGrid::SetColWidths(int ACol, int width)
{
    if (ACol < 0 || ACol >= ColCount())
        return;
    m_model->SetColWidth(ACol, width);
    // The width is read back from the model because a negative one has become 0 there.
    setColumnWidth(ACol, m_model->ColWidth(ACol));
}

void TMCStringGrid::SetRowHeights(int ARow, int height)
{
    if (ARow < 0 || ARow >= RowCount())
        return;
    m_model->SetRowHeight(ARow, height);
    setRowHeight(ARow, m_model->RowHeight(ARow));
}

void TMCStringGrid::SetDefaultColWidth(int width)
{
    // Only the columns present now are set; ones added later start at
    // TMCGridModel::DefaultColWidth.
    for (int c = 0; c < ColCount(); ++c)
        SetColWidths(c, width);
}

void TMCStringGrid::SetDefaultRowHeight(int height)
{
    for (int r = 0; r < RowCount(); ++r)
        SetRowHeights(r, height);
}

bool TMCStringGrid::ColHidden(int ACol) const
{
    return m_model->ColHidden(ACol);
}

bool TMCStringGrid::RowHidden(int ARow) const
{
    return m_model->RowHidden(ARow);
}

void TMCStringGrid::SetColHidden(int ACol, bool hidden)
{
    if (ACol < 0 || ACol >= ColCount())
        return;
    m_model->SetColHidden(ACol, hidden);
    setColumnHidden(ACol, hidden);
}

void TMCStringGrid::SetRowHidden(int ARow, bool hidden)
{
    if (ARow < 0 || ARow >= RowCount())
        return;
    m_model->SetRowHidden(ARow, hidden);
    QTableView::setRowHidden(ARow, hidden);
}

void TMCStringGrid::applyGeometry()
{
    // A reset renews the header sections and drops the spans.
    clearSpans();
    // Both hold positions that were worked out for the former size of the table.
    m_ranges.clear();
    m_rangeOfCell.clear();
    for (int c = 0; c < ColCount(); ++c) {
        setColumnWidth(c, m_model->ColWidth(c));
        setColumnHidden(c, m_model->ColHidden(c));
    }
    for (int r = 0; r < RowCount(); ++r) {
        setRowHeight(r, m_model->RowHeight(r));
        QTableView::setRowHidden(r, m_model->RowHidden(r));
    }
}

QString TMCStringGrid::Cells(int ACol, int ARow) const
{
    int left = ACol, top = ARow, right = ACol, bottom = ARow;
    // The lock test stops a recursion: a handler that reads Cells to compare neighbours would
    // otherwise be called again from its own read.
    if (m_mergeLock == 0 && IsMerged(ACol, ARow, left, top, right, bottom))
        return m_model->Text(left, top);
    return m_model->Text(ACol, ARow);
}

void TMCStringGrid::SetCells(int ACol, int ARow, const QString &text)
{
    // The text goes to the very cell given, even inside a merged range, where Cells reads the
    // top-left cell instead.
    m_model->SetText(ACol, ARow, text);
}

void TMCStringGrid::ClearCells()
{
    m_model->ClearTexts();
}

int TMCStringGrid::Col() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() : -1;
}

int TMCStringGrid::Row() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TMCStringGrid::SetCurrentCell(int ACol, int ARow)
{
    const QModelIndex i = m_model->index(ARow, ACol);
    // A position outside the grid gives an invalid index, and the cursor stays where it was.
    if (i.isValid())
        setCurrentIndex(i);
}

void TMCStringGrid::SetColSpanning(bool on)
{
    // IsMerged follows the switch from its next call on, but spans already set stay until
    // BuildMerges or a model reset clears them.
    m_colSpanning = on;
}

bool TMCStringGrid::IsMerged(int ACol, int ARow, int &ALeft, int &ATop, int &ARight, int &ABottom) const
{
    // The bounds start as the cell alone, so callers can use them whatever the result, and a
    // handler that changes nothing means "not merged".
    ALeft = ARight = ACol;
    ATop = ABottom = ARow;
    if (!m_colSpanning || !OnMergeCells)
        return false;
    // While the handler runs, cell reads give each cell's own text.
    ++m_mergeLock;
    OnMergeCells(const_cast<TMCStringGrid *>(this), ACol, ARow, ALeft, ATop, ARight, ABottom);
    --m_mergeLock;
    // The handler may give the corners in either order; callers can count on left <= right and top
    // <= bottom.
    if (ARight < ALeft)
        std::swap(ALeft, ARight);
    if (ABottom < ATop)
        std::swap(ATop, ABottom);
    return ALeft != ARight || ATop != ABottom;
}

bool TMCStringGrid::IsMerged(int ACol, int ARow) const
{
    int l, t, r, b;
    return IsMerged(ACol, ARow, l, t, r, b);
}

// Visits the cells row by row and asks the handler about each one that no range holds yet. The
// first range to claim a cell keeps it, so where two answers overlap, the one met earlier wins and
// the later one is dropped whole.
void TMCStringGrid::BuildMerges()
{
    clearSpans();
    m_ranges.clear();
    const int cols = ColCount(), rows = RowCount();
    m_rangeOfCell = QVector<int>(qsizetype(cols) * rows, -1);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // A range 3 wide and 2 high, accepted at its first cell, is thus asked about once; its
            // other five cells are passed over here.
            if (m_rangeOfCell[qsizetype(r) * cols + c] >= 0)
                continue;
            int left, top, right, bottom;
            if (!IsMerged(c, r, left, top, right, bottom))
                continue;
            // Ranges are clipped to the grid and may not overlap one set before.
            left = qBound(0, left, cols - 1);
            right = qBound(0, right, cols - 1);
            top = qBound(0, top, rows - 1);
            bottom = qBound(0, bottom, rows - 1);
            bool free = true;
            for (int y = top; y <= bottom && free; ++y)
                for (int x = left; x <= right && free; ++x)
                    free = m_rangeOfCell[qsizetype(y) * cols + x] < 0;
            // Clipping can leave a single cell, which needs no span: in a grid of 5 columns, 4..6
            // within one row becomes 4..4.
            if (!free || (left == right && top == bottom))
                continue;
            const int index = int(m_ranges.size());
            m_ranges.append(QRect(QPoint(left, top), QPoint(right, bottom)));
            for (int y = top; y <= bottom; ++y)
                for (int x = left; x <= right; ++x)
                    m_rangeOfCell[qsizetype(y) * cols + x] = index;
            // setSpan takes the row before the column and counts instead of last positions: rows
            // 2..4 are 4 - 2 + 1 = 3.
            setSpan(top, left, bottom - top + 1, right - left + 1);
        }
    }
    viewport()->update();
}

int TMCStringGrid::rangeIndex(int ACol, int ARow) const
{
    const int cols = ColCount();
    if (ACol < 0 || ARow < 0 || ACol >= cols || ARow >= RowCount())
        return -1;
    const qsizetype i = qsizetype(ARow) * cols + ACol;
    // The map is empty from a reset until BuildMerges runs; the size test makes every cell count
    // as unmerged in that time.
    return i < m_rangeOfCell.size() ? m_rangeOfCell[i] : -1;
}

QRect TMCStringGrid::ownCellRect(int ACol, int ARow) const
{
    if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
        return {};
    // These are viewport coordinates, so the rectangle holds only until the grid scrolls or a size
    // changes.
    return QRect(columnViewportPosition(ACol), rowViewportPosition(ARow), columnWidth(ACol), rowHeight(ARow));
}

QRect TMCStringGrid::CellRect(int ACol, int ARow) const
{
    const int r = rangeIndex(ACol, ARow);
    if (r < 0)
        return ownCellRect(ACol, ARow);
    const QRect range = m_ranges.at(r);
    // The two corner cells are enough, since the columns and rows between them lie inside their
    // union.
    return ownCellRect(range.left(), range.top()).united(ownCellRect(range.right(), range.bottom()));
}

bool TMCStringGrid::MouseToCell(const QPoint &point, int &ACol, int &ARow) const
{
    ACol = columnAt(point.x());
    ARow = rowAt(point.y());
    // columnAt and rowAt give -1 where no section lies, so the outputs name a cell only when the
    // result is true.
    return ACol >= 0 && ARow >= 0;
}

TGridDrawState TMCStringGrid::CellState(int ACol, int ARow) const
{
    // Fixed is decided first, so a header cell is never painted as selected, even if the cursor's
    // index were on it.
    if (m_model->IsFixed(ACol, ARow))
        return gdFixed;
    const int col = Col(), row = Row();
    if (col < 0 || row < 0)
        return {};
    const int mine = rangeIndex(ACol, ARow);
    // All cells of the cursor's range count as current. The test mine >= 0 matters because
    // unmerged cells all have index -1 and would otherwise match one another.
    const bool current = (col == ACol && row == ARow) || (mine >= 0 && mine == rangeIndex(col, row));
    return current ? TGridDrawState(gdSelected | gdFocused) : TGridDrawState();
}

void TMCStringGrid::DrawCell(QPainter &painter, int ACol, int ARow, const QRect &ARect, TGridDrawState AState)
{
    const QPalette &pal = palette();
    QColor back = pal.color(QPalette::Base);
    if (AState & gdFixed)
        back = pal.color(QPalette::Button);
    else if (AState & gdSelected)
        back = pal.color(QPalette::Highlight);
    painter.fillRect(ARect, back);
    painter.setPen(kGridLine);
    // Each cell draws only its right and bottom lines, so neighbours share one line instead of
    // doubling it.
    painter.drawLine(ARect.topRight(), ARect.bottomRight());
    painter.drawLine(ARect.bottomLeft(), ARect.bottomRight());
    painter.setPen(
        pal.color((AState & gdSelected) && !(AState & gdFixed) ? QPalette::HighlightedText : QPalette::Text));
    // The view paints a span once, with its top-left index, so the model's own text is already the
    // text of the range.
    DrawCellText(painter, ACol, ARow, ARect, AState, m_model->Text(ACol, ARow));
}

void TMCStringGrid::DrawCellText(QPainter &painter, int ACol, int ARow, const QRect &ARect,
                                 TGridDrawState AState, const QString &AText)
{
    bool handled = false;
    // The handler is called for empty texts too and can draw into an empty cell; the default text
    // follows unless it sets handled.
    if (OnDrawCelLText)
        OnDrawCelLText(this, painter, ACol, ARow, ARect, AState, AText, handled);
    if (!handled && !AText.isEmpty())
        painter.drawText(ARect.adjusted(3, 1, -3, -1), Qt::AlignLeft | Qt::AlignVCenter, AText);
}

void TMCStringGrid::paintEvent(QPaintEvent *event)
{
    // The cells must come first, or their backgrounds would cover the pictures.
    QTableView::paintEvent(event);
    if (m_images.isEmpty())
        return;
    QPainter painter(viewport());
    drawImages(painter, event->rect());
}

void TMCStringGrid::drawImages(QPainter &painter, const QRect &clip) const
{
    painter.save();
    painter.setClipRect(clip);
    for (int i = 0; i < m_images.size(); ++i) {
        const TImageData &d = m_images.at(i);
        if (d.BitmapWidth <= 0 || d.BitmapHeight <= 0)
            continue;
        const QRect r = GetImageRect(i);
        if (r.intersects(clip))
            painter.drawImage(r.topLeft(), d.Bitmap);
    }
    painter.restore();
}

bool TMCStringGrid::isSelectable(int ACol, int ARow) const
{
    return ACol >= FixedCols() && ARow >= FixedRows() && ACol < ColCount() && ARow < RowCount() &&
           !ColHidden(ACol) && !RowHidden(ARow);
}

QModelIndex TMCStringGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || (cursorAction != MoveLeft && cursorAction != MoveRight &&
                               cursorAction != MoveUp && cursorAction != MoveDown)) {
        // Home, End and the page moves stop at the first data cell, never on a header.
        const QModelIndex to = QTableView::moveCursor(cursorAction, modifiers);
        if (!to.isValid() || isSelectable(to.column(), to.row()))
            return to;
        // The target is pushed out of the headers and then past hidden sections: with one fixed
        // column and column 1 hidden, a target in column 0 becomes column 2.
        int c = qMax(to.column(), FixedCols()), r = qMax(to.row(), FixedRows());
        while (c < ColCount() && ColHidden(c))
            ++c;
        while (r < RowCount() && RowHidden(r))
            ++r;
        return isSelectable(c, r) ? m_model->index(r, c) : current;
    }
    // A merged range is one cell: a step leaves it past its edge.
    const int col = current.column(), row = current.row();
    int left, top, right, bottom;
    // The bounds come from the handler, not from the built spans, and are the cell itself when it
    // is not merged.
    IsMerged(col, row, left, top, right, bottom);
    int c = col, r = row;
    switch (cursorAction) {
    case MoveRight:
        // From any column of a range over 2..4 the step starts at 5 and passes over hidden
        // columns; the row stays the cursor's own.
        for (c = right + 1; c < ColCount() && ColHidden(c); ++c) {
        }
        break;
    case MoveLeft:
        for (c = left - 1; c >= 0 && ColHidden(c); --c) {
        }
        break;
    case MoveDown:
        for (r = bottom + 1; r < RowCount() && RowHidden(r); ++r) {
        }
        break;
    // Only MoveUp gets here, as the other actions returned above.
    default:
        for (r = top - 1; r >= 0 && RowHidden(r); --r) {
        }
        break;
    }
    // A step off the grid leaves c or r at -1 or at the count, and one to the left or up may end
    // on a header; isSelectable refuses these and the cursor stays.
    return isSelectable(c, r) ? m_model->index(r, c) : current;
}

void TMCStringGrid::mousePressEvent(QMouseEvent *event)
{
    // Header cells take no cursor.
    int col = -1, row = -1;
    if (MouseToCell(event->position().toPoint(), col, row) && m_model->IsFixed(col, row)) {
        // Returning before the base class leaves the cursor and the selection as they are, so
        // cellSelected is not sent either.
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void TMCStringGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (state() == EditingState && updatesEnabled())
        viewport()->update();
    QTableView::currentChanged(current, previous);
    // The whole range of the old and the new cell shows the change.
    for (const QModelIndex &i : {previous, current})
        if (i.isValid())
            viewport()->update(CellRect(i.column(), i.row()));
    // Clearing the cursor gives an invalid current index and sends no signal.
    if (current.isValid())
        emit cellSelected(current.column(), current.row());
}

void TMCStringGrid::AddImage(const QImage &picture, int ACol, int ARow, int offsetX, int offsetY, int width,
                             int tag, int alignment, int x, int y)
{
    int w = picture.width(), h = picture.height();
    // A width above 0 scales the height in proportion: a picture of 32 by 16 at width 24 gets the
    // height 24 / 32 * 16 = 12. Otherwise the picture keeps its own size.
    if (width > 0) {
        // No picture: nothing to scale, the bitmap is empty.
        h = picture.width() > 0 ? qRound(double(width) / picture.width() * picture.height()) : 0;
        w = width;
    }
    QImage bitmap;
    if (w > 0 && h > 0) {
        // The format has no alpha, so transparent parts of a picture show white and not the cell's
        // background.
        bitmap = QImage(w, h, QImage::Format_RGB32);
        bitmap.fill(Qt::white);
        QPainter p(&bitmap);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(0, 0, w, h), picture);
    }
    // A cell holds one picture. Where it has one already, only the bitmap, its size and the name
    // change; the offsets, tag, alignment and x, y of this call are not taken over. The new width
    // also brings back a picture hidden by HideImagesByTag.
    const int found = FindImage(ACol, ARow);
    if (found >= 0) {
        TImageData &d = m_images[found];
        d.Bitmap = bitmap;
        d.BitmapWidth = w;
        d.BitmapHeight = h;
        d.Name.clear();
    } else {
        TImageData d;
        d.Bitmap = bitmap;
        d.BitmapWidth = w;
        d.BitmapHeight = h;
        d.Col = ACol;
        d.Row = ARow;
        d.OffsetX = offsetX;
        d.OffsetY = offsetY;
        d.Tag = tag;
        d.Alignment = alignment;
        d.X = x;
        d.Y = y;
        m_images.append(d);
    }
    viewport()->update();
}

void TMCStringGrid::AddImageFromResource(const QString &resourceName, int ACol, int ARow, int offsetX,
                                         int offsetY, int tag, int width, int alignment)
{
    // Without a width the picture is asked for at 16 by 16, while AddImage still gets the 0 and
    // keeps the size it receives.
    const int side = width > 0 ? width : 16;
    AddImage(ShellPixmap(resourceName, QSize(side, side)).toImage(), ACol, ARow, offsetX, offsetY, width, tag,
             alignment);
    const int found = FindImage(ACol, ARow);
    if (found >= 0) {
        // Both are set after AddImage, which clears the name and does not touch the alignment of a
        // picture already there.
        m_images[found].Name = resourceName;
        m_images[found].Alignment = alignment;
    }
}

int TMCStringGrid::FindImage(int ACol, int ARow) const
{
    for (int i = 0; i < m_images.size(); ++i)
        if (m_images.at(i).Col == ACol && m_images.at(i).Row == ARow)
            return i;
    return -1;
}

void TMCStringGrid::HideImagesByTag(int tag)
{
    // At width 0 drawImages skips the entry and ImageIndexAt cannot hit it, yet it keeps its index
    // and FindImage still finds it.
    for (TImageData &d : m_images)
        if (d.Tag == tag)
            d.BitmapWidth = 0;
    viewport()->update();
}

QRect TMCStringGrid::GetImageRect(int index) const
{
    if (index < 0 || index >= m_images.size())
        return QRect(0, 0, 0, 0);
    const TImageData &d = m_images.at(index);
    // A picture is placed by its own cell, not by the merged range around it.
    const QRect cell = ownCellRect(d.Col, d.Row);
    QPoint topLeft;
    switch (d.Alignment) {
    case 1:
        // The offset counts inward from the right edge: a cell at 100, 64 wide, with a bitmap of
        // 16 and an offset of 2 gives 146, which leaves 2 pixels free on the right.
        topLeft = QPoint(cell.left() + cell.width() - d.BitmapWidth - d.OffsetX, cell.top() + d.OffsetY);
        break;
    case 2:
        topLeft = QPoint(cell.left() + d.X, cell.top() + d.Y);
        break;
    default:
        topLeft = QPoint(cell.left() + d.OffsetX, cell.top() + d.OffsetY);
        break;
    }
    return QRect(topLeft, QSize(d.BitmapWidth, d.BitmapHeight));
}

int TMCStringGrid::ImageIndexAt(const QPoint &point) const
{
    // The search runs backwards because drawImages paints in list order, so of two overlapping
    // pictures the later one lies on top and takes the hit.
    for (int i = int(m_images.size()) - 1; i >= 0; --i)
        if (GetImageRect(i).contains(point))
            return i;
    return -1;
}

bool TMCStringGrid::IsImageAt(int X, int Y) const
{
    return ImageIndexAt(QPoint(X, Y)) >= 0;
}
