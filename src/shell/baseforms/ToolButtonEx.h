#pragma once
// A tool button that paints a colour strip under its 16-pixel image (the
// colour chooser buttons of the timetable views).
#include <QColor>
#include <QToolButton>

class TToolButtonEx : public QToolButton
{
    Q_OBJECT
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
public:
    explicit TToolButtonEx(QWidget *parent = nullptr);

    QColor Color() const { return FColor; }
    void SetColor(const QColor &color);

    // The strip: from (3, height - 5) to (19, height - 2).
    static QRect StripRect(int height) { return QRect(3, height - 5, 16, 3); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor FColor = Qt::black;
};
