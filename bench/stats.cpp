// The statistics views on the 72-class generated school, scheduled once:
// each view's query with the binding of its grid, and its export to a
// workbook. Each figure is the best of three runs.
//   bench_stats
#include "support/BestOf3.h"
#include "support/ScheduledSchool.h"

#include "controls/CheckComBo.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "core/settings/Settings.h"
#include "core/xls/WorkbookHooks.h"
#include "core/xls/XLShelper.h"
#include "timetable/export/BatchExporter.h"
#include "timetable/stats/LessonCountView.h"
#include "timetable/stats/SchoolHoursViews.h"
#include "timetable/stats/TeacherWorkViews.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace
{

// Makes the form, applies prepare once, then times the query and the export apart; making and
// preparing the form stay off the clock. T must offer RunQuery, MainData, Workbook and Export. A
// failed export does not stop the bench, it is only marked on the printed line.
template <class T>
void benchView(const char *name, const QString &file, const std::function<void(T &)> &prepare = {})
{
    std::unique_ptr<T> view(CreateForm<T>());
    if (prepare)
        prepare(*view);
    const double query = BestOf3([&] { view->RunQuery(); });
    const int rows = view->MainData->RecordCount();
    TWorkbookDialogs dialogs;
    // The stub hands back the fixed path, so no run waits for a user to name the file. It holds
    // its own copy of the path, as the dialogs object is passed on to code outside this function.
    dialogs.SaveFileName = [file](const QString &, const QString &, const QString &) { return file; };
    dialogs.HasSpreadsheetProgram = [] { return true; };
    SetWorkbookDialogs(dialogs);
    view->Workbook->OpenAfterSaving = false;
    bool saved = true;
    // Export stands left of && so that it runs in all three runs. The other way round, a failure
    // in the first run would skip the next two, and their near-zero times would win as the best.
    // One failure keeps saved false to the end.
    const double exported = BestOf3([&] { saved = view->Export() && saved; });
    // The hooks are set for the whole program, so they are emptied before the next view installs
    // its own.
    SetWorkbookDialogs({});
    std::printf(
        "  %-28s %4d rows  query+bind %8.2f ms (target < 500 ms)  export %8.2f ms (target < 1000 ms)%s\n",
        name, rows, query, exported, saved ? "" : "  EXPORT FAILED");
}

// Needs the school's project open. Each view gets its own file name, so no view writes over
// another's workbook; the three runs of one view share a file.
void RunStatisticsBench(const QString &folder)
{
    TSettings::Load();
    std::printf("statistics views:\n");
    benchView<Tfrmcourseclasshourscount>("lesson counts (all)", folder + QStringLiteral("/counts.xlsx"),
                                         [](Tfrmcourseclasshourscount &v) {
                                             // Checks items 1 to 5 before the first query, so all
                                             // three timed queries run with the same grouping.
                                             for (int i = 1; i <= 5; ++i)
                                                 v.cbbgroupby->SetChecked(i, true);
                                         });
    benchView<Tfrmschoolclasshourscount>("whole-school classes", folder + QStringLiteral("/classes.xlsx"));
    benchView<Tfrmschoolteacherhourscount>(
        "whole-school teachers", folder + QStringLiteral("/teachers.xlsx"),
        [](Tfrmschoolteacherhourscount &v) { v.chkCount->setChecked(true); });
    benchView<Tfrmschoolplacehourscount>("whole-school places", folder + QStringLiteral("/places.xlsx"));
    benchView<Tfrmteacherworkcount>("teacher workload", folder + QStringLiteral("/work.xlsx"));
    benchView<Tfrmteacherhourscount>("teachers with lessons", folder + QStringLiteral("/free.xlsx"));
}

// Every class's timetable through the batch export, in each save mode.
void RunBatchExportBench(const QString &folder)
{
    TSettings::Load();
    TRemoteApi api;
    TBatchExportData data;
    TBatchExportRequest request;
    request.Show = {false, true, true, true};
    // The same data object is loaded three times; the items and the exports below use what the
    // last load left in it.
    const double load = BestOf3([&] { data.Load(api, request); });
    QVector<TBatchExportItem> items;
    // The last field counts from 1: row 0 gets 1, and row 71 of 72 classes gets 72.
    for (int r = 0; r < data.ObjectCount(); ++r)
        items.append({data.ObjectId(r), data.ObjectName(r), r + 1});
    TWorkbookDialogs dialogs;
    // Answers that the file was opened without opening anything. No SaveFileName is needed here,
    // as the folder goes straight to Run.
    dialogs.OpenFile = [](const QString &) { return true; };
    dialogs.HasSpreadsheetProgram = [] { return true; };
    SetWorkbookDialogs(dialogs);
    std::printf("batch export of %d classes (load %8.2f ms):\n", int(items.size()), load);
    const struct {
        const char *name;
        TBatchExportMode mode;
        const char *target;
    } modes[] = {{"one file per class", TBatchExportMode::MultiFile, "< 5000 ms"},
                 {"one file, a sheet per class", TBatchExportMode::SingleFileSheets, "< 3000 ms"},
                 {"all on one sheet", TBatchExportMode::MergedSheet, "< 3000 ms"}};
    int n = 0;
    for (const auto &m : modes) {
        // The modes write to batch1, batch2 and batch3, so their files never mix. The folder is
        // made off the clock.
        const QString dir = folder + QStringLiteral("/batch%1").arg(++n);
        QDir().mkpath(dir);
        TXLShelper book;
        TBatchExporter exporter(data, book);
        exporter.OpenFolder = [](const QString &) {};
        bool ok = true;
        // As in benchView, the export comes before && so that a failure cannot shorten the later
        // runs.
        const double ms = BestOf3([&] { ok = exporter.Run(m.mode, dir, items) && ok; });
        std::printf("  %-28s %8.2f ms (target %s)%s\n", m.name, ms, m.target, ok ? "" : "  EXPORT FAILED");
    }
    SetWorkbookDialogs({});
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Declared before the output folder and so destroyed after it: the school lasts through both
    // benches.
    TScheduledSchool school;
    QString msg;
    if (!school.Make(msg)) {
        std::fprintf(stderr, "%s\n", qPrintable(msg));
        return 1;
    }
    std::printf("school: %d classes written in %lld ms, scheduled in %lld ms (%d lesson-periods placed)\n",
                school.Classes(), qlonglong(school.WriteMs()), qlonglong(school.ScheduleMs()),
                school.Placed());
    // The folder and all exported workbooks are removed when main returns.
    QTemporaryDir out;
    RunStatisticsBench(out.path());
    RunBatchExportBench(out.path());
    return 0;
}
