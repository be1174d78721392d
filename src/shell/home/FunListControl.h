#pragma once
#include <QList>
#include <QString>
#include <QWidget>

class TBGRABtnImgPanel;

// The grid of picture tiles of one home-page tab. Rows are appended with
// AddFunction and laid out by BuildButtons; a row with view id 0 is a gap
// that keeps its cell.
class TFunListControl : public QWidget
{
    Q_OBJECT
public:
    explicit TFunListControl(QWidget *parent = nullptr);

    struct Row {
        QString Image;
        QString Caption;
        int ViewId = 0;
        int FunType = 0;
    };

    int ActivePage = 0;
    int HorizontalSpacing = 0;
    int VerticalSpacing = 3;

    void AddFunction(const QString &image, int viewId, int funType);
    void BuildButtons(int columns, int cellHeight, int cellWidth, int tileHeight);

    const QList<Row> &Rows() const { return FRows; }
    int RowCount() const { return FGridRows; }
    int ColumnCount() const { return FColumns; }
    // The tile of a cell; nullptr for a gap or outside the grid.
    TBGRABtnImgPanel *Cell(int row, int column) const;
    TBGRABtnImgPanel *Tile(int viewId) const;
    QList<TBGRABtnImgPanel *> Tiles() const { return FTiles; }
    QSize sizeHint() const override { return size(); }

private:
    void resetGrid();
    QList<Row> FRows;
    QList<TBGRABtnImgPanel *> FTiles;
    QList<TBGRABtnImgPanel *> FCells; // row-major, FGridRows x FColumns
    int FGridRows = 0;
    int FColumns = 0;
};
