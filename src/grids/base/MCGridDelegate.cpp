/*
 * Ties the view's painting and in-place editing to the grid's own rules. An editor is filled
 * through Cells, which reads the top-left cell of a merged range, and its text is written back to
 * that same cell, so both directions meet at one text.
 */
#include "grids/base/MCGridDelegate.h"

#include "grids/base/MCStringGrid.h"

#include <QLineEdit>
#include <QPainter>

TMCGridDelegate::TMCGridDelegate(TMCStringGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

void TMCGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    painter->save();
    m_grid->DrawCell(*painter, index.column(), index.row(), option.rect,
                     m_grid->CellState(index.column(), index.row()));
    painter->restore();
}

void TMCGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setText(m_grid->Cells(index.column(), index.row()));
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void TMCGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // The range's text lives in its top-left cell, whichever cell was edited.
    int left = index.column(), top = index.row(), right = left, bottom = top;
    // The result need not be tested: without a range the four bounds come back as the cell itself,
    // and the target is then the edited cell.
    m_grid->IsMerged(index.column(), index.row(), left, top, right, bottom);
    const QModelIndex target = model->index(top, left);
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        model->setData(target, line->text(), Qt::EditRole);
    else
        QStyledItemDelegate::setModelData(editor, model, target);
}

void TMCGridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    Q_UNUSED(option);
    const QRect r = m_grid->CellRect(index.column(), index.row());
    // One pixel less each way leaves the lines DrawCell puts on the right and bottom edges
    // visible.
    editor->setGeometry(r.left(), r.top(), qMax(0, r.width() - 1), qMax(0, r.height() - 1));
}
