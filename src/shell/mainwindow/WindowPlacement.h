#pragma once
// Where the main window opens: where the user left it (kept in the local
// settings, brought back onto a screen that is there now), else filling the
// screen's available area.
class QWidget;

// Places and shows the window.
void ShowWindowAsLeft(QWidget *window);
// Keeps the window's size, place and maximised state in the local settings.
void KeepWindowPlacement(const QWidget *window);
