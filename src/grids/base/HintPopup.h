#pragma once
// The yellow hint over a grid cell that tells why a click or a drag was
// refused: a frameless tool window in 12 pt, its bottom edge on the cell's
// top edge, left edges aligned; it hides itself after HideDelayMs.
#include <QLabel>
#include <QTimer>

class THintPopup : public QLabel
{
    Q_OBJECT
public:
    explicit THintPopup(QWidget *parent = nullptr);

    // cellRect in screen coordinates.
    void ShowHint(const QString &text, const QRect &cellRect);
    // Convenience: a rectangle in the viewport of a widget.
    void ShowHint(const QString &text, QWidget *widget, const QRect &rect);
    void HideHint();

    int HideDelayMs = 5000;

private:
    QTimer m_timer;
};
