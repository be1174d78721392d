// Catalogue load of the template database (every view built once) and the
// cost of one record id.
#include "TemplateDatabase.h"
#include "core/db/CustomDB.h"
#include "core/model/ModelCatalogue.h"
#include "core/model/SysID.h"
#include "core/util/Zstd.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

static void BM_LoadTemplateCatalogue(benchmark::State &state)
{
    QByteArray plain;
    ZSTDDecompressIfFramed(TemplateDatabaseZst(), plain);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("template.db"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(plain);
    f.close();
    TUniConnection conn;
    conn.SetDatabase(path);
    if (!conn.Connect()) {
        state.SkipWithError("template database does not open");
        return;
    }
    TCustomDB db(&conn);
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadModelTables(db, 1));
}
BENCHMARK(BM_LoadTemplateCatalogue)->Unit(benchmark::kMillisecond);

static void BM_NextID(benchmark::State &state)
{
    // One allocator for every thread, as in the program.
    static TSysID ids;
    const QString key = TSysID::KeyOf(QStringLiteral("course_timetable"), 1);
    ids.SetLastID(key, 1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(ids.NextID(key));
}
BENCHMARK(BM_NextID)->Threads(1)->Threads(4);

BENCHMARK_MAIN();
