/*
 * Draws a flat button from its public style fields and a picture loaded beforehand. Enter, leave
 * and move events meet in setHover, which flips FInside, sets the fade's target and asks for a
 * repaint; paintEvent then picks colours by FInside and places picture and text through
 * ComputeLayout. Style fields are plain data: assigning one schedules no repaint, while SetCaption
 * and SetImageName do.
 */
#include "TextButton.h"

#include "NavImages.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace
{
// 15 levels every 30 ms: a full fade takes 17 steps.
constexpr int kMsPerLevel = 2;
} // namespace

TBGRATextButton::TBGRATextButton(QWidget *parent) : QWidget(parent), FFade(this, kMsPerLevel)
{
    // The gradient colours are copied from the palette once, so a later palette change does not
    // reach them. Both hot colours equal the normal end colour, which makes the hover fill flat.
    const QPalette pal = palette();
    GradientStartColor = pal.color(QPalette::AlternateBase);
    GradientEndColor = pal.color(QPalette::Midlight);
    HotGradientStartColor = HotGradientEndColor = GradientEndColor;
    resize(100, 30);
    // Without tracking, move events arrive only while a mouse button is held, and mouseMoveEvent
    // could not restore a missed hover.
    setMouseTracking(true);
    setAccessibleName(FCaption);
}

void TBGRATextButton::SetCaption(const QString &caption)
{
    if (caption == FCaption)
        return;
    FCaption = caption;
    setAccessibleName(caption);
    update();
}

void TBGRATextButton::SetImageName(const QString &name)
{
    FImageName = name;
    // The picture is loaded at the current ImageSize, so set that first. A later change of
    // ImageSize only alters the rectangle into which the old picture is stretched.
    FImage = name.isEmpty() ? QImage() : NavImage(name, ImageSize);
    update();
}

QFont TBGRATextButton::textFont(bool hot) const
{
    QFont f(FontName);
    f.setPixelSize(FontHeight);
    f.setBold(hot);
    return f;
}

TBGRATextButton::Layout TBGRATextButton::ComputeLayout() const
{
    // Measured with the normal font even while hot, so the hover's bold text does not shift the
    // layout.
    const QFontMetrics fm(textFont(false));
    const int cy = fm.height();
    const int W = width(), H = height(), m = TextMargin, s = ImageSpacing;
    const bool pic = !FImage.isNull();
    const int iw = pic ? ImageSize.width() : 0, ih = pic ? ImageSize.height() : 0;
    Layout l;
    switch (ImageLayout) {
    case 1:
        l.Image = QRect(W - m - iw, (H - ih) / 2, iw, ih);
        // The two-point QRect includes both corners, hence the - 1. With W 120, margin 5, spacing
        // 4 and a 20 wide picture, the picture starts at 95 and the text spans 5 to 90.
        l.Text = QRect(QPoint(m, 0), QPoint((pic ? l.Image.left() - s : W - m) - 1, H - 1));
        break;
    case 2: {
        if (!pic) {
            l.Text = QRect(m, (H - cy) / 2, W - 2 * m, cy);
            break;
        }
        // Picture, gap and text are centred as one block: with H 60, ih 20, s 4 and cy 18 the
        // total is 42, the picture starts at 9 and the text at 33.
        const int total = ih + s + cy;
        l.Image = QRect((W - iw) / 2, (H - total) / 2, iw, ih);
        l.Text = QRect(m, l.Image.bottom() + 1 + s, W - 2 * m, cy);
        break;
    }
    case 3: {
        const int total = pic ? ih + s + cy : cy;
        l.Text = QRect(m, (H - total) / 2, W - 2 * m, cy);
        l.Image = QRect((W - iw) / 2, l.Text.bottom() + 1 + s, iw, ih);
        break;
    }
    default:
        l.Image = QRect(m, (H - ih) / 2, iw, ih);
        l.Text = QRect(QPoint(pic ? l.Image.right() + 1 + s : m, 0), QPoint(W - m - 1, H - 1));
        break;
    }
    return l;
}

void TBGRATextButton::setHover(bool inside, bool cursor)
{
    FInside = inside;
    if (cursor)
        setCursor(inside ? Qt::PointingHandCursor : Qt::ArrowCursor);
    FFade.FadeTo(inside);
    update();
}

void TBGRATextButton::enterEvent(QEnterEvent *)
{
    setHover(true, true);
}

void TBGRATextButton::leaveEvent(QEvent *)
{
    setHover(false, true);
}

void TBGRATextButton::mouseMoveEvent(QMouseEvent *)
{
    // Covers a pointer that is inside although no enter event set FInside; the test keeps further
    // moves from setting the fade again.
    if (!FInside)
        setHover(true, false);
}

void TBGRATextButton::mouseReleaseEvent(QMouseEvent *e)
{
    QWidget::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton)
        emit PanelClick(this);
}

void TBGRATextButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int W = width(), H = height();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, W, H), BorderRadius, BorderRadius);
    if (UseGradient) {
        QLinearGradient g(0, 0, 0, H);
        g.setColorAt(0, FInside ? HotGradientStartColor : GradientStartColor);
        g.setColorAt(1, FInside ? HotGradientEndColor : GradientEndColor);
        p.fillPath(shape, g);
    } else {
        p.fillPath(shape, FInside ? HoverColor : BackgroundColor);
    }
    const Layout l = ComputeLayout();
    if (!FImage.isNull())
        p.drawImage(l.Image, FImage);
    QColor c = FInside ? HotFontColor : FontColor;
    // Hot text starts at 70% opacity and gains the rest with the fade: level 85 gives 0.8 * 255 =
    // 204, level 255 gives full opacity.
    if (FInside)
        c.setAlpha(qRound((0.7 + 0.3 * FFade.Level() / 255.0) * 255));
    p.setFont(textFont(FInside));
    p.setPen(c);
    // A caption too long for its rectangle is cut off here instead of running over the picture;
    // the clip is lifted again before the border is drawn.
    p.setClipRect(l.Text);
    p.drawText(l.Text, int(TextAlignment | Qt::AlignVCenter) | Qt::TextSingleLine, FCaption);
    p.setClipping(false);
    if (BorderWidth >= 1) {
        p.setBrush(Qt::NoBrush);
        if (BorderRadius >= 1) {
            const double b = BorderWidth;
            p.setPen(QPen(BorderColor, b));
            // A stroke is centred on its path, so insetting by half its width keeps it inside the
            // widget: with b = 2 the path runs at 1 and the stroke covers 0 to 2.
            p.drawRoundedRect(QRectF(b / 2, b / 2, W - b, H - b), BorderRadius, BorderRadius);
        } else {
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(BorderColor);
            p.drawRect(0, 0, W - 1, H - 1);
        }
    }
}
