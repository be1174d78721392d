// The main window's menu built from the workbook the program carries, and a
// view opened as a page by its id (the placeholder page where the view's
// form is not built in).
#include "shell/frmMain.h"
#include "shell/menu/MenuApi.h"
#include "shell/pages/QPages.h"
#include "shell/registry/ViewRegistry.h"

#include <QApplication>
#include <QMenuBar>
#include <benchmark/benchmark.h>

static void BM_MenuBuildFromWorkbook(benchmark::State &state)
{
    TfrmMain::SetExceptLocalMenuFilter(&BuildExceptLocalMenuFilter);
    TfrmMain main;
    QMenuBar bar;
    TMenuApi api;
    api.SetMainMenu(&bar);
    for (auto _ : state) {
        api.BuildMenu();
        benchmark::DoNotOptimize(api.FindMenuItem(100006));
    }
    state.counters["entries"] = double(bar.actions().size());
}
BENCHMARK(BM_MenuBuildFromWorkbook)->Unit(benchmark::kMillisecond);

static void BM_OpenPageById(benchmark::State &state)
{
    RegisterViews();
    TQPages host;
    host.resize(1000, 600);
    host.show();
    SetViewPageHost(&host);
    // Page 0 (the navigation page) stays; the view is page 1.
    host.OpenPage(
        QStringLiteral("Tfrmnav"), [](QWidget *p) { return CreateViewForm(QStringLiteral("Tfrmnav"), 0, p); },
        QStringLiteral("业务导航"));
    for (auto _ : state) {
        // A fresh page each time: open, then close it again off the clock.
        QWidget *form = OpenViewPage(100301);
        benchmark::DoNotOptimize(form);
        state.PauseTiming();
        host.CloseActivePage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    SetViewPageHost(nullptr);
}
BENCHMARK(BM_OpenPageById)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
