#pragma once
// A grid of numbered cells (number = row × columns + column + 1), filled
// from a shared colour table indexed by column, then row; the cell at CurPos
// carries a red dot. With an empty table the cells paint nothing of their own.
#include <QColor>
#include <QTableWidget>
#include <QVector>

class TDistributionCell : public QTableWidget
{
    Q_OBJECT
public:
    explicit TDistributionCell(QWidget *parent = nullptr);
    // The colour table the users of the grid fill ([column][row]).
    static QVector<QVector<QColor>> &DistributionColors();

    int CurPos() const { return m_curPos; }
    void SetCurPos(int v);
    int grid_id() const { return m_gridId; }
    int CellNumber(int row, int column) const { return row * columnCount() + column + 1; }

signals:
    void DblCellClick(TDistributionCell *sender);
    void ChangeCellClick(TDistributionCell *sender, int column, int row);

private:
    int m_curPos = 0;
    int m_gridId = 0;
};
