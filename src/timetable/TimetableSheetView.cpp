#include "timetable/TimetableSheetView.h"

#include "timetable/SheetBorderDelegate.h"
#include "timetable/TimetableGrid.h"
#include "timetable/TimetableSheet.h"
#include "timetable/TimetableSheetModel.h"

#include <QEvent>
#include <QHeaderView>
#include <QScopedValueRollback>

#include <algorithm>

TTimetableSheetView::TTimetableSheetView(TTimetableSheet *sheet, QWidget *parent)
    : QTableView(parent), m_sheet(sheet), m_model(new TTimetableSheetModel(sheet, this))
{
    setModel(m_model);
    setItemDelegate(new TSheetBorderDelegate(this));
    setShowGrid(false);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // Empty spacer rows may shrink to nothing.
    verticalHeader()->setMinimumSectionSize(0);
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
    m_readable.clear(); // measured when the view shows the sheet
    for (int r = 0; r < m_sheet->RowCount(); ++r)
        setRowHeight(r, m_sheet->RowHeight(r));
    for (int c = 0; c < m_sheet->ColCount(); ++c)
        setColumnWidth(c, m_sheet->ColWidth(c));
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

// The sheet's height scaled, but never below what the texts need (nor above
// the sheet's own height).
int TTimetableSheetView::shownHeight(int row, double scale) const
{
    const int own = m_sheet->RowHeight(row);
    const int readable = m_readable.value(row);
    return std::max(std::min(readable, own), int(own * scale));
}

void TTimetableSheetView::fitRows()
{
    if (m_fitting || !isVisible() || m_sheet->RowCount() == 0)
        return;
    const QScopedValueRollback<bool> busy(m_fitting, true);
    if (m_readable.isEmpty()) {
        m_readable.resize(m_sheet->RowCount());
        for (int r = 0; r < m_sheet->RowCount(); ++r)
            m_readable[r] = ReadableRowHeight(*m_sheet, r);
    }
    // The first block, without the empty rows after it.
    int end = m_sheet->BlockRows() > 0 ? std::min(m_sheet->RowCount(), m_sheet->BlockRows() + 1)
                                       : m_sheet->RowCount();
    while (end > 0 && m_readable.value(end - 1) == 0)
        --end;
    const int room = viewport()->height();
    auto blockHeight = [&](double scale) {
        int h = 0;
        for (int r = 0; r < end; ++r)
            h += shownHeight(r, scale);
        return h;
    };
    double scale = 1;
    if (blockHeight(1) > room) {
        double low = 0, high = 1;
        for (int i = 0; i < 20; ++i) {
            const double mid = (low + high) / 2;
            (blockHeight(mid) <= room ? low : high) = mid;
        }
        scale = low;
    }
    setUpdatesEnabled(false);
    for (int r = 0; r < m_sheet->RowCount(); ++r)
        setRowHeight(r, shownHeight(r, scale));
    setUpdatesEnabled(true);
}
