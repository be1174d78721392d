/*
 * Draws the finished items of a page with QPainter, scaling report units to the device's dots per
 * inch. Items are painted in list order, so later ones cover earlier ones, each with its fill
 * first and its frame last. Nothing is laid out again: font sizes, line breaks and clip marks come
 * with the items. RenderReportPage runs the same painting on an image, whose size ReportPagePixels
 * tells beforehand.
 */
#include "reports/engine/ReportPainter.h"

#include "reports/engine/ReportFonts.h"
#include "reports/engine/ReportTemplate.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace
{
// Must equal the padding used by the layout, or text would be drawn in another box than it was
// fitted in.
constexpr double kTextPadding = 2.0;

struct TScale {
    double x = 1, y = 1;
    QRectF Map(const QRectF &r) const { return QRectF(r.x() * x, r.y() * y, r.width() * x, r.height() * y); }
    QPointF Map(const QPointF &p) const { return QPointF(p.x() * x, p.y() * y); }
};

QPen LinePen(const TReportItem &item, const TScale &s)
{
    QPen pen(item.LineColor.isValid() ? item.LineColor : QColor(Qt::black));
    // Widths follow the horizontal scale only. A width of 0 gives Qt's one-pixel hairline; frames
    // never get that far, as PaintFrame leaves them out.
    pen.setWidthF(std::max(0.0, item.LineWidth) * s.x);
    // Square caps run half a line width past the ends, which fills the corners where two sides
    // meet.
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

void PaintFrame(QPainter &p, const TReportItem &item, const TScale &s)
{
    if (!item.FrameSides || item.LineWidth <= 0)
        return;
    const QRectF r = s.Map(item.Rect);
    p.setPen(LinePen(item, s));
    if (item.FrameSides & fsLeft)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (item.FrameSides & fsTop)
        p.drawLine(r.topLeft(), r.topRight());
    if (item.FrameSides & fsRight)
        p.drawLine(r.topRight(), r.bottomRight());
    if (item.FrameSides & fsBottom)
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

void PaintText(QPainter &p, const QRectF &unitRect, const QString &text, const TReportItem &item,
               Qt::Alignment align, const TScale &s, bool clip)
{
    if (text.isEmpty())
        return;
    const QRectF inner = s.Map(unitRect.adjusted(kTextPadding, kTextPadding, -kTextPadding, -kTextPadding));
    p.save();
    // Clips at the frame, not at the padded box, and within any clip already set. The restore
    // below takes it off again for the next item.
    if (clip)
        p.setClipRect(s.Map(unitRect), Qt::IntersectClip);
    p.setFont(ReportFont(item.Family, item.FontSize, item.Bold, item.Italic, item.Underline));
    p.setPen(item.TextColor.isValid() ? item.TextColor : QColor(Qt::black));
    p.drawText(inner, ReportTextFlags(align, item.WordWrap), text);
    p.restore();
}

void PaintDiagonal(QPainter &p, const TReportItem &item, const TScale &s)
{
    const QRectF u = item.Rect;
    const QRectF r = s.Map(u);
    p.setPen(LinePen(item, s));
    // Both lines leave the top left corner, one for the middle of the right side and one for the
    // middle of the bottom, making three fields.
    p.drawLine(r.topLeft(), QPointF(r.right(), r.top() + r.height() / 2));
    p.drawLine(r.topLeft(), QPointF(r.left() + r.width() / 2, r.bottom()));
    // Missing parts read as empty and are not drawn: "A;B" puts A at the top right, B at the
    // bottom right and nothing at the bottom left.
    const QStringList parts = item.Text.split(QLatin1Char(';'));
    const QString topRight = parts.value(0).trimmed();
    const QString middle = parts.value(1).trimmed();
    const QString bottomLeft = parts.value(2).trimmed();
    TReportItem plain = item;
    plain.WordWrap = false;
    PaintText(p, u, topRight, plain, Qt::AlignRight | Qt::AlignTop, s, true);
    PaintText(p, u, middle, plain, Qt::AlignRight | Qt::AlignBottom, s, true);
    PaintText(p, u, bottomLeft, plain, Qt::AlignLeft | Qt::AlignBottom, s, true);
}

void PaintImage(QPainter &p, const TReportItem &item, const TScale &s)
{
    QImage image = item.Picture;
    if (image.isNull() && !image.loadFromData(item.Image))
        return;
    QRectF r = s.Map(item.Rect);
    if (item.KeepAspect && image.width() > 0 && image.height() > 0) {
        // A picture of 200 by 100 in a frame of 100 by 100 becomes 100 by 50, with 25 left free
        // above and below.
        const QSizeF fitted = QSizeF(image.size()).scaled(r.size(), Qt::KeepAspectRatio);
        r = QRectF(r.center().x() - fitted.width() / 2, r.center().y() - fitted.height() / 2, fitted.width(),
                   fitted.height());
    }
    p.drawImage(r, image);
}
} // namespace

void PaintReportPage(QPainter &painter, const TReportPage &page)
{
    TScale s;
    if (QPaintDevice *device = painter.device()) {
        s.x = device->logicalDpiX() / kReportUnitsPerInch;
        s.y = device->logicalDpiY() / kReportUnitsPerInch;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const TReportItem &item : page.Items) {
        // A line's rectangle only holds its two end points, so it is not an area to fill.
        if (item.Fill.isValid() && item.ItemKind != TReportItemKind::Line)
            painter.fillRect(s.Map(item.Rect), item.Fill);
        switch (item.ItemKind) {
        case TReportItemKind::Text:
            PaintText(painter, item.Rect, item.Text, item, item.Align, s, item.Clipped);
            PaintFrame(painter, item, s);
            break;
        case TReportItemKind::Line:
            painter.setPen(LinePen(item, s));
            painter.drawLine(s.Map(item.Rect.topLeft()), s.Map(item.Rect.bottomRight()));
            break;
        case TReportItemKind::Rect:
            PaintFrame(painter, item, s);
            break;
        case TReportItemKind::Image:
            PaintImage(painter, item, s);
            PaintFrame(painter, item, s);
            break;
        case TReportItemKind::Diagonal:
            PaintDiagonal(painter, item, s);
            PaintFrame(painter, item, s);
            break;
        }
    }
    painter.restore();
}

namespace
{
QSize PageImageSize(const TReportPage &page, double dpi)
{
    const double scale = dpi / kReportUnitsPerInch;
    // At least one pixel each way, as an image without an area could not be painted on.
    return QSize(std::max(1, qRound(page.Width * scale)), std::max(1, qRound(page.Height * scale)));
}
} // namespace

qint64 ReportPagePixels(const TReportPage &page, double dpi)
{
    const QSize size = PageImageSize(page, dpi);
    // Multiplied in 64 bits and without creating the image, so a caller can judge the size first.
    return qint64(size.width()) * size.height();
}

QImage RenderReportPage(const TReportPage &page, double dpi)
{
    QImage image(PageImageSize(page, dpi), QImage::Format_RGB32);
    // Qt keeps an image's resolution in dots per metre, and an inch is 0.0254 m: 96 dpi gives
    // 3780. It must be set before painting, since PaintReportPage takes its scale from it.
    const int dpm = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintReportPage(painter, page);
    // The painter has to let go of the image before it is returned.
    painter.end();
    return image;
}
