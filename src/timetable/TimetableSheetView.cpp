#include "timetable/TimetableSheetView.h"

#include "timetable/SheetBorderDelegate.h"
#include "timetable/TimetableGrid.h"
#include "timetable/TimetableSheet.h"
#include "timetable/TimetableSheetModel.h"

#include <QEvent>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>

namespace
{
// The on-screen width of a column without text.
constexpr int kMargin = 8;

bool columnHasText(const TTimetableSheet &sheet, int col)
{
    for (int r = 0; r < sheet.RowCount(); ++r)
        if (!sheet.Text(r, col).isEmpty())
            return true;
    return false;
}
} // namespace

TTimetableSheetView::TTimetableSheetView(TTimetableSheet *sheet, QWidget *parent)
    : QTableView(parent), m_sheet(sheet), m_model(new TTimetableSheetModel(sheet, this))
{
    setModel(m_model);
    setItemDelegate(new TSheetBorderDelegate(this));
    setShowGrid(false);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // Empty spacer rows may shrink to nothing, empty columns to a margin.
    verticalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setMinimumSectionSize(0);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(true);
    setAccessibleName(QStringLiteral("课程表"));
    connect(m_model, &QAbstractItemModel::modelReset, this, &TTimetableSheetView::applyGeometry);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        m_sheet->SetCurrentCell(index.row(), index.column());
        emit sheetCellClicked(index.row(), index.column());
    });
    applyGeometry();
}

void TTimetableSheetView::applyGeometry()
{
    clearSpans();
    setUpdatesEnabled(false);
    m_readable.fill(-1, m_sheet->RowCount()); // measured when the view shows the rows
    for (int r = 0; r < m_sheet->RowCount(); ++r)
        setRowHeight(r, m_sheet->RowHeight(r));
    // A column without text (the first and the last) is a margin on
    // screen, not the sheet's width.
    for (int c = 0; c < m_sheet->ColCount(); ++c)
        setColumnWidth(c, columnHasText(*m_sheet, c) ? m_sheet->ColWidth(c)
                                                     : std::min(m_sheet->ColWidth(c), kMargin));
    for (const TSheetRange &m : m_sheet->Merges())
        setSpan(m.Row1, m.Col1, m.Row2 - m.Row1 + 1, m.Col2 - m.Col1 + 1);
    setUpdatesEnabled(true);
    fitRows();
}

bool TTimetableSheetView::viewportEvent(QEvent *event)
{
    const bool done = QTableView::viewportEvent(event);
    if (event->type() == QEvent::Resize)
        fitRows();
    return done;
}

void TTimetableSheetView::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    // A sheet built while hidden kept its own heights, and a page shown
    // again at its old size gets no resize.
    fitRows();
}

void TTimetableSheetView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dy != 0)
        measureShown();
}

int TTimetableSheetView::ContentWidth() const
{
    int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < model()->columnCount(); ++c)
        width += columnWidth(c);
    return width;
}

int TTimetableSheetView::MeasuredRows() const
{
    return int(std::count_if(m_readable.cbegin(), m_readable.cend(), [](int h) { return h >= 0; }));
}

int TTimetableSheetView::readable(int row)
{
    if (row < 0 || row >= m_readable.size())
        return 0;
    if (m_readable[row] < 0)
        m_readable[row] = ReadableRowHeight(*m_sheet, row);
    return m_readable[row];
}

int TTimetableSheetView::readableGuess(int row) const
{
    const int measured = m_readable.value(row, -1);
    if (measured >= 0)
        return measured;
    // Blocks repeat one layout: the row's like in the first block.
    const int step = m_sheet->BlockRows();
    const int like = step > 0 && row > step ? (row - 1) % step + 1 : row;
    return std::max(m_readable.value(like, -1), 0);
}

// The sheet's height scaled, but never below what the texts need (nor above
// the sheet's own height).
int TTimetableSheetView::shownHeight(int row, double scale, int least) const
{
    const int own = m_sheet->RowHeight(row);
    return std::max(std::min(least, own), int(own * scale));
}

void TTimetableSheetView::fitRows()
{
    if (m_fitting || !isVisible() || m_sheet->RowCount() == 0)
        return;
    const QScopedValueRollback<bool> busy(m_fitting, true);
    if (m_readable.size() != m_sheet->RowCount())
        m_readable.fill(-1, m_sheet->RowCount());
    // The first block, without the empty rows after it.
    int end = m_sheet->BlockRows() > 0 ? std::min(m_sheet->RowCount(), m_sheet->BlockRows() + 1)
                                       : m_sheet->RowCount();
    for (int r = 0; r < end; ++r)
        readable(r);
    while (end > 0 && readable(end - 1) == 0)
        --end;
    const int room = viewport()->height();
    auto blockHeight = [&](double scale) {
        int h = 0;
        for (int r = 0; r < end; ++r)
            h += shownHeight(r, scale, m_readable[r]);
        return h;
    };
    m_scale = 1;
    if (blockHeight(1) > room) {
        double low = 0, high = 1;
        for (int i = 0; i < 20; ++i) {
            const double mid = (low + high) / 2;
            (blockHeight(mid) <= room ? low : high) = mid;
        }
        m_scale = low;
    }
    QVector<int> heights(m_sheet->RowCount());
    for (int r = 0; r < heights.size(); ++r)
        heights[r] = shownHeight(r, m_scale, readableGuess(r));
    // The rows that fit whole share the rest of the height (each up to its
    // own), so that the first row below them starts at the view's lower
    // edge instead of being cut there.
    int used = 0, whole = 0;
    while (whole < heights.size() && used + heights[whole] <= room)
        used += heights[whole++];
    for (int spare = whole < heights.size() ? room - used : 0, grown = 1; spare > 0 && grown > 0;) {
        grown = 0;
        for (int r = 0; r < whole && spare > 0; ++r)
            if (heights[r] > 0 && heights[r] < m_sheet->RowHeight(r)) {
                ++heights[r];
                --spare;
                ++grown;
            }
    }
    setUpdatesEnabled(false);
    for (int r = 0; r < heights.size(); ++r)
        setRowHeight(r, heights[r]);
    setUpdatesEnabled(true);
    measureShown();
}

void TTimetableSheetView::measureShown()
{
    const int rows = m_sheet->RowCount();
    if (m_measuring || rows == 0 || m_readable.size() != rows)
        return;
    const QScopedValueRollback<bool> busy(m_measuring, true);
    // A row given more room may push others out of view: until none changes.
    for (bool changed = true; changed;) {
        changed = false;
        const int first = std::max(rowAt(0), 0);
        int last = rowAt(viewport()->height() - 1);
        if (last < 0)
            last = rows - 1;
        for (int r = first; r <= last; ++r) {
            if (m_readable[r] >= 0)
                continue;
            const int h = shownHeight(r, m_scale, readable(r));
            if (h != rowHeight(r)) {
                setRowHeight(r, h);
                changed = true;
            }
        }
    }
}
