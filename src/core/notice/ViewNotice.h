#pragma once
// Notices that views post to each other and to the main window. Views never
// call each other: they post a code and the receiver acts on it in its own
// turn of the event loop. Callable from any thread; posting never waits.
#include <QObject>
#include <QPointer>

namespace ViewCode
{
inline constexpr int Reload = 99;       // reload the view
inline constexpr int RulesChanged = 98; // rules were changed in another view
inline constexpr int DeferredStep = 2;  // run a deferred step
} // namespace ViewCode

// Posts WM_USER+3 (1027) to the view with wParam 0 and lParam code
// (the event's Code and Value2). A view that is gone gets nothing.
void PostToView(const QPointer<QObject> &view, int code);

// The main window registers itself here when it is created.
void SetMainForm(QObject *mainForm);
QObject *MainForm();

// When there is a main window, posts WM_USER+5 (1029) to it with wParam 0 and
// lParam code: a positive code closes the current page, -1 every page but
// the navigation page.
void PostToMainForm(int code);
void CloseActivePage(); // PostToMainForm(1)
