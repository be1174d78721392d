#pragma once
// The on-screen timetable sheet: a table view over TTimetableSheetModel with
// the sheet's merges as spans, its row heights and column widths, no grid
// lines or headers. A click makes the cell the sheet's current cell.
// Shown, the rows shrink so that one object's block fits the view's height,
// each down to the height its texts need; below that the view scrolls, and
// the rows shown first fill the view to its lower edge, so that none is cut
// there. The sheet keeps its own heights for export and print. Texts are
// measured for the first block and for the rows scrolled into view only: a
// sheet of every teacher opens without measuring every week.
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
    // Rows whose texts were measured so far.
    int MeasuredRows() const;
    // The width that shows every column without scrolling across.
    int ContentWidth() const;

signals:
    void sheetCellClicked(int row, int col);

protected:
    bool viewportEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void applyGeometry();
    void fitRows();
    // The least readable height of the row, measured at its first need.
    int readable(int row);
    // What the row would need, taken from its like in the first block until
    // it is measured itself.
    int readableGuess(int row) const;
    int shownHeight(int row, double scale, int least) const;
    // Measures the rows in view not measured yet and gives them their height.
    void measureShown();

    TTimetableSheet *m_sheet;
    TTimetableSheetModel *m_model;
    QVector<int> m_readable; // per row, the least readable height; -1 not measured yet
    double m_scale = 1;
    bool m_fitting = false;
    bool m_measuring = false;
};
