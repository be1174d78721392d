#pragma once
// The one painter of every menu bar, drop-down and pop-up item: a gutter
// band for the image or check mark, a white text area, a framed gradient
// selection, grey separators and right-aligned shortcuts. TMenuStyle routes
// Qt's menu drawing through it for the whole program.
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QProxyStyle>
#include <QRect>
#include <QString>

class QPainter;

// True when the screen shows more than 256 colours; fixed at start-up.
extern bool HighColorDisplay;
bool IsHighColorDisplay();

// Each channel: (1 - w/255) * c2 + (w/255) * c1, rounded.
QColor BlendColors(const QColor &c1, const QColor &c2, int w);

struct TMenuPaintColors {
    QColor Frame, Blend, Light, GutterStart, GutterEnd, Text, Disabled, TextArea, Separator;
    static TMenuPaintColors Current(bool highColor);
};

// What the painter needs of one item.
struct TMenuItemPaint {
    QRect Rect;
    QString Caption;  // "-" is a separator
    QString Shortcut; // drop-down items only
    QIcon Icon;
    bool BarItem = false;
    bool Selected = false;
    bool Enabled = true;
    bool Checked = false;
    bool Radio = false;
    bool Default = false;
    int GutterWidth = 24;
    QFont Font;
};

// Gutter width: 16 when the screen's ppi is below the design ppi, else 24.
int MenuGutterWidth(int screenPpi, int designPpi);
void PaintMenuItem(QPainter &p, const TMenuItemPaint &item, bool highColor);
void PaintMenuCheck(QPainter &p, const QRect &gutter, const TMenuItemPaint &item, const TMenuPaintColors &c,
                    bool highColor);

class TMenuStyle : public QProxyStyle
{
    Q_OBJECT
public:
    TMenuStyle();
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override;
};

// Installs TMenuStyle on the application (once).
void InstallMenuStyle();
