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
// A page opened with a parameter (wParam > 0) is told how it was opened;
// views read the parameter again whatever the code.
inline constexpr int OpenedWithParam = 0;
inline constexpr int OpenedFlaggedNewInstance = 10;
inline constexpr int OpenedFlagged = 11;
inline constexpr int OpenedNewInstance = 12;
} // namespace ViewCode

// Notices to the main window itself (PostToView(MainForm(), code)): it shows
// the caption and the days and periods again, and for ProjectChanged also the
// project file's place.
namespace MainNotice
{
inline constexpr int ProjectChanged = -1; // another project file, or its recent list
inline constexpr int LayoutChanged = 0;   // the school's days or periods may have changed
} // namespace MainNotice

// Page commands to the main window (PostToMainForm): any positive code closes
// the current page.
namespace PageCommand
{
inline constexpr int CloseActive = 1;
inline constexpr int CloseAllButFirst = -1; // every page but the navigation page
} // namespace PageCommand

// Posts WM_USER+3 (1027) to the view with wParam 0 and lParam code
// (the event's Code and Value2). A view that is gone gets nothing.
void PostToView(const QPointer<QObject> &view, int code);

// The main window registers itself here when it is created.
void SetMainForm(QObject *mainForm);
QObject *MainForm();

// When there is a main window, posts WM_USER+5 (1029) to it with wParam 0 and
// lParam code (PageCommand).
void PostToMainForm(int code);
void CloseActivePage(); // PostToMainForm(PageCommand::CloseActive)
