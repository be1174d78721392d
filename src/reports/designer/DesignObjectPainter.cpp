/*
 * Draws one template object on the design surface as an approximation of the report, with
 * expressions shown as written instead of their values. PaintDesignObject places the object's
 * rectangle relative to the given origin, picks the drawing by kind and restores the painter at
 * the end. The helpers therefore change pen and font freely, and each sets what it needs before
 * drawing.
 */
#include "reports/designer/DesignObjectPainter.h"

#include "reports/engine/ReportGrid.h"

#include <QFont>
#include <QImage>
#include <QPainter>

namespace
{

QFont fontOf(const TReportFont &f)
{
    QFont font(f.Family);
    // Scene units are 96 per inch.
    font.setPixelSize(std::max(1, qRound(f.Size * kReportUnitsPerInch / 72.0)));
    font.setBold(f.Bold);
    font.setItalic(f.Italic);
    font.setUnderline(f.Underline);
    return font;
}

// Each side is a separate bit, so any mix of sides can be drawn.
void paintFrame(QPainter &p, const QRectF &r, const TReportFrame &frame)
{
    if (frame.Sides == fsNone)
        return;
    p.setPen(QPen(frame.Color, frame.Width));
    if (frame.Sides & fsLeft)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (frame.Sides & fsTop)
        p.drawLine(r.topLeft(), r.topRight());
    if (frame.Sides & fsRight)
        p.drawLine(r.topRight(), r.bottomRight());
    if (frame.Sides & fsBottom)
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

// A field binding wins over the text and is shown in the notation that
// TDesignDocument::FieldExpression writes.
QString shownText(const TReportTextContent &c)
{
    if (!c.DataField.isEmpty())
        return QStringLiteral("[%1.\"%2\"]").arg(c.DataSet, c.DataField);
    return c.Text;
}

void paintText(QPainter &p, const QRectF &r, const TReportTextContent &c)
{
    p.setPen(c.TextColor);
    p.setFont(fontOf(c.Font));
    int flags = int(c.Align);
    if (c.WordWrap)
        flags |= Qt::TextWordWrap;
    // The text is inset by one unit on each side to keep it off the frame lines.
    p.drawText(r.adjusted(1, 1, -1, -1), flags, shownText(c));
}

void paintTable(QPainter &p, const QRectF &r, const TReportTable &t)
{
    double y = r.top();
    for (int row = 0; row < t.RowCount(); ++row) {
        double x = r.left();
        for (int col = 0; col < t.ColumnCount(); ++col) {
            const TReportTableCell &cell = t.Cell(row, col);
            // A covered cell draws nothing but still moves x on below. With columns of 20, 30 and
            // 20 and a first cell spanning two, that cell is 50 wide, the second is skipped, and
            // the third still starts at 50.
            if (!cell.Covered) {
                double w = 0, h = 0;
                // The bound stops a span that reaches past the last column; the row loop does the
                // same for the last row.
                for (int c = col; c < std::min(t.ColumnCount(), col + cell.ColSpan); ++c)
                    w += t.ColumnWidth(c);
                for (int rr = row; rr < std::min(t.RowCount(), row + cell.RowSpan); ++rr)
                    h += t.RowHeight(rr);
                const QRectF cr(x, y, w, h);
                if (cell.Fill.isValid())
                    p.fillRect(cr, cell.Fill);
                paintText(p, cr, cell.Content);
                paintFrame(p, cr, cell.Frame);
            }
            x += t.ColumnWidth(col);
        }
        y += t.RowHeight(row);
    }
}

void paintDiagonal(QPainter &p, const QRectF &r, const TReportObject &o)
{
    const QStringList parts = o.Content.Text.split(QLatin1Char(';'));
    p.setPen(QPen(o.LineColor, o.LineWidth));
    // Both lines start in the top left corner, one ending halfway down the right side and the
    // other halfway along the bottom, which leaves three areas for the labels.
    p.drawLine(r.topLeft(), QPointF(r.right(), r.top() + r.height() / 2));
    p.drawLine(r.topLeft(), QPointF(r.left() + r.width() / 2, r.bottom()));
    p.setPen(o.Content.TextColor);
    p.setFont(fontOf(o.Content.Font));
    const double w = r.width() / 2, h = r.height() / 2;
    // In a 100 by 40 object the label boxes are (50, 0, 50, 20), (25, 10, 75, 30) and (0, 20, 50,
    // 20), given as x, y, width and height. value() returns an empty string for a missing part, so
    // fewer than three labels are fine.
    p.drawText(QRectF(r.left() + w, r.top(), w, h), Qt::AlignRight | Qt::AlignTop, parts.value(0).trimmed());
    p.drawText(QRectF(r.left() + w / 2, r.top() + h / 2, w * 1.5, h * 1.5), Qt::AlignCenter,
               parts.value(1).trimmed());
    p.drawText(QRectF(r.left(), r.top() + h, w, h), Qt::AlignLeft | Qt::AlignBottom,
               parts.value(2).trimmed());
}

} // namespace

void PaintDesignObject(QPainter &p, const TReportObject &o, QPointF origin)
{
    p.save();
    const QRectF r(origin.x() + o.Left, origin.y() + o.Top, o.Width, o.Height);
    switch (o.Kind) {
    case TReportObjectKind::Line:
        p.setPen(QPen(o.LineColor, o.LineWidth));
        p.drawLine(r.topLeft(), r.bottomRight());
        break;
    case TReportObjectKind::Rect:
        if (o.Fill.isValid())
            p.fillRect(r, o.Fill);
        paintFrame(p, r, o.Frame);
        break;
    case TReportObjectKind::Image: {
        QImage image;
        // Without data, or with data Qt can't decode, a dashed box with a cross marks the place.
        if (!o.Image.isEmpty() && image.loadFromData(o.Image)) {
            QSizeF size = image.size();
            if (o.KeepAspect)
                size.scale(r.size(), Qt::KeepAspectRatio);
            else
                size = r.size();
            p.drawImage(QRectF(r.topLeft(), size), image);
        } else {
            p.setPen(QPen(Qt::gray, 1, Qt::DashLine));
            p.drawRect(r);
            p.drawLine(r.topLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomLeft());
        }
        paintFrame(p, r, o.Frame);
        break;
    }
    case TReportObjectKind::Table:
        if (o.Table.ColumnCount() == 0 || o.Table.RowCount() == 0) {
            // An empty grid (the timetable before its layout) still shows where it is.
            p.setPen(QPen(Qt::gray, 1, Qt::DashLine));
            p.drawRect(r);
        } else {
            // The cells are laid out from the grid's own sizes, while the frame below follows the
            // object's width and height.
            paintTable(p, QRectF(r.topLeft(), QSizeF(o.Table.TotalWidth(), o.Table.TotalHeight())), o.Table);
        }
        paintFrame(p, r, o.Frame);
        break;
    case TReportObjectKind::Diagonal:
        if (o.Fill.isValid())
            p.fillRect(r, o.Fill);
        paintDiagonal(p, r, o);
        paintFrame(p, r, o.Frame);
        break;
    case TReportObjectKind::Grid: {
        // Its rows come from the grid store at print time: the designer
        // shows where it goes.
        p.fillRect(r, QColor(240, 245, 255));
        const QImage picture = ReportGridPicture(16);
        p.drawImage(QPointF(r.left() + 2, r.top() + 2), picture);
        p.setPen(QColor(0x30, 0x50, 0x90));
        p.setFont(fontOf(TReportFont{}));
        // The text starts 20 units in to leave room for the picture at the left.
        p.drawText(r.adjusted(20, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromUtf8(kReportGridDescription));
        paintFrame(p, r, o.Frame);
        break;
    }
    case TReportObjectKind::Text:
        if (o.Fill.isValid())
            p.fillRect(r, o.Fill);
        paintText(p, r, o.Content);
        paintFrame(p, r, o.Frame);
        // This outline is only a design aid drawn from the rectangle; the object's frame stays as
        // it is.
        if (o.Frame.Sides == fsNone) {
            // Unframed texts get a faint outline so they can be found.
            p.setPen(QPen(QColor(200, 200, 200), 0.5, Qt::DotLine));
            p.drawRect(r);
        }
        break;
    }
    p.restore();
}
