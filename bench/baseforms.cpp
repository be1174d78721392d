// The base views on a real project file: a list dialog over 5,000 rows
// opening (query, bind, first paint), and a statistics view's refresh of
// 5,000 rows through the task runner and the loading window. The project
// file (sample-schools/pbs.qvx unless named) is copied to a temporary
// folder and grown to 5,000 departments there; the user's file is never
// written.
//
//   bench_baseforms [<project file>] [--benchmark_...]
#include "core/AppPaths.h"
#include "core/client/DBClient.h"
#include "core/data/QMemTable.h"
#include "core/db/UniConnection.h"
#include "core/parser/MainClientParser.h"
#include "core/service/DBControl.h"
#include "shell/baseforms/frmbasehview.h"
#include "shell/baseforms/frmbasesview.h"
#include "shell/datagrid/BaseDBGridEh.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace
{

// Both benchmarks compare the record count with exactly this number. main only fills the table up
// to it, so the project file may hold at most 5,000 departments to start with.
constexpr int Rows = 5000;

// Both views share these columns, so the two figures cover the same grid. Each field named here
// must also be selected by the queries of TBenchList and TBenchCount.
void DeclareColumns(TBaseDBGridEh &g, TQMemTable *data)
{
    g.ModuleNo = QStringLiteral("asbenchdept");
    g.AddColumn(QStringLiteral("name"), QStringLiteral("名称"), 160, 1);
    g.AddColumn(QStringLiteral("short_name"), QStringLiteral("简称"), 100, 1);
    g.AddColumn(QStringLiteral("pycode"), QStringLiteral("拼音"), 100, 1);
    g.AddColumnEx(QStringLiteral("sequence"), QStringLiteral("顺序"), 60, 1, 0, 1);
    g.SetDataSet(data);
    g.LoadLayout(24);
}

class TBenchList : public Tfrmbasesview
{
protected:
    void InitView() override
    {
        Tfrmbasesview::InitView();
        AddToolButton(QStringLiteral("刷新"), QStringLiteral("asrefresh"), true);
        DeclareColumns(*MainGridHelper, MainData.get());
    }
    // Only sets the parts of the query and reads nothing itself. Many of the rows added in main
    // share a sequence value, so id settles their order.
    void BuildQuery() override
    {
        ModelName = QStringLiteral("school.department");
        QueryWhere = QStringLiteral(" 1=1 order by sequence,id");
        QueryFields = QStringLiteral("id,name,short_name,pycode,sequence,0 as checked");
    }
};

class TBenchCount : public Tfrmbasehview
{
protected:
    void InitView() override
    {
        Tfrmbasehview::InitView();
        DeclareColumns(*MainGridHelper, MainData.get());
    }
    // Reads into ResultData and not into MainData, the table the grid was given in InitView.
    // AfterQuery binds the data, and the benchmark then counts the rows in MainData.
    void ExecuteQuery() override
    {
        QString msg;
        DBGetData(*ResultData, QStringLiteral("school.department"), QStringLiteral(" 1=1 order by id"),
                  QStringLiteral("id,name,short_name,pycode,sequence,0 as checked"), msg, false);
        ReportProgress(msg);
    }
    void AfterQuery() override { BindData(); }
};

void BM_ListDialogOpen5000(benchmark::State &state)
{
    for (auto _ : state) {
        // The dialog is built and destroyed inside the timed loop, so each round times a whole
        // opening and not a second showing.
        std::unique_ptr<TBenchList> list(CreateForm<TBenchList>());
        list->resize(1069, 649);
        list->show();
        list->Refresh();
        // grab renders the widget into a pixmap at once, so the painting is timed without running
        // an event loop.
        const QPixmap first = list->grab(); // the first paint
        benchmark::DoNotOptimize(first.cacheKey());
        // A query that failed or stopped short would look fast, so a wrong row count is reported
        // as an error.
        if (list->MainData->RecordCount() != Rows)
            state.SkipWithError("the list did not get every row");
    }
}
BENCHMARK(BM_ListDialogOpen5000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_StatisticsRefresh5000(benchmark::State &state)
{
    // Built and shown once outside the loop, which leaves only Refresh and the row check in the
    // timed part.
    std::unique_ptr<TBenchCount> view(CreateForm<TBenchCount>());
    view->resize(1200, 650);
    view->show();
    for (auto _ : state) {
        view->Refresh(); // returns when the loading window has closed
        if (view->MainData->RecordCount() != Rows)
            state.SkipWithError("the view did not get every row");
    }
}
BENCHMARK(BM_StatisticsRefresh5000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication is constructed, which picks its platform then. A value already
    // in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Takes the --benchmark_ options out of argv and lowers argc, so a project file named after
    // them is still found as argv[1].
    benchmark::Initialize(&argc, argv);
    // The sample schools sit beside the source tree (../shared), or where
    // CS_SAMPLE_SCHOOLS says.
    QString samples = qEnvironmentVariable("CS_SAMPLE_SCHOOLS");
    // __FILE__ is the path the compiler was given: /w/app/bench/baseforms.cpp leads to
    // /w/shared/sample-schools.
    if (samples.isEmpty())
        samples = QFileInfo(QStringLiteral(__FILE__))
                      .absoluteDir()
                      .filePath(QStringLiteral("../../shared/sample-schools"));
    QString source = QDir(samples).filePath(QStringLiteral("pbs.qvx"));
    if (argc > 1)
        source = QString::fromLocal8Bit(argv[1]);

    QTemporaryDir dir;
    AppPaths::setRoot(dir.path());
    const QString copy = dir.filePath(QStringLiteral("project.qvx"));
    if (!QFile::copy(source, copy)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
        return 1;
    }
    // QFile::copy carries the permissions over, so the copy of a read-only sample could not take
    // the inserts below.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    TDBControl dc;
    InstallMainClientParsers(dc);
    QString msg;
    if (!dc.OpenProjectDatabase(copy, 1, msg)) {
        std::fprintf(stderr, "%s\n", qPrintable(msg));
        return 1;
    }
    // One transaction holds the whole script, which spares a commit for each of the thousands of
    // inserts.
    QString sql = QStringLiteral("begin; delete from school_department where id >= 900000;");
    const int have = [&] {
        TSqlRows r;
        QString err;
        dc.ProjectConnection(1)->QueryRows(QStringLiteral("select count(*) from school_department"), r, &err);
        return r.Rows.isEmpty() ? 0 : r.Rows.first().value(0).toInt();
    }();
    // Both uses of %1 in a value and the id get the same number: i = 120 gives id 900120, the name
    // 部门900120 and sequence 20.
    for (int i = have; i < Rows; ++i)
        sql += QStringLiteral("insert into school_department(id,name,short_name,pycode,sequence) "
                              "values(%1,'部门%1','部%1','BM%1',%2);")
                   .arg(900000 + i)
                   .arg(i % 50);
    sql += QStringLiteral("commit;");
    if (!dc.ProjectConnection(1)->ExecScript(sql, &msg)) {
        std::fprintf(stderr, "%s\n", qPrintable(msg));
        return 1;
    }
    std::printf("project: %s (%d departments of its own, grown to %d)\n", qPrintable(source), have, Rows);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
