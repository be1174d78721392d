#pragma once
#include <QByteArray>

// The menu workbook the program carries (resource ":/SYSMENU", an xlsx
// written at build time from resources/menu/sysmenu.tsv). Empty when the
// resource is missing.
QByteArray SysMenuWorkbook();
