/*
 * Shows a grid of numbers whose whole look comes from a delegate. On each paint the delegate reads
 * the shared colour table and the grid's CurPos, so neither is stored in the table items. Moving
 * the current cell sets grid_id and emits ChangeCellClick, but leaves CurPos and its dot to
 * SetCurPos.
 */
#include "controls/DistributionCell.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace
{

class TDistributionDelegate : public QStyledItemDelegate
{
public:
    explicit TDistributionDelegate(TDistributionCell *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto &colors = TDistributionCell::DistributionColors();
        if (colors.isEmpty())
            return;
        const int col = index.column(), row = index.row();
        // A three-pixel gap stands for the grid lines.
        const QRect cell = option.rect.adjusted(0, 0, -3, -3);
        // Columns may differ in length; a cell without a colour still gets its number.
        if (col < colors.size() && row < colors[col].size())
            p->fillRect(cell, colors[col][row]);
        const int n = m_grid->CellNumber(row, col);
        QFont f = option.font;
        f.setBold(true);
        f.setPointSize(24);
        p->save();
        p->setFont(f);
        p->setPen(option.palette.color(QPalette::Text));
        p->drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, QString::number(n));
        // Numbers start at 1, so the initial CurPos of 0 marks no cell. With 5 columns, row 2 and
        // column 3 give 2 * 5 + 3 + 1 = 14.
        if (n == m_grid->CurPos()) {
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(Qt::NoPen);
            p->setBrush(Qt::red);
            p->drawEllipse(QRect(cell.topLeft(), QSize(32, 32)));
        }
        p->restore();
    }

private:
    TDistributionCell *m_grid;
};

} // namespace

QVector<QVector<QColor>> &TDistributionCell::DistributionColors()
{
    static QVector<QVector<QColor>> colors;
    return colors;
}

TDistributionCell::TDistributionCell(QWidget *parent) : QTableWidget(parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setDefaultSectionSize(92);
    verticalHeader()->setDefaultSectionSize(84);
    setShowGrid(false);
    setTabKeyNavigation(true);
    setCornerButtonEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The view does not own its delegate; the parent passed here deletes it.
    setItemDelegate(new TDistributionDelegate(this));
    connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        // Qt reports -1 when no cell is current any more; grid_id then keeps the last number.
        if (row < 0 || column < 0)
            return;
        m_gridId = CellNumber(row, column);
        emit ChangeCellClick(this, column, row);
    });
    connect(this, &QTableWidget::cellDoubleClicked, this, [this] { emit DblCellClick(this); });
}

void TDistributionCell::SetCurPos(int v)
{
    m_curPos = v;
    // Cells are painted on the viewport; updating all of it clears the old dot and draws the new
    // one.
    viewport()->update();
}
