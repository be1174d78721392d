#pragma once
#include <QString>

// Desktop Entry rules for the Exec key of a .desktop file.
namespace DesktopEntry
{

// One argument as the Exec key holds it: in double quotes with '"', '`', '$'
// and '\' escaped by a backslash, '%' doubled, then the value escapes of the
// file ("\\", "\n", "\t", "\r").
QString QuoteExecArgument(const QString &arg);

// The program of an Exec value (its first argument, quotes and escapes
// undone); empty when the value is malformed.
QString ExecProgram(const QString &execValue);

// The value of key in group of a .desktop or mimeapps.list text; empty when absent.
QString ReadValue(const QString &text, const QString &group, const QString &key);

// The text with key=value set in group: an existing key's line is replaced,
// else the line is added at the end of the group, or a new group at the end.
// Every other line stays as it was.
QString SetValue(const QString &text, const QString &group, const QString &key, const QString &value);

} // namespace DesktopEntry
