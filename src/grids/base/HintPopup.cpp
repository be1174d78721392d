/*
 * Shows a message in a borderless label that never takes the focus, sized to fit the screen
 * holding the cell's centre. Both ShowHint overloads end in the one that takes screen coordinates,
 * and one single-shot timer ends the display through HideHint.
 */
#include "grids/base/HintPopup.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

THintPopup::THintPopup(QWidget *parent)
    : QLabel(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0x00));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    QFont f = font();
    f.setPointSize(12);
    setFont(f);
    setMargin(3);
    setAccessibleName(QStringLiteral("提示"));
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &THintPopup::HideHint);
}

void THintPopup::ShowHint(const QString &text, const QRect &cellRect)
{
    setText(text);
    QScreen *screen = QGuiApplication::screenAt(cellRect.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    // A text wider than the screen breaks into lines.
    setWordWrap(false);
    adjustSize();
    if (area.isValid() && width() > area.width()) {
        setWordWrap(true);
        resize(area.width(), heightForWidth(area.width()));
    }
    // The place depends on the final size, so wrapping and resizing have to be finished before
    // this call.
    move(PlaceOnScreen(size(), cellRect, area));
    show();
    raise();
    // Starting a running timer restarts it, so a second hint gets its full delay and not the rest
    // of the first one's.
    m_timer.start(HideDelayMs);
}

QPoint THintPopup::PlaceOnScreen(const QSize &size, const QRect &cellRect, const QRect &area)
{
    QPoint at(cellRect.left(), cellRect.top() - size.height());
    if (!area.isValid())
        return at;
    // Above the cell, else below it; pushed in from the screen's edges.
    if (at.y() < area.top())
        at.setY(cellRect.bottom() + 1);
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // forbids: in an area of 0..999 a hint 1200 wide gives max(0, 1000 - 1200) = 0 and starts at
    // the left edge.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
    return at;
}

void THintPopup::ShowHint(const QString &text, QWidget *widget, const QRect &rect)
{
    ShowHint(text, QRect(widget->mapToGlobal(rect.topLeft()), rect.size()));
}

void THintPopup::HideHint()
{
    m_timer.stop();
    hide();
}
