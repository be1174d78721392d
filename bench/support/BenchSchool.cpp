/*
 * Opens the copied project or makes the generated school, loads the settings once the project is
 * there, and hands project connection 1 to the callback, whose true becomes exit code 0.
 */
#include "support/BenchSchool.h"

#include "support/ScheduledSchool.h"

#include "core/AppPaths.h"
#include "core/parser/MainClientParser.h"
#include "core/service/DBControl.h"
#include "core/settings/Settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

int RunOnBenchSchool(int argc, char **argv, const std::function<bool(TUniConnection &)> &run)
{
    QString msg;
    if (argc > 1) {
        QTemporaryDir dir;
        AppPaths::setRoot(dir.path());
        const QString copy = dir.filePath(QStringLiteral("school.qvx"));
        // Declared after dir, so it is destroyed before the folder holding its project file is
        // removed.
        TDBControl dc;
        InstallMainClientParsers(dc);
        // When the copy fails the open is not tried, and msg is still empty.
        if (!QFile::copy(QString::fromLocal8Bit(argv[1]), copy) || !dc.OpenProjectDatabase(copy, 1, msg)) {
            std::fprintf(stderr, "cannot open %s %s\n", argv[1], qPrintable(msg));
            return 1;
        }
        TSettings::Load();
        std::printf("%s\n", argv[1]);
        const bool ok = run(*dc.ProjectConnection(1));
        dc.CloseProjectDatabase(1);
        return ok ? 0 : 1;
    }
    TScheduledSchool school;
    if (!school.Make(msg)) {
        std::fprintf(stderr, "%s\n", qPrintable(msg));
        return 1;
    }
    TSettings::Load();
    std::printf("generated school, %d classes\n", school.Classes());
    return run(*school.Db().ProjectConnection(1)) ? 0 : 1;
}
