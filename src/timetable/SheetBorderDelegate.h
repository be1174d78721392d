#pragma once
// Paints a timetable sheet cell: its background, its text (line breaks
// kept, further breaks only between names, as CellLines lays them) and the
// borders the cell asks for, so that the view can hide its own grid lines.
#include <QStyledItemDelegate>

class TSheetBorderDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Where a cell's text goes: inside the cell with the margins the
    // readable row height leaves.
    static QRect TextRoom(const QRect &cell);
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
