/*
 * Reads the whole resource afresh on each call and keeps no copy.
 */
#include "SysMenuResource.h"

#include <QFile>

QByteArray SysMenuWorkbook()
{
    QFile f(QStringLiteral(":/SYSMENU"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
