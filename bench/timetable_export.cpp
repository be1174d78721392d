// The class, teacher and place timetables of a project written as workbooks,
// as the query views export them (every object on one sheet, with and without
// 自动适应行高): how long building and writing take, the tallest row
// written, the page breaks, the print scale, the smallest text and the notes
// holding texts cut. With --out the workbooks stay in that folder
// (to be printed, e.g. by `soffice --headless --convert-to pdf`).
//   bench_timetable_export <project file> [--out DIR]
#include "core/AppPaths.h"
#include "core/data/QMemTable.h"
#include "core/parser/MainClientParser.h"
#include "core/remote/RemoteApi.h"
#include "core/service/DBControl.h"
#include "core/settings/Settings.h"
#include "core/xls/WorkbookHooks.h"
#include "core/xls/XLShelper.h"
#include "timetable/TimetableGrid.h"
#include "timetable/TimetableSheet.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first().startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "usage: bench_timetable_export <project file> [--out DIR]\n");
        return 1;
    }
    const int outAt = args.indexOf(QStringLiteral("--out"));
    QTemporaryDir dir;
    const QString out = outAt > 0 ? args.value(outAt + 1) : dir.path();
    QDir().mkpath(out);
    AppPaths::setRoot(dir.path());
    // The run works on a copy: opening a project may bring it up to date.
    const QString copy = dir.filePath(QStringLiteral("project.qvx"));
    QString msg;
    if (!QFile::copy(args.first(), copy)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(args.first()));
        return 1;
    }
    TDBControl dc;
    InstallMainClientParsers(dc);
    if (!dc.OpenProjectDatabase(copy, 1, msg)) {
        std::fprintf(stderr, "%s\n", qPrintable(msg));
        return 1;
    }
    TSettings::Load();
    TWorkbookDialogs hooks;
    hooks.OpenFile = [](const QString &) { return true; };
    hooks.HasSpreadsheetProgram = [] { return false; };
    SetWorkbookDialogs(hooks);

    TRemoteApi api;
    bool ok = true;
    for (const char *key : {"class_id", "teacher_id", "place_id"})
        for (const bool grown : {false, true}) {
            TTimetableSheet sheet;
            TQMemTable weekdays, periods, cellData;
            TTimetableGridOptions o;
            o.KeyField = QString::fromLatin1(key);
            const bool teacher = o.KeyField == QLatin1String("teacher_id");
            const bool place = o.KeyField == QLatin1String("place_id");
            o.Show.Course = true;
            o.Show.Class = teacher || place;
            o.Show.Teacher = !teacher && !place;
            o.AllLessonsInSlot = teacher || place;
            o.AutoRowHeight = grown;
            QElapsedTimer t;
            t.start();
            ok &= BuildTimetableGrid(sheet, api, weekdays, periods, cellData, o);
            const double buildMs = t.nsecsElapsed() / 1e6;
            const QString name = QStringLiteral("%1%2").arg(teacher ? QStringLiteral("teacher")
                                                            : place ? QStringLiteral("place")
                                                                    : QStringLiteral("class"),
                                                            grown ? QStringLiteral("-grown") : QString());
            TXLShelper book;
            book.Folder = out;
            t.restart();
            WriteTimetableSheet(name, sheet, book);
            ok &= book.SaveToFile(name);
            const double writeMs = t.nsecsElapsed() / 1e6;
            double tallest = 0, smallest = 0;
            int breaks = 0, scale = 0, notes = 0;
            if (const TXLSheet *ws = book.CurrentSheet()) {
                for (double h : ws->RowHeights)
                    tallest = std::max(tallest, h);
                breaks = int(ws->RowBreaks.size());
                scale = ws->PrintScale;
                notes = int(ws->Notes.size());
                for (const auto &[key, cell] : ws->Cells()) {
                    const double size = book.Workbook().Style(cell.style).fontSize;
                    if (cell.HasValue() && size > 0 && (smallest == 0 || size < smallest))
                        smallest = size;
                }
            }
            std::printf("%-14s rows %6d  build %8.1f ms  write %8.1f ms  tallest row %7.1f pt  breaks %4d  "
                        "scale %3d %%  smallest text %4.1f pt (%4.2f pt printed)  notes %3d\n",
                        qPrintable(name), sheet.RowCount(), buildMs, writeMs, tallest, breaks, scale,
                        smallest, smallest * scale / 100, notes);
        }
    std::printf("workbooks in %s\n", qPrintable(out));
    return ok ? 0 : 1;
}
