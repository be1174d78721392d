/*
 * Gives menus and menu bars a look of their own on top of the Fusion style. TMenuStyle turns Qt's
 * style option into a TMenuItemPaint, and PaintMenuItem draws from that with colours taken from
 * the application palette for each item. A menu row is split into a gutter for the check mark and
 * icon and an area for the text. The order of drawing counts, since background, check box, icon
 * and text are laid over one another. HighColorDisplay chooses between gradients and flat fills.
 */
#include "shell/menu/MenuPainter.h"

#include "controls/ColorHls.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

#include <cmath>

// Set during static initialisation, normally before an application object exists, so it starts as
// true; InstallMenuStyle works it out again.
bool HighColorDisplay = IsHighColorDisplay();

// With no application or no screen to ask, high colour is assumed; only a known depth of 8 bits or
// less gives false.
bool IsHighColorDisplay()
{
    const QScreen *s = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
    return !s || s->depth() > 8;
}

// w is the share of c1 in 255ths: 255 gives c1, 0 gives c2. With w = 77, a channel of 0 in c1 and
// 255 in c2 comes out as 178. Values outside 0 to 255 would push channels out of range, and alpha
// is not carried over.
QColor BlendColors(const QColor &c1, const QColor &c2, int w)
{
    const double a = w / 255.0;
    auto mix = [a](int x1, int x2) { return int(std::lround((1 - a) * x2 + a * x1)); };
    return QColor(mix(c1.red(), c2.red()), mix(c1.green(), c2.green()), mix(c1.blue(), c2.blue()));
}

TMenuPaintColors TMenuPaintColors::Current(bool highColor)
{
    const QPalette pal = QApplication::palette();
    TMenuPaintColors c;
    c.Frame = pal.color(QPalette::Active, QPalette::Highlight);
    // About 30 percent of the highlight colour over the base colour.
    c.Blend = BlendColors(c.Frame, pal.color(QPalette::Active, QPalette::Base), 77);
    c.Light = highColor ? LightenColor(c.Blend, 20) : c.Blend;
    c.GutterStart = pal.color(QPalette::Active, QPalette::Base);
    c.GutterEnd = DarkenColor(pal.color(QPalette::Active, QPalette::Button), 10);
    c.Text = pal.color(QPalette::Active, QPalette::WindowText);
    c.Disabled = pal.color(QPalette::Disabled, QPalette::WindowText);
    // Fixed white, not a palette colour, and the same white TMenuStyle uses for the bar's empty
    // area.
    c.TextArea = QColor(0xFF, 0xFF, 0xFF);
    c.Separator = pal.color(QPalette::Active, QPalette::Mid);
    // Plain 8-bit RGB, as the screen shows them.
    for (QColor *x :
         {&c.Frame, &c.Blend, &c.Light, &c.GutterStart, &c.GutterEnd, &c.Text, &c.Disabled, &c.Separator})
        *x = QColor(x->rgb());
    return c;
}

// A screen of 96 ppi against a design of 120 gives 16; at 120 or above it gives 24.
int MenuGutterWidth(int screenPpi, int designPpi)
{
    return screenPpi < designPpi ? 16 : 24;
}

namespace
{
void FillSelection(QPainter &p, const QRect &r, const TMenuPaintColors &c, bool highColor)
{
    // One-pixel frame in F, the inside a vertical gradient L -> B.
    p.setPen(Qt::NoPen);
    // Fills the whole rectangle; the inner fill then covers all but the outermost pixel, and what
    // remains is the frame.
    p.fillRect(r, c.Frame);
    const QRect in = r.adjusted(1, 1, -1, -1);
    if (highColor) {
        QLinearGradient g(in.topLeft(), in.bottomLeft());
        g.setColorAt(0, c.Light);
        g.setColorAt(1, c.Blend);
        p.fillRect(in, g);
    } else {
        p.fillRect(in, c.Blend);
    }
}

// The bold setting follows Default alone, so a font that arrives bold is drawn normal on other
// items. A shortcut ends 10 pixels short of the right edge and is left out for bar items.
void PaintText(QPainter &p, const TMenuItemPaint &item, const QRect &area, const TMenuPaintColors &c)
{
    QFont f = item.Font;
    f.setBold(item.Default);
    p.setFont(f);
    p.setPen(item.Enabled ? c.Text : c.Disabled);
    const int align = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic |
                      (item.BarItem ? Qt::AlignHCenter : Qt::AlignLeft);
    p.drawText(area, align, item.Caption);
    if (!item.BarItem && !item.Shortcut.isEmpty())
        p.drawText(area.adjusted(0, 0, -10, 0), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                   item.Shortcut);
}
} // namespace

void PaintMenuCheck(QPainter &p, const QRect &gutter, const TMenuItemPaint &item, const TMenuPaintColors &c,
                    bool highColor)
{
    Q_UNUSED(highColor);
    // A gutter 24 wide and 22 high gives a box of 20 by 20, with the wider margin on the right.
    const QRect box = gutter.adjusted(1, 1, -3, -1);
    p.fillRect(box, c.Frame);
    // On a selected item the inside takes the frame colour too, so the box becomes one solid
    // block.
    p.fillRect(box.adjusted(1, 1, -1, -1), item.Selected ? c.Frame : c.Light);
    if (!item.Icon.isNull())
        return; // the image goes over the box
    const int cx = gutter.left() + gutter.width() / 2;
    const int cy = gutter.top() + gutter.height() / 2;
    p.setPen(c.Text);
    const double s = 1.0;
    if (item.Radio) {
        const int n = int(std::lround(6 * (s + 0.1)));
        const int h = n / 2, d = 2 * h;
        const int x0 = cx - h;
        int y = cy - h;
        for (int i = 0; i < h; ++i, ++y) {
            const int k = qMax(h - i - 2, 0);
            p.drawLine(x0 + k, y, x0 + d - k - 1, y);
        }
        y = cy + h - 1;
        for (int i = 0; i < h; ++i, --y) {
            const int k = qMax(h - i - 2, 0);
            p.drawLine(x0 + k, y, x0 + d - k - 1, y);
        }
        return;
    }
    // Gives k = 5, w = 10 and t = 2, so the tick starts at cx - 5, cy, falls to cx - 2, cy + 3 and
    // rises to cx + 5, cy - 4.
    const int k = int(std::lround(10 * s)) / 2, w = 2 * k, t = int(std::lround(2 * s));
    const int x0 = cx + t / 2 - 1 - int(std::lround(10 * s)) / 2;
    int y = cy + t / 2 - 1;
    // Two passes, the second one pixel higher, thicken the stroke; the shorter lines in each pass
    // fill in between.
    for (int i = 0; i < 2 * int(std::lround(s)); ++i) {
        p.drawLine(x0, y, x0 + k - t, y + k - t);
        p.drawLine(x0 + k - t, y + k - t, x0 + w, y - 2 * t);
        --y;
        p.drawLine(x0 + 1, y + 1, x0 + k - t, y + k - t);
        p.drawLine(x0 + k - t, y + k - t, x0 + w - 1, y - 2 * t + 1);
    }
}

void PaintMenuItem(QPainter &p, const TMenuItemPaint &item, bool highColor)
{
    const TMenuPaintColors c = TMenuPaintColors::Current(highColor);
    // Each way out of this method needs its own restore(), the early returns for bar items and
    // separators included.
    p.save();
    const QRect r = item.Rect;
    if (item.BarItem) {
        if (item.Selected && item.Enabled)
            FillSelection(p, r.adjusted(1, 1, -1, -1), c, highColor);
        else
            p.fillRect(r, c.TextArea);
        PaintText(p, item, r, c);
        p.restore();
        return;
    }
    const QRect gutter(r.left(), r.top(), item.GutterWidth, r.height());
    QRect text(r.left() + item.GutterWidth, r.top(), r.width() - item.GutterWidth, r.height());
    const bool separator = item.Caption == QLatin1String("-");
    // A disabled item or a separator gets the plain background even when the pointer is on it.
    if (item.Selected && item.Enabled && !separator) {
        FillSelection(p, r, c, highColor);
        if (item.Checked)
            PaintMenuCheck(p, gutter, item, c, highColor);
    } else {
        if (highColor) {
            QLinearGradient g(gutter.topLeft(), gutter.topRight());
            g.setColorAt(0, c.GutterStart);
            g.setColorAt(1, c.GutterEnd);
            p.fillRect(gutter, g);
        } else {
            p.fillRect(gutter, c.GutterEnd);
        }
        if (item.Checked)
            PaintMenuCheck(p, gutter, item, c, highColor);
        p.fillRect(text, c.TextArea);
    }
    // Moves only the left edge, so the text area gets narrower. Separator lines start at this
    // indent as well.
    text.setLeft(text.left() + 6);
    if (separator) {
        p.setPen(c.Separator);
        p.drawLine(text.left(), text.top() + 1, text.right(), text.top() + 1);
        p.restore();
        return;
    }
    if (!item.Icon.isNull()) {
        // A row 22 high gets a 16 pixel icon placed 3 pixels down; a row 12 high gets a 10 pixel
        // icon 1 pixel down.
        const int sz = qMin(16, r.height() - 2);
        const QPixmap pm = item.Icon.pixmap(QSize(sz, sz), item.Enabled ? QIcon::Normal : QIcon::Disabled);
        p.drawPixmap(gutter.left() + 3, gutter.top() + (r.height() - sz) / 2, pm);
    }
    PaintText(p, item, text, c);
    p.restore();
}

TMenuStyle::TMenuStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void TMenuStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const
{
    if (element == CE_MenuBarEmptyArea) {
        painter->fillRect(option->rect, Qt::white);
        return;
    }
    if (element == CE_MenuItem || element == CE_MenuBarItem) {
        const auto *mi = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        // An option of another type carries no menu data, so the base style draws it.
        if (!mi)
            return QProxyStyle::drawControl(element, option, painter, widget);
        TMenuItemPaint item;
        item.Rect = mi->rect;
        item.BarItem = element == CE_MenuBarItem;
        item.Enabled = mi->state & State_Enabled;
        // A bar item counts as selected when highlighted or pressed, but only if enabled. For a
        // menu item, PaintMenuItem makes the enabled test itself.
        item.Selected = item.BarItem ? bool(mi->state & (State_Selected | State_Sunken)) && item.Enabled
                                     : bool(mi->state & State_Selected);
        item.Font = mi->font;
        item.Icon = mi->icon;
        item.Checked = mi->checked && mi->checkType != QStyleOptionMenuItem::NotCheckable;
        item.Radio = mi->checkType == QStyleOptionMenuItem::Exclusive;
        item.Default = mi->menuItemType == QStyleOptionMenuItem::DefaultItem;
        if (mi->menuItemType == QStyleOptionMenuItem::Separator) {
            item.Caption = QStringLiteral("-");
        } else {
            QString text = mi->text;
            // Qt passes caption and shortcut as one text with a tab between them: "Save\tCtrl+S"
            // is split into "Save" and "Ctrl+S".
            const int tab = text.indexOf(QLatin1Char('\t'));
            if (tab >= 0) {
                item.Shortcut = text.mid(tab + 1);
                text.truncate(tab);
            }
            item.Caption = text;
        }
        PaintMenuItem(*painter, item, HighColorDisplay);
        // PaintMenuItem knows nothing of sub-menus, so the arrow is added on top afterwards. A row
        // 22 high gets an 8 by 8 arrow, centred vertically and starting 14 pixels before the right
        // edge.
        if (!item.BarItem && mi->menuItemType == QStyleOptionMenuItem::SubMenu) {
            QStyleOptionMenuItem arrow = *mi;
            const int d = qMin(8, mi->rect.height() / 2);
            arrow.rect = QRect(mi->rect.right() - d - 6, mi->rect.center().y() - d / 2, d, d);
            QProxyStyle::drawPrimitive(PE_IndicatorArrowRight, &arrow, painter, widget);
        }
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

// Paints the bar's panel in the same white as its empty area, so the bar shows as one surface.
void TMenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
    if (element == PE_PanelMenuBar) {
        painter->fillRect(option->rect, Qt::white);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

// The extra width is a 24 pixel gutter plus the 6 pixel indent PaintMenuItem puts before the text,
// so the two must change together. A content size of 100 by 18 becomes 130 by 22. Separators keep
// their width and are at least 5 high.
QSize TMenuStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                   const QWidget *widget) const
{
    QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_MenuItem) {
        const auto *mi = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (mi && mi->menuItemType == QStyleOptionMenuItem::Separator)
            s.setHeight(qMax(s.height(), 5));
        else
            s = QSize(s.width() + 24 + 6, qMax(s.height(), 22));
    }
    return s;
}

int TMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    if (metric == PM_MenuBarItemSpacing)
        return 2;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

// Needs the application object to exist, so that the screen depth can be read. A second call finds
// the style in place and does nothing. QApplication takes ownership of the new style.
void InstallMenuStyle()
{
    if (qobject_cast<TMenuStyle *>(QApplication::style()))
        return;
    HighColorDisplay = IsHighColorDisplay();
    QApplication::setStyle(new TMenuStyle);
}
