// The grid layer on list sizes a school meets: binding and first painting a
// 5,000-row list, filtering 100,000 rows on three "like" terms through the
// model, and a title sort of 5,000 rows.
#include "controls/grid/DataGrid.h"
#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTableModel.h"
#include "shell/datagrid/BaseDBGridEh.h"

#include <QApplication>
#include <QPixmap>
#include <benchmark/benchmark.h>

namespace
{

// Runs its benchmarks over one kind of generated course list. Every value is computed from the row
// number, so each run sees the same data, and the values must follow the order in which the eleven
// fields are added. Ten of those fields become grid columns, found by field name; checked stays
// out. A grid is bound in a fixed order: grid to helper, columns, data set, layout. The filter
// benchmark needs no grid and reads its result from a model on the table.
void Fill(TQMemTable &t, int rows)
{
    static const QStringList courses = {QStringLiteral("语文"), QStringLiteral("数学"),
                                        QStringLiteral("英语"), QStringLiteral("物理"),
                                        QStringLiteral("化学"), QStringLiteral("体育")};
    t.AddField(QStringLiteral("id"), ftInteger);
    t.AddField(QStringLiteral("code"), ftWideString, 32);
    t.AddField(QStringLiteral("name"), ftWideString, 32);
    t.AddField(QStringLiteral("class_name"), ftWideString, 32);
    t.AddField(QStringLiteral("teacher_name"), ftWideString, 32);
    t.AddField(QStringLiteral("place_name"), ftWideString, 32);
    t.AddField(QStringLiteral("hours"), ftFloat);
    t.AddField(QStringLiteral("weekly"), ftInteger);
    t.AddField(QStringLiteral("note"), ftWideString, 64);
    t.AddField(QStringLiteral("begin_date"), ftDate);
    t.AddField(QStringLiteral("checked"), ftInteger);
    t.Open();
    t.DisableControls();
    for (int i = 0; i < rows; ++i) {
        // Row i = 41 gives id 42, code C000041, course 体育 (41 % 6 = 5), class 高一(1)班, 1.0 hours
        // (41 % 13 = 2, halved) and the date 2026-10-12.
        t.AppendRecord({i + 1, QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0')),
                        courses[i % courses.size()], QStringLiteral("高一(%1)班").arg(i % 40),
                        QStringLiteral("教师%1").arg(i % 97), QStringLiteral("教室%1").arg(i % 60),
                        (i % 13) * 0.5, i % 7, QStringLiteral("备注%1").arg(i),
                        QDate(2026, 9, 1).addDays(i % 120), 0});
    }
    t.EnableControls();
}

void Declare(TBaseDBGridEh &h)
{
    h.AddColumn(QStringLiteral("code"), QStringLiteral("编号"), 80, 1);
    h.AddColumn(QStringLiteral("name"), QStringLiteral("课程"), 80, 1);
    h.AddColumn(QStringLiteral("class_name"), QStringLiteral("班级"), 100, 1);
    h.AddColumn(QStringLiteral("teacher_name"), QStringLiteral("教师|姓名"), 80, 1);
    h.AddColumn(QStringLiteral("place_name"), QStringLiteral("教师|场地"), 80, 1);
    h.AddColumnEx(QStringLiteral("hours"), QStringLiteral("课时"), 60, 1, 2, 3);
    h.AddColumnEx(QStringLiteral("weekly"), QStringLiteral("周次"), 60, 1, 0, 1);
    h.AddColumn(QStringLiteral("note"), QStringLiteral("备注"), 120, 1);
    h.AddColumn(QStringLiteral("begin_date"), QStringLiteral("开始"), 90, 1);
    h.AddColumn(QStringLiteral("id"), QStringLiteral("编码"), 60, 1);
}

// The table is filled once, while grid and helper are new in each pass, so no pass profits from an
// earlier binding. The grid is declared before the helper and so outlives it.
void BM_BindAndFirstPaint5000x10(benchmark::State &state)
{
    TQMemTable t;
    Fill(t, 5000);
    for (auto _ : state) {
        TDataGrid grid;
        grid.resize(1000, 700);
        TBaseDBGridEh h;
        h.SetGrid(&grid);
        Declare(h);
        h.SetDataSet(&t);
        h.LoadLayout(24);
        // The grid is never shown; grab() renders it into a pixmap, which forces the layout and
        // painting to happen here.
        const QPixmap p = grid.grab();
        benchmark::DoNotOptimize(p.cacheKey());
    }
}
BENCHMARK(BM_BindAndFirstPaint5000x10)->Unit(benchmark::kMillisecond);

void BM_FilterThreeLikeTerms100000(benchmark::State &state)
{
    TQMemTable t;
    Fill(t, 100000);
    TMemTableModel model;
    model.SetTable(&t);
    int n = 0;
    for (auto _ : state) {
        // Each pass starts from the unfiltered table, so the whole filter is evaluated again and
        // not just left in place.
        t.SetFiltered(false);
        // The terms keep rows with i % 6 of 1 or 4, i % 40 of 1 or 10 to 19, and i % 10 of 7.
        // Together that is i % 120 = 97: rows 97, 217 and so on up to 99,937, which makes 833.
        t.SetFilter(QStringLiteral("name like '%学%' and class_name like '高一(1%' and note like '%7'"));
        t.SetFiltered(true);
        n = model.rowCount();
    }
    state.counters["rows"] = n;
}
BENCHMARK(BM_FilterThreeLikeTerms100000)->Unit(benchmark::kMillisecond);

// Binding is done before the loop, so only sorting is timed. The 5,000 rows share 97 teacher
// names, 51 or 52 rows to a name, so the sort meets many ties.
void BM_TitleSort5000(benchmark::State &state)
{
    TQMemTable t;
    Fill(t, 5000);
    TDataGrid grid;
    grid.resize(1000, 700);
    TBaseDBGridEh h;
    h.SetGrid(&grid);
    Declare(h);
    h.SetDataSet(&t);
    h.LoadLayout(24);
    const int column = h.FindColumn(QStringLiteral("teacher_name"));
    for (auto _ : state)
        h.Model()->SortByColumn(column);
}
BENCHMARK(BM_TitleSort5000)->Unit(benchmark::kMillisecond);

} // namespace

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
