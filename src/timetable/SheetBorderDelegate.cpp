/*
 * Paints a sheet cell entirely from the model's roles: background first, then text, then borders.
 * The base class paint is not called, so it adds no selection or focus marking.
 */
#include "timetable/SheetBorderDelegate.h"

#include "grids/base/CellLines.h"
#include "timetable/TimetableSheetModel.h"

#include <QPainter>

// A cell of 100 by 20 pixels leaves 94 by 18 for its text.
QRect TSheetBorderDelegate::TextRoom(const QRect &cell)
{
    // The pixel above and below that the readable row height leaves.
    return cell.adjusted(3, 1, -3, -1);
}

void TSheetBorderDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    const QRect r = option.rect;
    painter->save();
    const QVariant back = index.data(Qt::BackgroundRole);
    painter->fillRect(r, back.isValid() ? back.value<QColor>() : QColor(Qt::white));
    const QString text = index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty()) {
        painter->setFont(index.data(Qt::FontRole).value<QFont>());
        painter->setPen(Qt::black);
        const auto align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
        // Names stay whole: a line breaks only between them.
        CellLines::Draw(*painter, TextRoom(r), text, align);
    }
    // Borders come last so that neither the fill nor the text covers them. The value is a set of
    // bits, so Left and Top together draw two lines. The corners of r are its outermost pixels,
    // which keeps the lines inside the cell.
    const int borders = index.data(TTimetableSheetModel::BordersRole).toInt();
    if (borders) {
        painter->setPen(QPen(Qt::black, 1));
        if (borders & TTimetableSheetModel::Left)
            painter->drawLine(r.topLeft(), r.bottomLeft());
        if (borders & TTimetableSheetModel::Right)
            painter->drawLine(r.topRight(), r.bottomRight());
        if (borders & TTimetableSheetModel::Top)
            painter->drawLine(r.topLeft(), r.topRight());
        if (borders & TTimetableSheetModel::Bottom)
            painter->drawLine(r.bottomLeft(), r.bottomRight());
    }
    painter->restore();
}
