#pragma once
// The on-screen timetable sheet: a table view over TTimetableSheetModel with
// the sheet's merges as spans, its row heights and column widths, no grid
// lines or headers. A click makes the cell the sheet's current cell.
// Shown, the rows shrink so that one object's block fits the view's height,
// each down to the height its texts need; below that the view scrolls. The
// sheet keeps its own heights for export and print.
#include <QTableView>
#include <QVector>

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

protected:
    bool viewportEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyGeometry();
    void fitRows();
    int shownHeight(int row, double scale) const;

    TTimetableSheet *m_sheet;
    TTimetableSheetModel *m_model;
    QVector<int> m_readable; // per row, the least readable height; empty until shown
    bool m_fitting = false;
};
