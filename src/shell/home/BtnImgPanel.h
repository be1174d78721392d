#pragma once
#include "HoverFade.h"

#include <QColor>
#include <QImage>
#include <QWidget>

// A picture with a caption under it: the picture grows by HoverZoom and a
// shadow fades in while the mouse is inside; a click is raised on release
// of the left button. Tiles of the home page and its tab buttons.
class TBGRABtnImgPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TBGRABtnImgPanel(QWidget *parent = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString &caption);
    // Loads the named picture; false (and no picture) when there is none.
    bool LoadImage(const QString &name);
    const QImage &NormalImage() const { return FNormal; }

    bool ShowShadow = true;
    QColor ShadowColor{80, 80, 80, 128};
    int ShadowSize = 3;
    bool ZoomOnHover = true;
    double HoverZoom = 1.05;
    bool UseGradient = false;
    QColor GradientStartColor;
    QColor GradientEndColor;
    QColor BackgroundColor{Qt::white};
    QColor HoverColor{51, 153, 255, 192};
    QColor BorderColor{180, 180, 180, 130};
    int BorderWidth = 1;
    int BorderRadius = 0;

    bool MouseInside() const { return FInside; }
    int HoverProgress() const { return FFade.Level(); }
    int HoverTarget() const { return FFade.Target(); }
    // The animation runs only while the level moves toward its target.
    bool Animating() const;

    // The home page's view id and function kind of this tile or link.
    int ViewId = 0;
    int FunKind = 0;

signals:
    void PanelClick(TBGRABtnImgPanel *sender);

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void setHover(bool inside);
    QString FCaption;
    QImage FNormal, FHot;
    bool FInside = false;
    THoverFade FFade;
};
