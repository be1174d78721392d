/*
 * Composes a background and a list of skewed, layered texts in an off-screen image, which
 * paintEvent merely copies to the screen. Adding or clearing texts and resizing the widget all
 * rebuild that image through Redraw, with later items painted over earlier ones. Settings such as
 * UseGradient are read only there, so a change shows after the next Redraw.
 */
#include "shell/mainwindow/TextEffect.h"

#include "shell/mainwindow/DPIScaling.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

TBGRATextEffect::TBGRATextEffect(QWidget *parent) : QWidget(parent) {}

void TBGRATextEffect::AddText(const QString &text, const QPoint &pos, int fontSize, double angle,
                              const QColor &face, const QColor &depth, int alignment, const QString &fontName)
{
    // Fields not assigned below, such as Bold, DepthLayers and ItemVisible, keep the item type's
    // defaults.
    TTextEffectItem item;
    item.ItemText = text;
    item.FontName = fontName;
    item.FontSize = fontSize;
    item.SkewAngle = angle;
    item.FaceColor = face;
    item.DepthColor = depth;
    item.PosX = pos.x();
    item.PosY = pos.y();
    item.ItemAlignment = alignment;
    TextItems.append(item);
    Redraw();
}

void TBGRATextEffect::ClearTexts()
{
    TextItems.clear();
    Redraw();
}

int TBGRATextEffect::FontHeightFor(int size, int screenPpi)
{
    // Adding 48, half the divisor, rounds to the nearest pixel: size 14 at 120 ppi is 17.5 and
    // gives 18. The 64-bit product cannot overflow.
    return int((qint64(size) * screenPpi + 48) / 96);
}

int TBGRATextEffect::Margin(int textHeight, double angle)
{
    // The sign of the angle does not matter: a height of 40 gives 20 at both 30 and -30 degrees.
    return int(std::lround(textHeight * std::fabs(std::sin(std::fabs(angle) * M_PI / 180.0))));
}

QTransform TBGRATextEffect::ItemTransform(int x, int y, double angle, int m)
{
    // Applied right to left: move by (-m, -m), skew, then place at (x, y).
    return QTransform::fromTranslate(-m, -m) * QTransform(1, 0, std::tan(angle * M_PI / 180.0), 1, 0, 0) *
           QTransform::fromTranslate(x, y);
}

QColor TBGRATextEffect::LayerColor(int i, int layers, const QColor &face, const QColor &depth)
{
    // The outermost layer, i = layers, has the face colour and lower ones lean towards the depth
    // colour: from 0 to 200 over 4 layers, i = 1 gives 50. Zero layers would divide by zero, so t
    // is 0 then.
    const double t = layers > 0 ? double(i) / layers : 0;
    auto ch = [t](int d, int f) { return qBound(0, d + int(std::lround(t * (f - d))), 255); };
    QColor c(ch(depth.red(), face.red()), ch(depth.green(), face.green()), ch(depth.blue(), face.blue()));
    // Alpha falls by 30 a layer, 170 for i = 1 and 110 for i = 3; the mask keeps the result within
    // a byte.
    c.setAlpha((200 - 30 * i) & 0xFF);
    return c;
}

void TBGRATextEffect::Redraw()
{
    ++FRedraws;
    // A widget without area would yield a null image that cannot be painted on, hence at least 1 x
    // 1.
    FBitmap = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&FBitmap);
    const QRect r = FBitmap.rect();
    if (UseGradient) {
        QLinearGradient g(0, 0, GradientDirection == 1 ? r.width() : 0,
                          GradientDirection == 1 ? 0 : r.height());
        g.setColorAt(0, GradientStartColor);
        g.setColorAt(1, GradientEndColor);
        p.fillRect(r, g);
    } else {
        // The light blue tool-bar look: two vertical bands.
        const int half = r.height() / 2;
        QLinearGradient top(0, 0, 0, half);
        top.setColorAt(0, QColor(0xFC, 0xFD, 0xFE));
        top.setColorAt(1, QColor(0xE7, 0xEE, 0xF7));
        p.fillRect(QRect(0, 0, r.width(), half), top);
        QLinearGradient bottom(0, half, 0, r.height());
        bottom.setColorAt(0, QColor(0xDC, 0xE6, 0xF4));
        bottom.setColorAt(1, QColor(0xDD, 0xE9, 0xF7));
        // The lower band takes the remaining rows, so an odd height leaves no gap: 25 rows split
        // into 12 and 13.
        p.fillRect(QRect(0, half, r.width(), r.height() - half), bottom);
    }
    // An image accepts one active painter at a time, and DrawItem opens its own.
    p.end();
    for (const TTextEffectItem &item : TextItems)
        if (item.ItemVisible)
            DrawItem(FBitmap, item);
    update();
}

void TBGRATextEffect::DrawItem(QImage &target, const TTextEffectItem &item) const
{
    QFont font(item.FontName);
    font.setPixelSize(qMax(1, FontHeightFor(item.FontSize)));
    font.setBold(item.Bold);
    const QFontMetrics fm(font);
    const int cx = fm.horizontalAdvance(item.ItemText), cy = fm.height();
    // Empty text has no width and is skipped.
    if (cx <= 0 || cy <= 0)
        return;
    const int m = Margin(cy, item.SkewAngle);
    const int x = TDPIScaling::ScaleValue(item.PosX, 96, 96, 96);
    // Text drawn at (m, m) lands on (x, y), because the transform first takes m off again. At 45
    // degrees a point 10 lower also moves 10 to the right. The angle must stay clear of 90
    // degrees, where the tangent grows without bound.
    const QTransform t = ItemTransform(x, item.PosY, item.SkewAngle, m);
    QPainter p(&target);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setTransform(t);
    p.setFont(font);
    const int base = fm.ascent();
    // Goes from the farthest layer to the nearest, each i pixels right and down, so nearer layers
    // cover farther ones and the face drawn afterwards covers them all.
    for (int i = item.DepthLayers; i >= 1; --i) {
        p.setPen(LayerColor(i, item.DepthLayers, item.FaceColor, item.DepthColor));
        p.drawText(m + i, m + i + base, item.ItemText);
    }
    p.setPen(item.FaceColor);
    p.drawText(m, m + base, item.ItemText);
    // The highlight is the face colour lightened by up to 60 per channel, drawn one pixel up and
    // left over the face. Its alpha of 120 and the painter's opacity of 180 combine to about a
    // third.
    QColor hi(qMin(255, item.FaceColor.red() + 60), qMin(255, item.FaceColor.green() + 60),
              qMin(255, item.FaceColor.blue() + 60), 120);
    p.setOpacity(180 / 255.0);
    p.setPen(hi);
    p.drawText(m - 1, m - 1 + base, item.ItemText);
}

void TBGRATextEffect::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, FBitmap);
}

void TBGRATextEffect::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The image has the widget's size, so it is rebuilt for the new one.
    Redraw();
}
