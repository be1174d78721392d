/*
 * Draws a picture tile and turns mouse events into a hover state and a click signal. Enter, leave
 * and move events go through setHover, which sets FInside at once and starts FFade toward 255 or
 * 0. The fade repaints the widget at each new level, and paintEvent combines both: FInside picks
 * the picture, zoom, fill and caption style, while the level drives the shadow and the picture's
 * opacity.
 */
#include "BtnImgPanel.h"

#include "NavImages.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace
{
// 5 levels every 15 ms: a full fade takes 51 steps.
constexpr int kMsPerLevel = 3;
} // namespace

TBGRABtnImgPanel::TBGRABtnImgPanel(QWidget *parent) : QWidget(parent), FFade(this, kMsPerLevel)
{
    // The gradient takes its colours from the palette once, here; a later palette change leaves
    // them as they are.
    const QPalette pal = palette();
    GradientStartColor = pal.color(QPalette::AlternateBase);
    GradientEndColor = pal.color(QPalette::Midlight);
    resize(100, 100);
    // Without tracking, moves arrive only while a button is held, and mouseMoveEvent could not
    // catch a missed enter.
    setMouseTracking(true);
}

void TBGRABtnImgPanel::SetCaption(const QString &caption)
{
    if (caption == FCaption)
        return;
    FCaption = caption;
    setAccessibleName(caption);
    update();
}

bool TBGRABtnImgPanel::LoadImage(const QString &name)
{
    // A failed load clears any earlier picture as well, since both images become null and
    // paintEvent then skips them.
    FNormal = NavImage(name, QSize(48, 48));
    FHot = FNormal;
    if (!FHot.isNull()) {
        // The hot picture is the normal one at opacity 220.
        QImage hot(FNormal.size(), QImage::Format_ARGB32_Premultiplied);
        hot.fill(Qt::transparent);
        QPainter p(&hot);
        p.setOpacity(220.0 / 255.0);
        p.drawImage(0, 0, FNormal);
        p.end();
        FHot = hot;
    }
    update();
    return !FNormal.isNull();
}

bool TBGRABtnImgPanel::Animating() const
{
    return FFade.Running();
}

void TBGRABtnImgPanel::setHover(bool inside)
{
    FInside = inside;
    setCursor(inside ? Qt::PointingHandCursor : Qt::ArrowCursor);
    FFade.FadeTo(inside);
    update();
}

void TBGRABtnImgPanel::enterEvent(QEnterEvent *)
{
    setHover(true);
}

void TBGRABtnImgPanel::leaveEvent(QEvent *)
{
    setHover(false);
}

void TBGRABtnImgPanel::mouseMoveEvent(QMouseEvent *)
{
    // Acts only when no enter event set the state, so ordinary moves do not restart the fade.
    if (!FInside)
        setHover(true);
}

void TBGRABtnImgPanel::mouseReleaseEvent(QMouseEvent *e)
{
    QWidget::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton)
        emit PanelClick(this);
}

void TBGRABtnImgPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int W = width(), H = height();
    if (UseGradient) {
        QLinearGradient g(0, 0, 0, H);
        g.setColorAt(0, GradientStartColor);
        g.setColorAt(1, GradientEndColor);
        p.fillRect(rect(), g);
        p.setPen(QColor(255, 255, 255, 80));
        p.drawLine(0, 0, W, 0);
        p.setPen(QColor(0, 0, 0, 40));
        p.drawLine(0, H - 1, W, H - 1);
    } else if (FInside) {
        // The plain fill comes first because the default HoverColor is translucent (alpha 192) and
        // blends with it.
        p.fillRect(rect(), BackgroundColor);
        const int b = BorderWidth;
        p.fillRect(QRect(b, b, W - 2 * b, H - 2 * b), HoverColor);
    } else {
        p.fillRect(rect(), BackgroundColor);
    }

    const QImage &pic = (FInside && !FHot.isNull()) ? FHot : FNormal;
    if (!pic.isNull()) {
        const double z = (FInside && ZoomOnHover) ? HoverZoom : 1.0;
        const int iw = qRound(pic.width() * z), ih = qRound(pic.height() * z);
        // The picture is centred in the upper two thirds: with W = H = 100 and a 48-pixel picture,
        // left is 26 and top is (66 - 48) / 2 = 9.
        const int left = (W - iw) / 2, top = ((2 * H) / 3 - ih) / 2;
        if (ShowShadow && FFade.Level() > 0) {
            QColor c = ShadowColor;
            c.setAlpha(qRound(ShadowColor.alpha() * FFade.Level() / 255.0));
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(QPointF(left + iw / 2, top + ih + 5), 0.7 * iw, double(ShadowSize));
        }
        // Opacity runs from 200/255 at level 0 to 1 at level 255.
        p.setOpacity(qMin(255, 200 + qRound(FFade.Level() * 55 / 255.0)) / 255.0);
        p.drawImage(QRect(left, top, iw, ih), pic);
        p.setOpacity(1);
    }
    if (!FCaption.isEmpty()) {
        QFont f(QStringLiteral("WenQuanYi Micro Hei"));
        f.setPixelSize(13);
        f.setBold(FInside);
        p.setFont(f);
        p.setPen(FInside ? QColor(0, 0, 255) : QColor(Qt::black));
        // The lower third under the picture, at least one line of the font
        // high: a narrower band cut the captions in half.
        const int top = (2 * H) / 3;
        const int height = qMax(QFontMetrics(f).height(), H - top - 4);
        p.drawText(QRect(0, top, W, height), Qt::AlignCenter, FCaption);
    }
    if (BorderWidth >= 1) {
        p.setBrush(Qt::NoBrush);
        if (BorderRadius >= 1) {
            const double b = BorderWidth;
            p.setPen(QPen(BorderColor, b));
            // The inset of half the pen width keeps the whole stroke inside the widget.
            p.drawRoundedRect(QRectF(b / 2, b / 2, W - b, H - b), BorderRadius, BorderRadius);
        } else {
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(BorderColor);
            p.drawRect(0, 0, W - 1, H - 1);
        }
    }
}
