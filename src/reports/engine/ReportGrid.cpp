/*
 * Turns the grid cell store into rows of positioned text items and supplies the designer's new
 * grid object and palette picture. Expansion walks the store row by row, keeping a running left
 * edge, and builds one item per plain cell or merged range. Each item takes its text, font,
 * alignment and frame from the cell, with template defaults for an unset family or size. Item
 * positions are relative to their own row, so the caller has to add the row's place on the page.
 */
#include "reports/engine/ReportGrid.h"

#include "reports/engine/ReportFonts.h"

#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace
{
bool IsNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// For both directions 2 means centred and 3 the far edge; any other value, 0 included, falls back
// to left or top.
Qt::Alignment CellAlignment(const TCellData &cell)
{
    Qt::Alignment h = Qt::AlignLeft;
    if (cell.HAlign == 2)
        h = Qt::AlignHCenter;
    else if (cell.HAlign == 3)
        h = Qt::AlignRight;
    Qt::Alignment v = Qt::AlignTop;
    if (cell.VAlign == 2)
        v = Qt::AlignVCenter;
    else if (cell.VAlign == 3)
        v = Qt::AlignBottom;
    return h | v;
}

TReportItem CellItem(const TCellData &cell, const QRectF &rect, bool allSides, double fontScale)
{
    TReportItem item;
    item.ItemKind = TReportItemKind::Text;
    item.Rect = rect;
    item.Text = ReportGridCellText(cell);
    item.Family = ReportResolveFamily(cell.FontName.isEmpty() ? TReportFont().Family : cell.FontName);
    const double size = cell.FontSize > 0 ? cell.FontSize : TReportFont().Size;
    // Rounded to whole points and never below 1: size 11 at scale 0.8 is 8.8 and becomes 9.
    item.FontSize = std::max(1.0, std::round(size * fontScale));
    item.Bold = cell.Bold;
    item.Italic = cell.Italic;
    item.Underline = cell.Underline;
    item.TextColor = cell.FontColor.isValid() ? cell.FontColor : QColor(Qt::black);
    item.Align = CellAlignment(cell);
    if (allSides) {
        item.FrameSides = fsAll;
    } else {
        item.FrameSides = (cell.LeftBorder ? fsLeft : 0) | (cell.TopBorder ? fsTop : 0) |
                          (cell.RightBorder ? fsRight : 0) | (cell.BottomBorder ? fsBottom : 0);
    }
    return item;
}
} // namespace

QString ReportGridCellText(const TCellData &cell)
{
    const QVariant &v = cell.Value;
    if (!v.isValid() || v.isNull())
        return QString();
    // Hides numeric zeros whatever the number flag says.
    if (IsNumber(v) && v.toDouble() == 0)
        return QString();
    if (cell.NumberFlag == 1) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (ok) {
            // Catches zeros stored as text, such as "0.00", which the type test above lets
            // through. Without the number flag such text prints as it is.
            if (d == 0)
                return QString();
            QLocale locale(QLocale::C);
            // The C locale leaves out group separators by default; resetting the options brings
            // them back, so 1234.5 prints as "1,234.50" and not "1234.50".
            locale.setNumberOptions(QLocale::DefaultNumberOptions);
            return locale.toString(d, 'f', 2);
        }
    }
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

QVector<TReportGridRow> ExpandReportGrid(const TGridCellData &cells, double fontScale)
{
    QVector<TReportGridRow> rows;
    const int columnCount = cells.ColumnCount();
    const double total = cells.TotalWidth();
    rows.reserve(cells.RowCount());
    for (int r = 0; r < cells.RowCount(); ++r) {
        TReportGridRow row;
        row.Width = total;
        row.Height = cells.RowHeight(r);
        double left = 0;
        for (int c = 0; c < columnCount; ++c) {
            const TCellData cell = cells.Cell(r, c);
            if (cell.Merged) {
                // Only the top-left cell of a range yields an item; its other cells are skipped.
                if (c == cell.MergeLeft && r == cell.MergeTop) {
                    // The rectangle spans all rows of the range, so it can reach below this row's
                    // own Height.
                    const QRectF rect(left, 0, cells.ColumnsWidth(cell.MergeLeft, cell.MergeRight),
                                      cells.RowsHeight(cell.MergeTop, cell.MergeBottom));
                    TReportItem item = CellItem(cell, rect, true, fontScale);
                    item.Row = r;
                    item.Col = c;
                    item.RowSpan = std::max(1, cell.MergeBottom - cell.MergeTop + 1);
                    item.ColSpan = std::max(1, cell.MergeRight - cell.MergeLeft + 1);
                    row.Items.append(item);
                }
            } else {
                TReportItem item =
                    CellItem(cell, QRectF(left, 0, cells.ColumnWidth(c), row.Height), false, fontScale);
                // Store coordinates, which together with the spans let a cell export rebuild the
                // grid.
                item.Row = r;
                item.Col = c;
                row.Items.append(item);
            }
            // Advances for skipped merged cells too; otherwise the cells to the right of a range
            // would move left.
            left += cells.ColumnWidth(c);
        }
        rows.append(row);
    }
    return rows;
}

TReportObject NewReportGridObject()
{
    TReportObject o;
    o.Kind = TReportObjectKind::Grid;
    o.Frame.Sides = fsAll;
    o.FontSaled = 1.0;
    return o;
}

QImage ReportGridPicture(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QPen(QColor(0x30, 0x50, 0x90), 1));
    p.fillRect(QRect(1, 1, size - 2, size / 4), QColor(0xb0, 0xc8, 0xf0));
    // A one-pixel outline covers one pixel more than the rectangle's size, so size - 3 ends on the
    // same pixel as the header fill of size - 2.
    p.drawRect(QRect(1, 1, size - 3, size - 3));
    for (int i = 1; i < 3; ++i) {
        // Multiplies before the integer division: at size 16 the inner lines fall on 5 and 9.
        const int x = 1 + (size - 3) * i / 3;
        const int y = 1 + (size - 3) * i / 3;
        p.drawLine(x, 1, x, size - 2);
        p.drawLine(1, y, size - 2, y);
    }
    return image;
}
