/*
 * Draws a ring of fading spokes that turns while the widget is shown: the timer, started and
 * stopped by the show and hide events, advances FStep, and paintEvent derives each spoke's shade
 * from it.
 */
#include "core/ui/LoadingSpinner.h"

#include <QPainter>

namespace
{
constexpr int Spokes = 12;
}

TLoadingSpinner::TLoadingSpinner(QWidget *parent) : QWidget(parent)
{
    setFixedSize(48, 48);
    setAttribute(Qt::WA_TranslucentBackground);
    // Twelve steps of 80 ms make one turn in about a second.
    FTimer.setInterval(80);
    connect(&FTimer, &QTimer::timeout, this, [this] {
        FStep = (FStep + 1) % Spokes;
        update();
    });
}

void TLoadingSpinner::showEvent(QShowEvent *)
{
    FTimer.start();
}

void TLoadingSpinner::hideEvent(QHideEvent *)
{
    FTimer.stop();
}

void TLoadingSpinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    const qreal r = qMin(width(), height()) / 2.0;
    for (int i = 0; i < Spokes; ++i) {
        // The spoke at the current step is darkest; those behind it fade.
        const int age = (FStep - i + Spokes) % Spokes;
        QColor c(0x2B, 0x6C, 0xC4);
        // Age 0 is opaque; age 11 keeps about 0.22, so no spoke vanishes.
        c.setAlphaF(1.0 - age / qreal(Spokes) * 0.85);
        p.save();
        p.rotate(i * 360.0 / Spokes);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(-r * 0.12, -r * 0.95, r * 0.24, r * 0.45), r * 0.1, r * 0.1);
        p.restore();
    }
}
