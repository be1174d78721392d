#pragma once
// How a sheet cell's text becomes a field value on import, and the field
// type names a descriptor may declare.
#include "core/data/FieldTypes.h"

#include <QString>
#include <QStringList>

namespace ImportRules
{
// The six type names a descriptor may declare, as written.
const QStringList &AcceptedTypeNames();
// exact: compared as written (building a data table); otherwise trimmed and
// without regard to case (the import dialog). ftUnknown when not accepted.
TFieldType AcceptedType(const QString &typeName, bool exact);

// Number texts of accountants: "(1,234.5)" -> "-1234.5"; every comma goes.
QString NumberText(const QString &text);
// The text as an integer / a float; 0 when it is not one.
qint64 IntegerValue(const QString &text);
double FloatValue(const QString &text);
// True for "是" or "1" (trimmed, any case); false for everything else.
bool BooleanValue(const QString &text);
} // namespace ImportRules
