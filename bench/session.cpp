// Login to a project, from pressing 登录 to the main window shown, as a
// user starts the day: the project is opened and its password checked on
// the login task, then the main window builds its menu and navigation page.
//
//   bench_session [<project file>] [--runs N]
//
// Without a file the largest sample school is used. For the large generated
// school, write it first:  bench_scheduling_job large --out large.qvx
// The file is copied to a temporary folder: the user's file is never opened.
#include "core/AppPaths.h"
#include "core/parser/MainClientParser.h"
#include "core/service/DBControl.h"
#include "shell/frmMain.h"
#include "shell/session/LoginDialog.h"
#include "shell/session/ProjectFiles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
// Runs the event loop until cond holds or ms passed.
bool waitFor(const std::function<bool()> &cond, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString source = QStringLiteral("/work/shared/sample-schools/pbs.qvx");
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--runs") && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == QLatin1String("--help")) {
            std::printf("bench_session [<project file>] [--runs N]\n");
            return 0;
        } else
            source = a;
    }
    QTemporaryDir dir;
    AppPaths::setRoot(dir.path());
    const QString path = dir.filePath(QStringLiteral("课表.qvx"));
    if (!QFile::copy(source, path)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
        return 1;
    }
    TDBControl dc;
    InstallMainClientParsers(dc);

    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        Tfrmlogin login;
        login.ChooseFile(path);
        login.show();
        QElapsedTimer clock;
        clock.start();
        login.btnok->click();
        if (!waitFor([&] { return login.result() == QDialog::Accepted; }, 60000)) {
            std::fprintf(stderr, "login failed: %s\n", qPrintable(login.lblError->text()));
            return 1;
        }
        login.hide();
        TfrmMain mainForm;
        mainForm.UpdateCaption(CurrentProjectFile());
        mainForm.AfterProjectOpened();
        mainForm.show();
        if (!waitFor([&] { return mainForm.windowHandle() && mainForm.windowHandle()->isExposed(); },
                     10000)) {
            std::fprintf(stderr, "the main window was not shown\n");
            return 1;
        }
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        dc.CloseProjectDatabase(1);
    }
    std::sort(times.begin(), times.end());
    std::printf("project %s (%lld bytes)\n", qPrintable(QFileInfo(source).fileName()),
                static_cast<long long>(QFileInfo(path).size()));
    std::printf("login to main window shown: median %.1f ms, best %.1f ms, worst %.1f ms over %d runs\n",
                times[times.size() / 2], times.front(), times.back(), runs);
    return 0;
}
