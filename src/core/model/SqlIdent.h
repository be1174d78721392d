#pragma once
#include <QString>

// A table name for SQL text: plain identifiers pass unchanged, anything else
// is written as a quoted identifier (double quotes doubled) so that a name
// read from the catalogue can never add SQL of its own.
QString SqlIdent(const QString &name);
