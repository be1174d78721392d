// Spreadsheet exchange at the size of a large school's list: a 10,000-row,
// 10-column xlsx loaded into the import dialog, its rows converted into the
// descriptor's table, and the same rows exported through the export dialog.
// Targets: each under 1 s. A workbook of thousands of small sheets opened in
// the shown dialog: the time per sheet stays flat.
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/xls/WorkbookHooks.h"
#include "shell/exchange/ImportExport.h"
#include "shell/exchange/frmExportXLS.h"
#include "shell/exchange/frmImportByXLS.h"
#include "support/ManySheetsWorkbook.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTabBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

namespace
{

// Times the import and export dialogs on generated data. The column number ties everything
// together: heading, type, field name f0 to f9, sheet cell and appended value all follow the same
// order, so a change to one needs the others. The main workbook is written once per process into a
// shared temporary folder, where the export goes too. Setup stays outside the timed loops, except
// that the load benchmarks make a new dialog in each pass. The dialog hooks must be installed
// before the benchmarks run, so that no pass waits for a user.
constexpr int kRows = 10000;
constexpr int kCols = 10;

const char *const kHeaders[kCols] = {"教师姓名", "教研组", "性别", "电话", "课时",
                                     "周课时",   "启用",   "职称", "学历", "备注"};
const char *const kTypes[kCols] = {"ftWideString", "ftWideString", "ftWideString", "ftWideString",
                                   "ftFloat",      "ftInteger",    "ftBoolean",    "ftWideString",
                                   "ftWideString", "ftWideString"};

// Made on first use and removed with its files when the static is destroyed at exit, so paths
// taken from it stay valid for the whole run.
QTemporaryDir &Folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString SourceFile()
{
    // A static's initialiser runs once: the first caller pays for writing the file, later ones
    // only get the path.
    static const QString path = [] {
        const QString p = Folder().filePath(QStringLiteral("teachers.xlsx"));
        lxw_workbook *wb = workbook_new(QFile::encodeName(p).constData());
        lxw_worksheet *ws = workbook_add_worksheet(wb, "教师");
        for (int c = 0; c < kCols; ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), kHeaders[c], nullptr);
        for (int r = 1; r <= kRows; ++r) {
            worksheet_write_string(ws, lxw_row_t(r), 0, QStringLiteral("教师%1").arg(r).toUtf8().constData(),
                                   nullptr);
            worksheet_write_string(ws, lxw_row_t(r), 1, "语文组", nullptr);
            worksheet_write_string(ws, lxw_row_t(r), 2, r % 2 ? "男" : "女", nullptr);
            worksheet_write_string(ws, lxw_row_t(r), 3, QByteArray::number(13800000000LL + r).constData(),
                                   nullptr);
            worksheet_write_number(ws, lxw_row_t(r), 4, r % 20 + 0.5, nullptr);
            worksheet_write_number(ws, lxw_row_t(r), 5, r % 16, nullptr);
            worksheet_write_string(ws, lxw_row_t(r), 6, r % 3 ? "是" : "否", nullptr);
            worksheet_write_string(ws, lxw_row_t(r), 7, "一级教师", nullptr);
            worksheet_write_string(ws, lxw_row_t(r), 8, "本科", nullptr);
            worksheet_write_string(ws, lxw_row_t(r), 9, "(1,234.5)", nullptr);
        }
        // Closing writes the file to disk and frees the workbook, so it must come before the path
        // is handed out.
        workbook_close(wb);
        return p;
    }();
    return path;
}

std::unique_ptr<TImportExport> Descriptor(bool exportMode)
{
    auto d = std::make_unique<TImportExport>(exportMode);
    d->Title = QStringLiteral("教师");
    d->FilePrefix = QStringLiteral("教师-");
    d->OpenAfterExport = false;
    // Import only: an entry with an empty field name goes in first, giving 11 entries against 10
    // for export.
    if (!exportMode)
        d->AddField(QStringLiteral("不指定"), QString(), QStringLiteral("ftWideString"), 32, false, false,
                    false, false, false, 0);
    for (int c = 0; c < kCols; ++c)
        d->AddField(QString::fromUtf8(kHeaders[c]), QStringLiteral("f%1").arg(c),
                    QString::fromLatin1(kTypes[c]), 32, true, false, false, false, c == 4, 0);
    return d;
}

// Building and destroying the dialog counts in the time, as each pass makes its own. The sheet has
// 10,001 rows and the check wants 10,000, the rows without the heading.
void BM_LoadIntoImportDialog(benchmark::State &state)
{
    const QString file = SourceFile();
    auto desc = Descriptor(false);
    for (auto _ : state) {
        TfrmImportByXLS dlg;
        dlg.SetDescriptor(desc.get());
        if (!dlg.LoadFile(file) || dlg.Rows()->RecordCount() != kRows)
            state.SkipWithError("not loaded");
    }
}
BENCHMARK(BM_LoadIntoImportDialog)->Unit(benchmark::kMillisecond);

// One dialog, loaded before the loop, is converted repeatedly. The count must be 10,000 after
// every pass, so rows piling up in the descriptor's table would be reported as an error.
void BM_ConvertTickedRows(benchmark::State &state)
{
    auto desc = Descriptor(false);
    TfrmImportByXLS dlg;
    dlg.SetDescriptor(desc.get());
    dlg.LoadFile(SourceFile());
    for (auto _ : state) {
        if (!dlg.Convert() || desc->DataTable->RecordCount() != kRows)
            state.SkipWithError("not converted");
    }
}
BENCHMARK(BM_ConvertTickedRows)->Unit(benchmark::kMillisecond);

// The name carries the sheet count, so each size has its own file and a repeated call reuses it. A
// failed write gives an empty path.
QString ManySheetsFile(int sheets)
{
    const QString p = Folder().filePath(QStringLiteral("sheets%1.xlsx").arg(sheets));
    if (!QFile::exists(p) && !WriteManySheets(p, sheets, [](int) { return 1; }))
        return QString();
    return p;
}

// The file chosen in the shown dialog, as the user does: every sheet a tab.
void BM_ManySheetsIntoShownDialog(benchmark::State &state)
{
    const int sheets = int(state.range(0));
    const QString file = ManySheetsFile(sheets);
    auto desc = Descriptor(false);
    QElapsedTimer took;
    for (auto _ : state) {
        TfrmImportByXLS dlg;
        dlg.SetDescriptor(desc.get());
        dlg.show();
        QApplication::processEvents();
        took.start();
        if (!dlg.LoadFile(file) || dlg.TabSet->count() != sheets || dlg.Rows()->RecordCount() != 1)
            state.SkipWithError("not loaded");
        QApplication::processEvents();
    }
    state.counters["sheets"] = sheets;
    // The clock starts after the dialog is shown and is read after the loop, so the dialog's
    // destruction counts but its construction does not. It restarts in every pass, so the figure
    // relies on Iterations(1): 2 s for 4,000 sheets gives 500 us.
    state.counters["us_per_sheet"] = double(took.nsecsElapsed()) / 1000.0 / sheets;
}
BENCHMARK(BM_ManySheetsIntoShownDialog)
    ->ArgName("sheets")
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(10000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(1);

void BM_ExportRows(benchmark::State &state)
{
    auto desc = Descriptor(true);
    desc->BuildImportTable();
    TQMemTable &data = *desc->DataTable;
    data.DisableControls();
    // Values go in by position, in the order of f0 to f9, with the boolean column given as text.
    for (int r = 1; r <= kRows; ++r)
        data.AppendRecord({QStringLiteral("教师%1").arg(r), QStringLiteral("语文组"), QStringLiteral("男"),
                           QString::number(13800000000LL + r), r % 20 + 0.5, r % 16, QStringLiteral("1"),
                           QStringLiteral("一级教师"), QStringLiteral("本科"), QStringLiteral("备注")});
    data.EnableControls();
    TfrmExportXLS dlg;
    dlg.SetOpenAfterExport(false);
    dlg.SetDescriptor(desc.get());
    dlg.DistributeFields();
    for (auto _ : state) {
        if (!dlg.Export())
            state.SkipWithError("not exported");
    }
}
BENCHMARK(BM_ExportRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt reads the platform when the application object is made, so this must come before it; a
    // value set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TWorkbookDialogs dialogs;
    dialogs.SaveFileName = [](const QString &, const QString &, const QString &) {
        return Folder().filePath(QStringLiteral("export.xlsx"));
    };
    SetWorkbookDialogs(dialogs);
    TMessageWindows windows;
    // Prints the text and answers 1 at once; a real box would block the run until someone closed
    // it.
    windows.MessageBox = [](const QString &text, const QString &, int) {
        qWarning("%s", qUtf8Printable(text));
        return 1;
    };
    SetMessageWindows(windows);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
