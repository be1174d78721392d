/*
 * Reads a line such as "VmRSS:  5120 kB" by cutting off the field, trimming and converting the
 * text before the space: 5120.
 */
#include "support/ProcessStatus.h"

#include <QByteArray>
#include <QFile>

qint64 StatusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return 0;
}
