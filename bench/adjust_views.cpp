// Opening the adjustment views of a scheduled project file: 班级教师双表调课
// (101101) and 教师单表调课 (101103), from their creation to the first paint
// at the size of the main window's page on a 1366 x 768 screen (all on the
// GUI thread, so the window stands still that long). A copy is opened.
// Each figure is the best of three runs.
//   bench_adjust_views <project file>
#include "support/BestOf3.h"

#include "core/AppPaths.h"
#include "core/notice/Messages.h"
#include "core/parser/MainClientParser.h"
#include "core/service/DBControl.h"
#include "core/settings/Settings.h"
#include "timetable/adjust/AdjustViews.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace
{

template <class View> double openMs(QApplication &app)
{
    return BestOf3([&] {
        View view;
        view.resize(1366, 650);
        view.show();
        app.processEvents();
    });
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_adjust_views <project file>\n");
        return 1;
    }
    QTemporaryDir dir;
    AppPaths::setRoot(dir.path());
    const QString copy = dir.filePath(QStringLiteral("project.qvx"));
    TDBControl dc;
    InstallMainClientParsers(dc);
    QString msg;
    if (!QFile::copy(QString::fromLocal8Bit(argv[1]), copy) || !dc.OpenProjectDatabase(copy, 1, msg)) {
        std::fprintf(stderr, "cannot open %s %s\n", argv[1], qPrintable(msg));
        return 1;
    }
    TMessageWindows answers;
    answers.MessageBox = [](const QString &, const QString &, int) { return int(ID::OK); };
    answers.TextWindow = [](const QString &, const QString &) {};
    SetMessageWindows(answers);
    TSettings::Load();
    std::printf("%s\n", argv[1]);
    std::printf("班级教师双表调课 open: %8.1f ms\n", openMs<Tfrmclassteacherschedule>(app));
    std::printf("教师单表调课 open:     %8.1f ms\n", openMs<Tfrmteacherschedule>(app));
    SetMessageWindows({});
    return 0;
}
