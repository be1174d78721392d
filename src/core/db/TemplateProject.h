#pragma once
#include <QString>

// Writes a new, empty project file at `path` from the template database the
// program carries: the template is unpacked and copied page by page into a
// freshly keyed project file, which then opens like any other project.
// An existing file at `path` is replaced only once the new file is complete,
// so a failure leaves it as it was. False with a message on failure.
bool CreateProjectFromTemplate(const QString &path, QString &msg);
