#pragma once
#include <QString>

// Registers the project file type with the desktop for the current user, so
// that opening a project file in a file manager starts this program with the
// file and project files show the program's icon. Everything goes below
// $XDG_DATA_HOME (default ~/.local/share) and $XDG_CONFIG_HOME (default
// ~/.config); no administrator rights are needed:
//   mime/packages/<progId>.xml          type application/x-<progId>, glob
//                                       "*<extension>", comment = description
//   applications/<progId>.desktop       Exec = the executable, then %f
//   icons/hicolor/256x256/apps/<progId>.png
//   mimeapps.list                       this program as the type's default
// then runs update-mime-database and update-desktop-database when they are
// on the PATH (their failures are ignored).
//
// When the desktop file already names this executable and the other files
// are in place, nothing is written. Answers False without any message when a
// file cannot be written (or the extension or type name is not a plain name).
// The icon index is kept for callers; the icon is the program's one.
bool RegisterFileAssociation(const QString &extension, const QString &progId, const QString &description,
                             int iconIndex, const QString &exePath);

// True when the files above exist and the desktop file's Exec names exePath.
bool IsFileAssociated(const QString &extension, const QString &progId, const QString &description,
                      const QString &exePath);

// The folders used (the XDG variables when they hold absolute paths, else
// the defaults below the home folder).
QString XdgDataHome();
QString XdgConfigHome();
