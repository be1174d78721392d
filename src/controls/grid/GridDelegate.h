#pragma once
// Draws and edits the cells of one kind of data-grid column: plain text,
// numbers, check boxes, the delete column, cells with an ellipsis or
// drop-down button, captioned cell buttons, links and dates. Each goes
// through the grid's cell parameters (and so through its hook) first.
#include <QStyledItemDelegate>

class TDataGrid;
struct TCellParams;

enum class TCellKind { Text, Number, Check, Delete, EditButton, CellButton, Link, Date };

class TGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    TGridDelegate(TDataGrid *grid, TCellKind kind);
    TCellKind Kind() const { return m_kind; }
    // The button's rectangle inside a cell (empty for kinds without one).
    QRect ButtonRect(const QRect &cell, int column) const;
    // The text a cell's style lays out: in a wrapping cell every line break
    // of the text ends a line.
    static QString DrawnText(const TCellParams &cp);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    void paintFrames(QPainter *painter, const QRect &r) const;
    TDataGrid *m_grid;
    TCellKind m_kind;
};
