// A termination signal that comes while the import dialog reads a workbook
// of thousands of sheets ends the load at once: no tab is listed after it,
// nothing is loaded, and the program's loop is left to end. A binary of its
// own: a termination stays asked for the rest of the process.
#include "core/data/QMemTable.h"
#include "core/startup/QuitOnSignal.h"
#include "shell/exchange/ExchangeTestSupport.h"
#include "shell/exchange/ImportExport.h"
#include "shell/exchange/frmImportByXLS.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTabBar>

#include <csignal>

using namespace exchange_test;

class ImportDialogStop : public ExchangeFixture
{
};

TEST_F(ImportDialogStop, ATerminationDuringTheReadOfManySheetsListsNoTab)
{
    constexpr int kSheets = 2000;
    const QString file = path(QStringLiteral("many.xlsx"));
    lxw_workbook *wb = workbook_new(QFile::encodeName(file).constData());
    ASSERT_NE(wb, nullptr);
    for (int s = 1; s <= kSheets; ++s) {
        lxw_worksheet *ws = workbook_add_worksheet(wb, QStringLiteral("班级%1").arg(s).toUtf8().constData());
        worksheet_write_string(ws, 0, 0, "教师姓名", nullptr);
    }
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);

    TImportExport desc(false);
    desc.Title = QStringLiteral("教师");
    desc.AddField(QStringLiteral("教师姓名"), QStringLiteral("name"), QStringLiteral("ftWideString"), 32,
                  true, false, false, false, false, 0);
    TfrmImportByXLS dlg;
    dlg.SetDescriptor(&desc);
    dlg.show();

    // The signal is taken, but its notice does not end the read's loop
    // here: it stands for one that came just as the read ended.
    QuitOnTerminationSignals();
    for (auto *notifier : QCoreApplication::instance()->findChildren<QSocketNotifier *>())
        notifier->setEnabled(false);
    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_TRUE(TerminationRequested()); // seen on this thread: no forced end follows

    EXPECT_FALSE(dlg.LoadFile(file));
    EXPECT_EQ(dlg.TabSet->count(), 0);
    EXPECT_EQ(dlg.Rows()->RecordCount(), 0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}
