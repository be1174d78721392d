#pragma once
// Whether a project file can be logged into with an empty password, read
// from the file itself before any login (for the login dialog's hint).
#include <QString>

// True when the file is a readable project whose administrator has no
// password (or which has no active user at all); false for anything else,
// also when the file cannot be read or has a journal beside it. The file is
// left as it was.
bool ProjectHasEmptyPassword(const QString &path);
