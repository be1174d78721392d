/*
 * Answers whether a named debug switch is on: from the plugged-in reader if there is one, else
 * from a table keyed by lower-cased name.
 */
#include "core/task/TaskDebug.h"

#include <QHash>
#include <QMutex>

namespace TaskDebug
{
namespace
{
QMutex &Mutex()
{
    static QMutex m;
    return m;
}
TReader &Reader()
{
    static TReader r;
    return r;
}
QHash<QString, bool> &Switches()
{
    static QHash<QString, bool> s;
    return s;
}
} // namespace

void SetReader(TReader reader)
{
    QMutexLocker lock(&Mutex());
    Reader() = std::move(reader);
}

void SetSwitch(const QString &name, bool on)
{
    QMutexLocker lock(&Mutex());
    Switches()[name.toLower()] = on;
}

bool IsOn(const QString &name)
{
    TReader reader;
    {
        QMutexLocker lock(&Mutex());
        reader = Reader();
        if (!reader)
            return Switches().value(name.toLower(), false);
    }
    // Called on a copy after the mutex is released, so a reader may itself use this namespace
    // without deadlock.
    return reader(name);
}

} // namespace TaskDebug
