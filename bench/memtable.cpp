// In-memory table on a timetable-sized list: loading, filtering, sorting,
// locating and saving tens of thousands of rows.
#include "core/data/DatasetHelpers.h"
#include "core/data/QMemTable.h"

#include <benchmark/benchmark.h>

namespace
{

// Measures table operations on 50,000 rows computed from the row number. Fields are defined, the
// table is opened and then filled, in that order. Loading builds a table of its own in each pass,
// while the other benchmarks share one that is built on first use and kept until exit. Whatever
// filter or sort a benchmark sets on the shared table it must take off again, or those after it
// would measure something else.
constexpr int kRows = 50000;

void Define(TQMemTable &t)
{
    t.AddField("id", ftInteger);
    t.AddField("class_id", ftInteger);
    t.AddField("section_period_id", ftInteger);
    t.AddField("weekly_id", ftInteger);
    t.AddField("class_hours_id", ftInteger);
    t.AddField("schedule_type", ftInteger);
    t.AddField("class_name", ftWideString, 32);
    t.AddField("course_name", ftWideString, 32);
    t.AddField("teacher_name", ftWideString, 32);
    t.AddField("place_name", ftWideString, 32);
    t.AddField("is_locked", ftInteger);
    t.AddField("score", ftFloat);
}

void Fill(TQMemTable &t)
{
    static const QStringList courses = {QStringLiteral("语文"), QStringLiteral("数学"),
                                        QStringLiteral("英语"), QStringLiteral("物理"),
                                        QStringLiteral("化学"), QStringLiteral("体育")};
    static const QStringList teachers = {QStringLiteral("张三"), QStringLiteral("李四"),
                                         QStringLiteral("王五"), QStringLiteral("赵六"),
                                         QStringLiteral("钱七")};
    t.DisableControls();
    for (int i = 0; i < kRows; ++i) {
        // Values follow the field order of Define. Row i = 119 gives id 1119, class_id 119,
        // section_period_id 3, weekly_id 5 and class_hours_id 833.
        t.AppendRecord({i + 1000, i % 120, i % 9 + 1, i % 5 + 1, (i * 7) % 3000, 2,
                        QStringLiteral("高一(%1)班").arg(i % 120), courses[i % courses.size()],
                        teachers[(i / 3) % teachers.size()], QStringLiteral("教室%1").arg(i % 60), 0,
                        i * 0.5});
    }
    t.EnableControls();
}

TQMemTable &Shared()
{
    static TQMemTable t;
    // The library may call a benchmark function several times to settle its iteration count; an
    // open table means the rows are already there.
    if (!t.Active()) {
        Define(t);
        t.Open();
        Fill(t);
    }
    return t;
}

void BM_Load(benchmark::State &state)
{
    for (auto _ : state) {
        TQMemTable t;
        Define(t);
        t.Open();
        Fill(t);
        benchmark::DoNotOptimize(t.RecordCount());
    }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void BM_Filter(benchmark::State &state)
{
    TQMemTable &t = Shared();
    for (auto _ : state) {
        FilterDataSet(QStringLiteral("class_id = 5 and weekly_id in (1,2,3) and course_name like '%数%'"),
                      &t);
        benchmark::DoNotOptimize(t.RecordCount());
    }
    // The table is shared, so a filter left on would cut down the rows for the benchmarks that
    // follow.
    t.SetFiltered(false);
}
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond);

void BM_SortTextThenInteger(benchmark::State &state)
{
    TQMemTable &t = Shared();
    for (auto _ : state) {
        t.SetIndexFieldNames(QStringLiteral("teacher_name;section_period_id DESC"));
        // Clearing the order makes the next pass sort afresh and leaves the shared table unsorted;
        // the clearing is part of the time.
        t.SetIndexFieldNames(QString());
    }
}
BENCHMARK(BM_SortTextThenInteger)->Unit(benchmark::kMillisecond);

// Class 119 means i % 120 = 119, and then i % 5 = 4, so weekly_id is 5. Both keys therefore match
// first at row 119, near the top of the table.
void BM_LocateTwoKeys(benchmark::State &state)
{
    TQMemTable &t = Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(t.Locate(QStringLiteral("class_id;weekly_id"), QVariantList{119, 5}));
}
BENCHMARK(BM_LocateTwoKeys)->Unit(benchmark::kMicrosecond);

// The pattern of joining two lists: one search per row of another list.
void BM_LocateEveryTenthId(benchmark::State &state)
{
    TQMemTable &t = Shared();
    for (auto _ : state) {
        int found = 0;
        // Makes 5,000 searches, for ids 1000, 1010 and so on up to 50990. All of them exist, since
        // ids run from 1000 to 50999.
        for (int i = 0; i < kRows; i += 10)
            found += t.Locate(QStringLiteral("id"), i + 1000) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_LocateEveryTenthId)->Unit(benchmark::kMillisecond);

// Times the whole round trip. The receiving table gets neither Define nor Open, so its fields have
// to come from the bytes.
void BM_SaveLoadBytes(benchmark::State &state)
{
    TQMemTable &t = Shared();
    for (auto _ : state) {
        TQMemTable back;
        back.LoadFromBytes(t.SaveToBytes());
        benchmark::DoNotOptimize(back.RecordCount());
    }
}
BENCHMARK(BM_SaveLoadBytes)->Unit(benchmark::kMillisecond);

void BM_CopyDataSet(benchmark::State &state)
{
    TQMemTable &t = Shared();
    for (auto _ : state) {
        TQMemTable copy;
        CopyDataSet(&t, &copy);
        benchmark::DoNotOptimize(copy.RecordCount());
    }
}
BENCHMARK(BM_CopyDataSet)->Unit(benchmark::kMillisecond);

void BM_InListOfClasses(benchmark::State &state)
{
    TQMemTable &t = Shared();
    QString sql;
    for (auto _ : state)
        BuildInListSQL(&t, QStringLiteral("class_id"), sql);
    benchmark::DoNotOptimize(sql);
}
BENCHMARK(BM_InListOfClasses)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
