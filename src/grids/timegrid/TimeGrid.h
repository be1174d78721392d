#pragma once
// The period time table of the period time dialog: one row per period (row 0
// holds the titles, column 0 the period labels) with its start and end time,
// one pair for the whole year or a spring pair and an autumn pair. Time
// cells are edited through a masked editor and hold "hh:mm" or nothing; the
// dialog reads the cells back and writes them.
#include <QString>
#include <QTableWidget>

#include <functional>

class TQMemTable;

class TTimeGrid : public QTableWidget
{
    Q_OBJECT
public:
    explicit TTimeGrid(QWidget *parent = nullptr);
    ~TTimeGrid() override;

    // Called on a left-button press on any cell but the corner.
    std::function<void(int col, int row)> OnCellPress;

    // 30 rows by 35 columns, before the first load.
    void ResetSize();
    // Fields time_type, section_index, is_course, name, from_time, to_time,
    // from_time_bak, to_time_bak. A closed dataset changes only the columns,
    // their titles and the corner cell.
    void LoadPeriods(const TQMemTable &dataset);
    // Shows or hides the autumn pair and sets the titles; cell texts stay.
    void SetSeasonalTimes(bool on);
    bool SeasonalTimes() const { return FSeasonal; }

    // "99:99;_" for time cells (column and row above 0), else empty.
    static QString EditMask(int col, int row);

    // The cell texts by (column, row); "" for a cell never written.
    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString &text);

    // The last refused input ("" when none since the last load).
    QString LastRefusal() const { return FLastRefusal; }

signals:
    // An edited time was refused; the cell kept its old text.
    void timeRefused(const QString &typed);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    friend class TTimeGridDelegate;
    void Refuse(const QString &typed);
    void StyleFixedCell(int col, int row);

    bool FSeasonal = false;
    QString FLastRefusal;
};
