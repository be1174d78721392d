// The home page built and first painted, and the help window opened on the
// carried manual with page 1 shown.
#include "shell/help/frmhelpreader.h"
#include "shell/home/frmnav.h"
#include "shell/registry/ViewRegistry.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

// Times two windows from construction to first paint. Each pass makes a new window, renders it
// into an image of its own size without showing it, and destroys it, so all of that counts in the
// time. The views are registered once, before the first home page is built.
static void BM_NavigationPageBuildAndPaint(benchmark::State &state)
{
    RegisterViews();
    for (auto _ : state) {
        Tfrmnav nav;
        nav.resize(1398, 700);
        QImage img(nav.size(), QImage::Format_ARGB32_Premultiplied);
        nav.render(&img);
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_NavigationPageBuildAndPaint)->Unit(benchmark::kMillisecond);

static void BM_HelpManualOpenFirstPage(benchmark::State &state)
{
    for (auto _ : state) {
        Tfrmhelpreader reader;
        reader.resize(1000, 760);
        QImage img(reader.size(), QImage::Format_ARGB32_Premultiplied);
        reader.render(&img);
        // Without this check a reader that opened nothing would still render, and its time would
        // pass for a good result.
        if (reader.CurrentPage() != 1)
            state.SkipWithError("the manual did not open");
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_HelpManualOpenFirstPage)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Has to be set before the application object is made, which is when Qt chooses its platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
