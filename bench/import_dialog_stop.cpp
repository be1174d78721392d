// A workbook of 10,000 sheets chosen in the shown import dialog, as the
// user does: the read on the task runner, then one tab per sheet. First
// the whole load undisturbed (read, tabs listed, first paint), then SIGTERM
// at fractions of that time, most of them in the tab listing: the time from
// the signal to the end of the program's loop and to the dialog's end
// (target: a few tenths of a second). Each run is a process of its own (a termination is for good).
//
//   bench_import_dialog_stop [sheets]
//   bench_import_dialog_stop --write sheets.xlsx [sheets]   (to profile)
//   bench_import_dialog_stop --run sheets.xlsx 0             (one load)
#include "core/data/QMemTable.h"
#include "core/startup/QuitOnSignal.h"
#include "shell/exchange/ImportExport.h"
#include "shell/exchange/frmImportByXLS.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <xlsxwriter.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>

#include <unistd.h>

namespace
{
using Clock = std::chrono::steady_clock;

bool WriteManySheets(const QString &path, int sheets)
{
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    if (!wb)
        return false;
    for (int s = 1; s <= sheets; ++s) {
        lxw_worksheet *ws = workbook_add_worksheet(wb, QStringLiteral("班级%1").arg(s).toUtf8().constData());
        worksheet_write_string(ws, 0, 0, "教师姓名", nullptr);
        worksheet_write_string(ws, 1, 0, QStringLiteral("教师%1").arg(s).toUtf8().constData(), nullptr);
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

// One load; at > 0 sends SIGTERM that many seconds after it started.
int RunOne(const QString &file, double at)
{
    TImportExport desc(false);
    desc.Title = QStringLiteral("教师");
    desc.AddField(QStringLiteral("不指定"), QString(), QStringLiteral("ftWideString"), 32, false, false,
                  false, false, false, 0);
    desc.AddField(QStringLiteral("教师姓名"), QStringLiteral("name"), QStringLiteral("ftWideString"), 32,
                  true, false, false, false, false, 0);
    auto owned = std::make_unique<TfrmImportByXLS>();
    TfrmImportByXLS &dlg = *owned;
    dlg.SetDescriptor(&desc);
    dlg.show();
    QApplication::processEvents();
    QuitOnTerminationSignals();

    std::atomic<Clock::rep> signalled{0};
    std::thread signaller;
    const auto start = Clock::now();
    if (at > 0)
        signaller = std::thread([&signalled, at, start] {
            std::this_thread::sleep_until(start + std::chrono::microseconds(qint64(at * 1e6)));
            signalled = Clock::now().time_since_epoch().count();
            ::kill(::getpid(), SIGTERM);
        });
    double loaded = 0, painted = 0;
    QTimer::singleShot(0, &dlg, [&] {
        dlg.LoadFile(file);
        loaded = std::chrono::duration<double>(Clock::now() - start).count();
        // The first paint lays the tabs out; then the load is over.
        dlg.TabSet->repaint();
        painted = std::chrono::duration<double>(Clock::now() - start).count();
        if (at <= 0)
            QCoreApplication::exit(0);
    });
    QApplication::exec();
    const auto loopEnd = Clock::now();
    const int tabs = dlg.TabSet->count();
    owned.reset(); // the dialog goes with the program
    const auto end = Clock::now();
    if (signaller.joinable())
        signaller.join();
    if (at <= 0) {
        std::printf("whole %.3f s: listed %.3f s, painted %.3f s, %d tabs\n", painted, loaded, painted, tabs);
    } else {
        const double sentAt =
            std::chrono::duration<double>(Clock::time_point(Clock::duration(signalled.load())) - start)
                .count();
        const Clock::time_point sent{Clock::duration(signalled.load())};
        const double loop = std::chrono::duration<double>(loopEnd - sent).count();
        const double took = std::chrono::duration<double>(end - sent).count();
        std::printf("SIGTERM at %.3f s: loop ended %.3f s later, dialog gone %.3f s later, %d tabs listed\n",
                    sentAt, loop, took, tabs);
    }
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--run"))
        return RunOne(args.value(2), args.value(3).toDouble());
    if (args.value(1) == QLatin1String("--write"))
        return WriteManySheets(args.value(2), args.size() > 3 ? args.value(3).toInt() : 10000) ? 0 : 1;

    const int sheets = args.size() > 1 ? args.value(1).toInt() : 10000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sheets.xlsx"));
    if (!WriteManySheets(file, sheets)) {
        std::fprintf(stderr, "writing the workbook failed\n");
        return 1;
    }
    auto run = [&](double at) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--run"), file, QString::number(at)});
        child.waitForFinished(-1);
        const QByteArray out = child.readAllStandardOutput();
        std::fputs(out.constData(), stdout);
        std::fflush(stdout);
        return out;
    };
    std::printf("%d sheets\n", sheets);
    const QByteArray whole = run(0);
    const double painted = whole.mid(whole.indexOf("whole ") + 6).split(' ').value(0).toDouble();
    const double listed = whole.mid(whole.indexOf("listed ") + 7).split(' ').value(0).toDouble();
    // From before the listing starts to the end of the paint.
    for (double part : {0.3, 0.5, 0.7, 0.8, 0.9})
        run(part * painted);
    run(listed + 0.02);
    return 0;
}
