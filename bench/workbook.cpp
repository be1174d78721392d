// Workbooks of a large school's teaching plan: a 3,000-row x 20-column list
// written by TXLShelper, read back cell by cell, and read as a plan table.
// Targets: write under 1 s, read under 0.5 s (the "min" rows).
#include "core/data/QMemTable.h"
#include "core/xls/XLShelper.h"
#include "coursedata/TeachingPlanWorkbook.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace
{

constexpr int kRows = 3000;
constexpr int kCols = 20;

QTemporaryDir &Dir()
{
    static QTemporaryDir dir;
    return dir;
}

QString PlanFile()
{
    return Dir().filePath(QStringLiteral("plan.xlsx"));
}

void WritePlan(const QString &fileName)
{
    static const QStringList courses = {QStringLiteral("语文"), QStringLiteral("数学"),
                                        QStringLiteral("英语"), QStringLiteral("物理"),
                                        QStringLiteral("化学"), QStringLiteral("体育")};
    TXLShelper xls;
    xls.AddSheet(QStringLiteral("教学计划"));
    for (int c = 0; c < kCols; ++c)
        xls.WriteHeaderCell(c == 4 ? QStringLiteral("课程名称") : QStringLiteral("列%1").arg(c + 1), 0, c, 60,
                            true);
    for (int r = 1; r <= kRows; ++r) {
        xls.SetCellValue(r, 0, QStringLiteral("高中部"), 2);
        xls.SetCellValue(r, 1, QStringLiteral("高%1").arg(r % 3 + 1), 2);
        xls.SetCellValue(r, 2, QStringLiteral("%1班").arg(r % 40 + 1), 2);
        xls.SetCellValue(r, 3, QStringLiteral("班主任%1").arg(r % 40), 2);
        xls.SetCellValue(r, 4, courses[r % courses.size()], 2);
        xls.SetCellValue(r, 5, QStringLiteral("教师%1").arg(r % 200), 2);
        xls.SetCellValue(r, 6, QStringLiteral("教研组%1").arg(r % 12), 2);
        for (int c = 7; c < 16; ++c)
            xls.SetCellValue(r, c, (r + c) % 6, 2);
        xls.SetCellValue(r, 16, r % 7 == 0 ? QStringLiteral("是") : QString(), 2);
        xls.SetCellValue(r, 17, QStringLiteral("教室%1").arg(r % 60), 2);
        xls.SetCellValue(r, 18, 1, 2);
        xls.SetCellValue(r, 19, r, 2);
    }
    xls.FixedFileMode = true;
    xls.FixedFileName = fileName;
    if (!xls.SaveToFile())
        std::abort();
}

void BM_WriteList(benchmark::State &state)
{
    for (auto _ : state)
        WritePlan(PlanFile());
}

void BM_ReadList(benchmark::State &state)
{
    WritePlan(PlanFile());
    for (auto _ : state) {
        TXLShelper xls;
        if (!xls.LoadFromFile(PlanFile()))
            std::abort();
        xls.SelectSheet(1);
        qsizetype chars = 0;
        const int rows = xls.UsedRowCount(), cols = xls.UsedColCount();
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c)
                chars += xls.GetCellText(r, c).size();
        benchmark::DoNotOptimize(chars);
    }
}

void BM_ReadPlanTable(benchmark::State &state)
{
    WritePlan(PlanFile());
    for (auto _ : state) {
        TQMemTable table;
        int kind = 0;
        QString msg;
        if (!ReadTeachingPlanFile(PlanFile(), table, kind, msg) || table.RecordCount() != kRows)
            std::abort();
    }
}

double Min(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

BENCHMARK(BM_WriteList)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", Min);
BENCHMARK(BM_ReadList)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", Min);
BENCHMARK(BM_ReadPlanTable)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", Min);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
