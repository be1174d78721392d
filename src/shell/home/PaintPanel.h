#pragma once
#include <QWidget>

#include <functional>

// A panel whose picture comes from a drawing function (the tab control's
// title band, tab strip and page area).
class TPaintPanel : public QWidget
{
    Q_OBJECT
public:
    using Painter = std::function<void(QPainter &, const QSize &)>;
    explicit TPaintPanel(QWidget *parent = nullptr) : QWidget(parent) { setAutoFillBackground(true); }
    void SetPainter(Painter painter) { FPainter = std::move(painter); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Painter FPainter;
};
