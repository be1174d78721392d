#pragma once
// The built-in templates, one per report category of the program, kept as
// readable JSON in the program's resources.
#include <QByteArray>
#include <QString>
#include <QStringList>

// The category codes that have a built-in template.
QStringList SeedTemplateCodes();
// The built-in template of a code as stored (one zstd frame); empty when
// there is none.
QByteArray SeedTemplateBlob(const QString &code);
// Every code with no template in reportres.db gets its built-in one
// ("默认模板", the category's default). False with a message when one
// could not be written; without reportres.db nothing happens. Templates
// still as an earlier version seeded them get the current seed.
bool SeedReportTemplates(QString &msg);
