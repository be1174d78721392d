#pragma once
#include <QByteArray>

// The empty project database the program carries, as one zstd frame (it
// begins 28 B5 2F FD). The content is a plain, unencrypted SQLite file; a new
// project file is written from it encrypted (see core/db/TemplateProject.h).
QByteArray TemplateDatabaseZst();
