#pragma once
// Moving one stored report template's design to and from a file, with the
// messages the user sees on the way.
#include <QByteArray>
#include <QString>

// Writes the design of template `id` to `file` (the name is used as given).
void ExportTemplateDesign(int id, const QString &file);

// Stores `design` as the design of template `id`; true when stored ("导入成功" shown).
bool ImportTemplateDesign(int id, const QByteArray &design);
