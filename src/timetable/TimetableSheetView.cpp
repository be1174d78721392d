#include "timetable/TimetableSheetView.h"

#include "timetable/SheetBorderDelegate.h"
#include "timetable/TimetableSheet.h"
#include "timetable/TimetableSheetModel.h"

#include <QHeaderView>

TTimetableSheetView::TTimetableSheetView(TTimetableSheet *sheet, QWidget *parent)
    : QTableView(parent), m_sheet(sheet), m_model(new TTimetableSheetModel(sheet, this))
{
    setModel(m_model);
    setItemDelegate(new TSheetBorderDelegate(this));
    setShowGrid(false);
    horizontalHeader()->hide();
    verticalHeader()->hide();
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
    for (int r = 0; r < m_sheet->RowCount(); ++r)
        setRowHeight(r, m_sheet->RowHeight(r));
    for (int c = 0; c < m_sheet->ColCount(); ++c)
        setColumnWidth(c, m_sheet->ColWidth(c));
    for (const TSheetRange &m : m_sheet->Merges())
        setSpan(m.Row1, m.Col1, m.Row2 - m.Row1 + 1, m.Col2 - m.Col1 + 1);
    setUpdatesEnabled(true);
}
