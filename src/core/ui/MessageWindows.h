#pragma once
// The widget forms of the message routines of core/notice/Messages.h.
#include <QString>

// Points the message routines (and the data layer's notices) at the windows
// below, and the week gate's question at its box. Run once at start-up,
// after the application object exists.
void InstallMessageWindows();

// The application's message box: flags and answer as in Messages.h (MB::, ID::).
int ShowQtMessageBox(const QString &text, const QString &caption, int flags);
// Shows the text window modally and frees it; the caption when not empty.
void ShowQtTextWindow(const QString &text, const QString &caption);
