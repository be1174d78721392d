#pragma once
// The one delegate of TMCStringGrid: paints through the grid's DrawCell and
// sends the in-place editor's text to the top-left cell of a merged range.
#include <QStyledItemDelegate>

class TMCStringGrid;

class TMCGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TMCGridDelegate(TMCStringGrid *grid);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

private:
    TMCStringGrid *m_grid;
};
