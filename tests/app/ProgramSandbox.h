#pragma once
// The built program run as a child, with a home and runtime folder of its
// own (drawn offscreen), so neither the user's data nor a copy the user is
// running is touched.
#include <QCoreApplication>
#include <QDir>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

namespace ProgramSandbox
{

inline QString ProgramPath()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../src/app/courseschedule"));
}

// True once `cond` holds, asked every 50 ms for up to `ms`.
inline bool WaitFor(const std::function<bool()> &cond, int ms)
{
    for (int waited = 0; waited < ms; waited += 50) {
        if (cond())
            return true;
        QThread::msleep(50);
    }
    return cond();
}

// One user's home: the program's data folder is <home>/data/courseschedule.
struct TSandbox {
    QTemporaryDir home, runtime;
    QProcessEnvironment env() const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("HOME"), home.path());
        e.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return e;
    }
    QString socketPath() const { return runtime.filePath(QStringLiteral("QXcourseschedule")); }
    QString dataFolder() const { return home.path() + QStringLiteral("/data/courseschedule"); }
    QString demo() const { return dataFolder() + QStringLiteral("/演示课表.qvx"); }
};

} // namespace ProgramSandbox
