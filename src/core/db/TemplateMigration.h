#pragma once
#include <QString>

class TUniConnection;

// A project file records in PRAGMA user_version which template it was made
// from (0: before versions were kept). Files of an older template are
// brought up to date when they are opened.

// The version the template database of this program carries.
int CurrentTemplateVersion();
// The file's template version; -1 when it cannot be read.
int ProjectTemplateVersion(TUniConnection &con, QString *msg = nullptr);
// Runs the steps the file lacks, in one transaction, and records the new
// version. Each step changes only rows still as the older template seeded
// them, so a user's own changes stay. A file as new as the program, or one
// without the template's tables, is left alone (a newer file is refused
// before this, when it is opened). False with the reason in msg; the file
// is then as it was.
bool MigrateProjectTemplate(TUniConnection &con, QString &msg);
