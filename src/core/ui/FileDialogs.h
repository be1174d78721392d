#pragma once
// Where the program's file dialogs open: the folder of the file chosen last
// in any of them, else the user's documents folder (never the process's
// working folder, which means nothing to a user).
#include <QString>

QString FileDialogFolder();
// The proposed file name inside FileDialogFolder(); a name that already
// carries a folder is kept as it is.
QString FileDialogPath(const QString &proposedName);
// Remembers the folder of a chosen file or folder; an empty choice (the user
// cancelled) changes nothing.
void RememberFileDialogChoice(const QString &chosen);

class QWidget;

// The standard open and save dialogs, starting where the last one ended;
// an empty answer means the user cancelled.
QString AskOpenPath(QWidget *parent, const QString &caption, const QString &filter);
QString AskSavePath(QWidget *parent, const QString &caption, const QString &proposedName,
                    const QString &filter, bool confirmOverwrite = true);
