#pragma once
// A caption of decorative texts: each slanted by its own angle, with a
// stepped coloured depth behind it and a light highlight on it, over a
// light tool-bar background or a linear gradient.
#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>
#include <QTransform>
#include <QWidget>

struct TTextEffectItem {
    QString ItemText;
    QString FontName;
    int FontSize = 0;
    bool Bold = false;
    double SkewAngle = 0;
    QColor FaceColor;
    QColor DepthColor;
    int DepthLayers = 5;
    int PosX = 0; // design pixels, scaled
    int PosY = 0; // not scaled
    bool ItemVisible = true;
    int ItemAlignment = 0; // kept with the item; the drawing ignores it
};

class TBGRATextEffect : public QWidget
{
    Q_OBJECT
public:
    explicit TBGRATextEffect(QWidget *parent = nullptr);

    bool UseGradient = false;
    QColor GradientStartColor{0xD7, 0xE4, 0xF2};
    QColor GradientEndColor{0xB9, 0xD1, 0xEA};
    int GradientDirection = 0; // 0 top to bottom, 1 left to right
    QList<TTextEffectItem> TextItems;

    void AddText(const QString &text, const QPoint &pos, int fontSize, double angle, const QColor &face,
                 const QColor &depth, int alignment, const QString &fontName);
    void ClearTexts();
    void Redraw();
    const QImage &Bitmap() const { return FBitmap; }
    int Redraws() const { return FRedraws; }

    // Pixel height of a font of `size` points (96 ppi design).
    static int FontHeightFor(int size, int screenPpi = 96);
    // The margin a slant needs: round(cy x |sin(angle)|).
    static int Margin(int textHeight, double angle);
    // translate(x, y) x horizontal skew x translate(-m, -m).
    static QTransform ItemTransform(int x, int y, double angle, int m);
    // Colour and alpha of depth layer i of n (n the farthest).
    static QColor LayerColor(int i, int layers, const QColor &face, const QColor &depth);

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void DrawItem(QImage &target, const TTextEffectItem &item) const;
    QImage FBitmap;
    int FRedraws = 0;
};
