/*
 * Runs a bench either as the parent, which writes the input once and hands it to RunAll, or as a
 * child that does a single run or only writes the input. RunInOwnProcess starts that child with
 * the arguments ProcessPerRunMain takes apart again.
 */
#include "support/ProcessPerRun.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

int ProcessPerRunMain(int argc, char **argv, const TProcessPerRun &bench)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--run"))
        return bench.RunOne(args.value(2), args.mid(3));
    if (args.value(1) == QLatin1String("--write"))
        return bench.Write(args.value(2), args.size() > 3 ? args.value(3).toInt() : bench.DefaultCount) ? 0
                                                                                                        : 1;

    const int count = args.size() > 1 ? args.value(1).toInt() : bench.DefaultCount;
    // The folder goes when this function returns, so RunAll must have finished with the input,
    // children included, by then.
    QTemporaryDir dir;
    const QString file = dir.filePath(bench.InputName);
    if (!bench.Write(file, count)) {
        std::fprintf(stderr, "writing the %s failed\n", bench.WriteWhat);
        return 1;
    }
    return bench.RunAll(file, count);
}

QByteArray RunInOwnProcess(const QString &file, const QStringList &args, bool *ok)
{
    QProcess child;
    // Errors pass straight to this process's stderr; stdout stays separate so that it can be both
    // returned and printed.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--run"), file} + args);
    const bool ended = child.waitForFinished(-1) && child.exitCode() == 0;
    if (ok)
        *ok = ended;
    const QByteArray out = child.readAllStandardOutput();
    std::fputs(out.constData(), stdout);
    std::fflush(stdout);
    return out;
}
