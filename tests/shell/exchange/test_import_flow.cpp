// The import as a list view runs it: the modal dialog with the descriptor's
// caption and extra tool buttons, the clear-data question and callbacks,
// and the template command.
#include "ExchangeTestSupport.h"
#include "core/data/QMemTable.h"
#include "core/xls/XLShelper.h"
#include "shell/exchange/ImportExport.h"
#include "shell/exchange/frmImportByXLS.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <utility>

using namespace exchange_test;

namespace
{

std::unique_ptr<TImportExport> GroupImport()
{
    // The first field is the placeholder with an empty field name. The only real field is
    // required, so a file must have a 教研组 column for OK to import it.
    auto d = std::make_unique<TImportExport>(false);
    d->Title = QStringLiteral("教研组");
    d->FormatType = QStringLiteral("asselgroup");
    d->AddField(QStringLiteral("不指定"), QString(), QStringLiteral("ftWideString"), 32, false, false, false,
                false, false, 0);
    d->AddField(QStringLiteral("教研组"), QStringLiteral("name"), QStringLiteral("ftWideString"), 32, true,
                false, false, false, false, 0);
    return d;
}

// Runs `step` on the modal dialog once it is shown.
void OnModal(std::function<void(TfrmImportByXLS *)> step)
{
    // ShowImportDialog does not return until the dialog closes, so the step has to be queued
    // beforehand; the zero timer then fires in the dialog's own event loop. An ASSERT in here
    // leaves only the lambda, not the test.
    QTimer::singleShot(0, [step]() {
        auto *dlg = qobject_cast<TfrmImportByXLS *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        step(dlg);
    });
}

class ImportFlowTest : public ExchangeFixture
{
};

} // namespace

TEST_F(ImportFlowTest, ModalRunWithToolButtonsAndCancel)
{
    auto d = GroupImport();
    // The first value is the caption, the second the name. That name serves both to find the
    // button in the tool bar and as the argument of OnToolClick.
    d->ToolButtons->AppendRecord(
        {QStringLiteral("检查"), QStringLiteral("ascheckgroup"), QString(), 0, false, 0});
    QStringList clicks;
    d->OnToolClick = [&](const QString &name) { clicks << name; };
    QString caption;
    // The step refers to locals of the test, which is fine because it runs before ShowImportDialog
    // returns.
    OnModal([&](TfrmImportByXLS *dlg) {
        caption = dlg->windowTitle();
        EXPECT_TRUE(dlg->ToolBar()->isVisibleTo(dlg));
        QToolButton *button = dlg->ToolBar()->findChild<QToolButton *>(QStringLiteral("ascheckgroup"));
        ASSERT_NE(button, nullptr);
        button->click();
        // The step must close the dialog itself, or the modal call would never come back.
        dlg->btncancel->click();
    });
    EXPECT_FALSE(d->ShowImportDialog());
    EXPECT_EQ(caption, QStringLiteral("导入[教研组]数据"));
    EXPECT_EQ(clicks, QStringList{"ascheckgroup"});
}

TEST_F(ImportFlowTest, ClearQuestionAndCallbacks)
{
    ASSERT_TRUE(WriteXlsx(path(QStringLiteral("g.xlsx")), {{"教研组"}, {"语文组"}, {"数学组"}}));
    auto d = GroupImport();
    d->ShowClearOption = true;
    QStringList calls;
    bool keepOpen = true;
    d->OnClearData = [&]() {
        // The callback returns false, and the import still follows, as the recorded calls show.
        calls << QStringLiteral("clear");
        return false;
    };
    d->OnImportData = [&](TQMemTable *rows) {
        calls << QStringLiteral("import %1").arg(rows->RecordCount());
        // Returns true on the first call and false from then on. True keeps the dialog open and
        // false lets it close, so two OK clicks cover both ways.
        return std::exchange(keepOpen, false);
    };
    OnModal([&](TfrmImportByXLS *dlg) {
        EXPECT_TRUE(dlg->chkclear->isVisibleTo(dlg));
        ASSERT_TRUE(dlg->LoadFile(path(QStringLiteral("g.xlsx"))));
        dlg->chkclear->setChecked(true);
        // Declining the clear question stops the whole import: neither callback runs for this
        // click.
        answer = ID::CANCEL;
        dlg->btnok->click(); // declined: nothing imported
        answer = ID::OK;
        dlg->btnok->click(); // imported, kept open by the callback
        EXPECT_TRUE(dlg->isVisible());
        dlg->btnok->click(); // imported and closed
    });
    EXPECT_TRUE(d->ShowImportDialog());
    EXPECT_TRUE(d->ClearExisting);
    // Clearing comes before importing on both accepted clicks, with two records each time. Three
    // clicks asked the question, but only two led to calls.
    EXPECT_EQ(calls, (QStringList{"clear", "import 2", "clear", "import 2"}));
    EXPECT_EQ(messages.count(QStringLiteral("导入时确认要清空以前数据吗?")), 3);
    ASSERT_NE(d->DataTable, nullptr);
    // The data is still held by the descriptor after the dialog has closed, and the second import
    // has replaced the first, giving 2 records and not 4.
    EXPECT_EQ(d->DataTable->RecordCount(), 2);
}

TEST_F(ImportFlowTest, TemplateCommandProposesTitleAndDateAndOpensTheFile)
{
    auto d = GroupImport();
    // The dialog is declared after the descriptor and so is destroyed before it.
    TfrmImportByXLS dlg;
    dlg.SetDescriptor(d.get());
    // The answer ends in .xls, but the file is written and opened as .xlsx, so the extension is
    // replaced.
    saveAnswer = QStringLiteral("模板.xls");
    dlg.btnimporttemplate->click();
    ASSERT_EQ(proposedNames.size(), 1);
    EXPECT_EQ(
        QFileInfo(proposedNames.first()).fileName(),
        QStringLiteral("教研组模板-%1.xlsx").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
    const QString written = path(QStringLiteral("模板.xlsx"));
    EXPECT_EQ(opened, QStringList{QFileInfo(written).absoluteFilePath()});
    TXLShelper x;
    ASSERT_TRUE(x.LoadFromFile(written));
    x.SelectSheet(1);
    EXPECT_EQ(x.GetCellText(1, 1), QStringLiteral("教研组"));
}
