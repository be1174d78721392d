#pragma once
#include "HoverFade.h"

#include <QColor>
#include <QImage>
#include <QWidget>

// A flat text button with a small picture left of, right of, above or below
// its text (ImageLayout 0..3); the text fades to the hot colour while the
// mouse is inside and a click is raised on release of the left button.
class TBGRATextButton : public QWidget
{
    Q_OBJECT
public:
    explicit TBGRATextButton(QWidget *parent = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString &caption);
    // Loads the named picture at once; a missing one leaves no picture.
    void SetImageName(const QString &name);
    QString ImageName() const { return FImageName; }
    bool HasImage() const { return !FImage.isNull(); }

    QString FontName = QStringLiteral("WenQuanYi Micro Hei");
    int FontHeight = 13;
    QColor FontColor{Qt::black};
    QColor HotFontColor{0, 0, 255};
    Qt::Alignment TextAlignment = Qt::AlignLeft;
    int TextMargin = 5;
    int ImageLayout = 0;
    int ImageSpacing = 4;
    QSize ImageSize{16, 16};
    bool UseGradient = false;
    QColor GradientStartColor, GradientEndColor, HotGradientStartColor, HotGradientEndColor;
    QColor BackgroundColor{Qt::white};
    QColor HoverColor{220, 240, 255};
    QColor BorderColor{180, 180, 180};
    int BorderWidth = 0;
    int BorderRadius = 0;
    bool GroupEnd = false;

    int ViewId = 0;
    int FunKind = 0;

    bool MouseInside() const { return FInside; }
    int HoverProgress() const { return FFade.Level(); }
    int HoverTarget() const { return FFade.Target(); }

    // Where the picture and the text go in a W x H button (layout above).
    struct Layout {
        QRect Image;
        QRect Text;
    };
    Layout ComputeLayout() const;

signals:
    void PanelClick(TBGRATextButton *sender);

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QFont textFont(bool hot) const;
    void setHover(bool inside, bool cursor);
    QString FCaption = QStringLiteral("Button");
    QString FImageName;
    QImage FImage;
    bool FInside = false;
    THoverFade FFade;
};
