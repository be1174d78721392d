/*
 * Computes window sizes and positions with the frame counted in. Both placing functions take the
 * available area and subtract the frame margins to get the largest client size, then move the
 * window by its outer corner.
 */
#include "core/ui/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

// Accepts a null window. An empty rectangle means there is no screen, and callers then leave the
// window alone.
QRect AvailableScreenArea(const QWidget *window)
{
    const QWidget *parent = window && window->parentWidget() ? window->parentWidget()->window() : nullptr;
    QScreen *screen = parent && parent->isVisible()   ? parent->screen()
                      : window && window->isVisible() ? window->screen()
                                                      : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QMargins WindowFrameMargins(const QWidget *window)
{
    const QRect frame = window->frameGeometry(), inner = window->geometry();
    if (window->isVisible() && frame != inner)
        return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                        frame.bottom() - inner.bottom());
    return QMargins(4, 32, 4, 4);
}

void FitWindowToScreen(QWidget *window, bool place)
{
    const QRect area = AvailableScreenArea(window);
    if (!window || area.isEmpty() || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QMargins frame = WindowFrameMargins(window);
    const QSize room = area.marginsRemoved(frame).size();
    // The minimum size is applied last and wins, so a window with a large minimum can still exceed
    // the room.
    const QSize size = window->size().boundedTo(room).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
    if (!place)
        return;
    // The frame's rectangle, centred where it was and then pushed inside.
    QRect outer(QPoint(), size.grownBy(frame));
    outer.moveCenter(window->frameGeometry().center());
    // QRect::right is left + width - 1, hence the + 1: in an area from 0 to 1919, a 600 wide frame
    // may start at 1320 at most. The inner max keeps the upper bound from dropping below the lower
    // one, which std::clamp requires; an oversized window is pinned to the left edge.
    outer.moveLeft(
        std::clamp(outer.left(), area.left(), std::max(area.left(), area.right() - outer.width() + 1)));
    outer.moveTop(
        std::clamp(outer.top(), area.top(), std::max(area.top(), area.bottom() - outer.height() + 1)));
    if (outer.topLeft() != window->frameGeometry().topLeft())
        window->move(outer.topLeft());
}

void FillScreen(QWidget *window)
{
    const QRect area = AvailableScreenArea(window);
    if (!window || area.isEmpty())
        return;
    // With the default margins, a 1920 x 1040 area leaves 1912 x 1004 for the client.
    const QRect inner = area.marginsRemoved(WindowFrameMargins(window));
    window->resize(inner.size().expandedTo(window->minimumSize()));
    window->move(area.topLeft());
}
