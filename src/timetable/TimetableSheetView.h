#pragma once
// The on-screen timetable sheet: a table view over TTimetableSheetModel with
// the sheet's merges as spans, its row heights and column widths, no grid
// lines or headers. A click makes the cell the sheet's current cell.
#include <QTableView>

class TTimetableSheet;
class TTimetableSheetModel;

class TTimetableSheetView : public QTableView
{
    Q_OBJECT
public:
    explicit TTimetableSheetView(TTimetableSheet *sheet, QWidget *parent = nullptr);
    TTimetableSheet *Sheet() const { return m_sheet; }
    TTimetableSheetModel *SheetModel() const { return m_model; }

signals:
    void sheetCellClicked(int row, int col);

private:
    void applyGeometry();

    TTimetableSheet *m_sheet;
    TTimetableSheetModel *m_model;
};
