#pragma once
#include <QString>

// A table name for SQL text: plain identifiers pass unchanged, anything else
// is written as a quoted identifier (double quotes doubled) so that a name
// read from the catalogue can never add SQL of its own.
QString SqlIdent(const QString &name);

// A column name as requests name key and relation columns: letters, digits
// and '_' (not starting with a digit), optionally qualified ("v.id").
bool IsSqlColumnName(const QString &name);

// A select's column list as requests carry it: names, "*", and the
// expressions our own reads use ("count(*) as n", "a||'-'||b"). Refused:
// anything that could end the statement or hide the rest of it (";", "--",
// "/*"), an unclosed quote and unbalanced brackets.
bool IsSqlColumnList(const QString &list);
