#pragma once
// The yellow hint over a grid cell that tells why a click or a drag was
// refused: a frameless tool window in 12 pt, its bottom edge on the cell's
// top edge, left edges aligned, and always inside the screen (below the
// cell when there is no room above it, moved in from an edge, broken into
// lines when wider than the screen); it hides itself after HideDelayMs.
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
    // Where a hint of that size goes for the cell, inside area (the
    // screen's available part; an invalid area keeps the plain place).
    static QPoint PlaceOnScreen(const QSize &size, const QRect &cellRect, const QRect &area);

    int HideDelayMs = 5000;

private:
    QTimer m_timer;
};
