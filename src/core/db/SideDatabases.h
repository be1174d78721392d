#pragma once
#include <QStringList>

// The creation scripts of the side databases in the data folder, one
// statement per entry, in the order they run. Every table statement is
// "if not exists", so running a script again keeps existing rows.
namespace SideDatabases
{

QString PublicFileName(); // "public.db"
QString ConfigFileName(); // "config.db"
QString ReportFileName(); // "reportres.db"

QStringList PublicScript(); // 3 statements
QStringList ConfigScript(); // 13 statements
QStringList ReportScript(); // 4 statements

} // namespace SideDatabases
