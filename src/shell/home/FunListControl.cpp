/*
 * Collects row descriptions and turns them into a grid of clickable picture tiles. AddFunction
 * only stores rows, so nothing shows until BuildButtons discards the old tiles and creates new
 * ones from the stored rows. A click passes the tile's kind and view id to RunNavAction.
 */
#include "FunListControl.h"

#include "BtnImgPanel.h"
#include "NavDispatch.h"
#include "shell/registry/ViewRegistry.h"

TFunListControl::TFunListControl(QWidget *parent) : QWidget(parent) {}

void TFunListControl::AddFunction(const QString &image, int viewId, int funType)
{
    FRows.append(Row{image, viewId > 0 ? GetViewCaption(viewId) : QString(), viewId, funType});
}

void TFunListControl::resetGrid()
{
    // FCells points to the same tiles, so it is cleared and not deleted from; FRows stays for the
    // next build.
    qDeleteAll(FTiles);
    FTiles.clear();
    FCells.clear();
    FGridRows = FColumns = 0;
}

TBGRABtnImgPanel *TFunListControl::Cell(int row, int column) const
{
    if (row < 0 || column < 0 || row >= FGridRows || column >= FColumns)
        return nullptr;
    return FCells[row * FColumns + column];
}

TBGRABtnImgPanel *TFunListControl::Tile(int viewId) const
{
    for (TBGRABtnImgPanel *t : FTiles)
        if (t->ViewId == viewId)
            return t;
    return nullptr;
}

void TFunListControl::BuildButtons(int columns, int cellHeight, int cellWidth, int tileHeight)
{
    // A refused call leaves the earlier grid standing.
    if (FRows.isEmpty() || columns <= 0)
        return;
    resetGrid();
    const int W = cellWidth, H = cellHeight, T = tileHeight;
    FColumns = columns;
    // Rounds up: 7 rows in 3 columns give 6 / 3 + 1 = 3 grid rows.
    FGridRows = int((FRows.size() - 1) / columns + 1);
    FCells = QList<TBGRABtnImgPanel *>(FGridRows * FColumns, nullptr);
    const int xStep = HorizontalSpacing + W, yStep = VerticalSpacing + H;
    resize(FColumns * xStep - HorizontalSpacing, FGridRows * yStep - VerticalSpacing);
    const int w = W - 10, h = T - 10;
    for (int i = 0; i < FRows.size(); ++i) {
        const Row &r = FRows[i];
        if (r.ViewId == 0)
            continue;
        const int col = i % columns, gridRow = i / columns;
        auto *tile = new TBGRABtnImgPanel(this);
        tile->ViewId = r.ViewId;
        tile->FunKind = r.FunType;
        tile->ShowShadow = true;
        tile->ShadowSize = 5;
        tile->BorderColor = palette().color(QPalette::Midlight);
        tile->BorderWidth = 1;
        // Tiles are 10 pixels smaller than cellWidth by tileHeight, so they sit 5 in from the left
        // and top of the cell; any height beyond tileHeight stays blank below.
        tile->setGeometry(col * xStep + (W - w) / 2, gridRow * yStep + (T - h) / 2, w, h);
        tile->setObjectName(QStringLiteral("btn%1_%2").arg(ActivePage).arg(r.ViewId));
        tile->SetCaption(r.Caption);
        if (!r.Image.isEmpty())
            tile->LoadImage(r.Image); // a missing picture leaves an empty tile
        connect(tile, &TBGRABtnImgPanel::PanelClick, this,
                [](TBGRABtnImgPanel *s) { RunNavAction(s->FunKind, s->ViewId); });
        // Children added to an already visible parent stay hidden until shown.
        tile->show();
        FCells[gridRow * FColumns + col] = tile;
        FTiles << tile;
    }
}
