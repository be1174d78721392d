#pragma once
// Windows of their own kept on the screen they open on: never larger than
// its available area (the screen less panels and docks), never placed off it.
#include <QMargins>
#include <QRect>

class QWidget;

// The available area of the screen the window is on, or will open on (its
// parent window's screen; else the primary one).
QRect AvailableScreenArea(const QWidget *window);
// The window frame's margins: the real ones once the window shows with a
// frame, else an allowance for a title bar and borders.
QMargins WindowFrameMargins(const QWidget *window);
// Shrinks the window to the available area when it is larger (down to its
// minimum size) and, with place, moves it back inside, keeping its centre
// where it can.
void FitWindowToScreen(QWidget *window, bool place = true);
// The window filling the available area, frame included.
void FillScreen(QWidget *window);
