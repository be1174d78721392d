// The spreadsheet export dialog: the two lists, saved selections, and the
// workbook it writes, read back through TXLShelper.
#include "ExchangeTestSupport.h"
#include "core/data/QMemTable.h"
#include "core/xls/XLShelper.h"
#include "shell/exchange/ExchangeFormats.h"
#include "shell/exchange/ImportExport.h"
#include "shell/exchange/frmExportXLS.h"
#include "support/Screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QTest>

using namespace exchange_test;

namespace
{

// Values are fetched by row number, without First or Next, so reading a list between two moves
// does not itself step the current row that MoveDown, MoveUp and MoveToAvailable work on.
QStringList Column(TQMemTable *t, const char *field)
{
    QStringList out;
    for (int r = 0; r < t->RecordCount(); ++r)
        out << t->RowValue(r, t->FieldIndex(QString::fromUtf8(field))).toString();
    return out;
}

class ExportDialogTest : public ExchangeFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes up first and goes down last. The dialog and descriptor built here
        // live entirely inside it.
        ExchangeFixture::SetUp();
        desc = std::make_unique<TImportExport>(true);
        desc->Title = QStringLiteral("全校年级");
        desc->FilePrefix = QStringLiteral("全校年级-");
        desc->FormatType = QStringLiteral("asselschoolgrade");
        desc->OpenAfterExport = false;
        // The fifth argument is the required flag. It is true for the first three fields and false
        // for 备注, which is why 备注 alone starts on the available side.
        desc->AddField(QStringLiteral("年级"), QStringLiteral("name"), QStringLiteral("ftString"), 32, true,
                       false, false, false, false, 0);
        // This is the only field with the ninth argument set, and its column is the one whose sum
        // the totals test checks.
        desc->AddField(QStringLiteral("课时"), QStringLiteral("hours"), QStringLiteral("ftFloat"), 0, true,
                       false, false, false, true, 0);
        desc->AddField(QStringLiteral("启用"), QStringLiteral("active"), QStringLiteral("ftBoolean"), 0, true,
                       false, false, false, false, 0);
        desc->AddField(QStringLiteral("备注"), QStringLiteral("memo"), QStringLiteral("ftString"), 32, false,
                       false, false, false, false, 0);
        // The table is built once all four fields are declared, and the records below give their
        // values in that same order. A failure here is fatal, so googletest skips the test body
        // instead of running it on a half-made fixture.
        ASSERT_TRUE(desc->BuildImportTable());
        // The flag is stored as the text "1" or "0". The workbook shows it as 是 or 否.
        desc->DataTable->AppendRecord(
            {QStringLiteral("一年级"), 12.5, QStringLiteral("1"), QStringLiteral("甲")});
        desc->DataTable->AppendRecord(
            {QStringLiteral("二年级"), 7.5, QStringLiteral("0"), QStringLiteral("乙")});
        dlg = std::make_unique<TfrmExportXLS>();
        dlg->SetOpenAfterExport(desc->OpenAfterExport);
        // The dialog gets a bare pointer while the fixture keeps ownership. The descriptor must be
        // set before the next two calls, since saved selections are looked up by its FormatType
        // and the lists are filled from its fields.
        dlg->SetDescriptor(desc.get());
        dlg->LoadFormatList();
        dlg->DistributeFields();
        // This is the name the fixture gives when the dialog asks where to save. Clearing it
        // stands for a cancelled save, and readBack opens the same name.
        saveAnswer = QStringLiteral("out.xlsx");
    }
    void TearDown() override
    {
        // The dialog goes before the descriptor, because it still holds the bare pointer given to
        // it in SetUp.
        dlg.reset();
        desc.reset();
        ExchangeFixture::TearDown();
    }
    // Every row of the written sheet as texts.
    TRows readBack()
    {
        TRows rows;
        TXLShelper x;
        // EXPECT is used because the ASSERT macros return without a value, which a function
        // returning TRows cannot do. After a failed load the loops run over whatever the helper
        // reports as used.
        EXPECT_TRUE(x.LoadFromFile(path(saveAnswer))) << x.LastError().toStdString();
        x.SelectSheet(1);
        // Sheet rows and columns count from 1 while the returned lists count from 0, so sheet row
        // 4 is rows.at(3) in the tests.
        for (int r = 1; r <= x.UsedRowCount(); ++r) {
            QStringList row;
            for (int c = 1; c <= x.UsedColCount(); ++c)
                row << x.GetCellText(r, c);
            rows << row;
        }
        return rows;
    }

    std::unique_ptr<TImportExport> desc;
    std::unique_ptr<TfrmExportXLS> dlg;
};

} // namespace

TEST_F(ExportDialogTest, RequiredFieldsStartInTheExportList)
{
    EXPECT_EQ(Column(dlg->Selected(), "fieldname"), (QStringList{"name", "hours", "active"}));
    EXPECT_EQ(Column(dlg->Available(), "displayname"), QStringList{"备注"});

    // With "name" current, MoveDown turns name, hours, active into hours, name, active and the
    // current row follows the moved field. MoveToAvailable then takes out "name", not "hours",
    // which now stands where "name" was.
    dlg->Selected()->First();
    dlg->MoveDown();
    dlg->MoveToAvailable(); // the moved "name" is current
    EXPECT_EQ(Column(dlg->Selected(), "fieldname"), (QStringList{"hours", "active"}));
    // The earlier move must leave no trace: "name" returns to the front even though "hours" was
    // first a moment ago, and the optional "memo" comes along last.
    dlg->AddAll();
    EXPECT_EQ(Column(dlg->Selected(), "fieldname"), (QStringList{"name", "hours", "active", "memo"}))
        << "declaration order again";
    EXPECT_EQ(dlg->Available()->RecordCount(), 0);
    dlg->ClearAll();
    EXPECT_EQ(dlg->Selected()->RecordCount(), 0);
    // Emptied so that the comparison below sees just the refusal of an export with no field
    // chosen.
    messages.clear();
    EXPECT_FALSE(dlg->Export());
    EXPECT_EQ(messages, QStringList{"请选择要导出的字段..."});
}

TEST_F(ExportDialogTest, WorkbookHasHeaderRowsAndTotals)
{
    desc->AddTotalsRow = true;
    desc->TotalsField = QStringLiteral("name");
    // The last selected field is "active". One step up puts it before "hours", so the sheet
    // columns become name, active, hours and the sum lands in the third.
    dlg->Selected()->Last();
    dlg->MoveUp(); // active before hours
    ASSERT_TRUE(dlg->Export()) << messages.join(QLatin1Char('|')).toStdString();
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    // Exactly one save question is expected, and its proposed name is the prefix, the day and the
    // extension.
    ASSERT_EQ(proposedNames.size(), 1);
    EXPECT_EQ(proposedNames.first(), QStringLiteral("全校年级-%1.xlsx").arg(day));
    const TRows rows = readBack();
    // Four rows are one header, two records and the totals row.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.at(0), (QStringList{"年级", "启用", "课时"}));
    EXPECT_EQ(rows.at(1), (QStringList{"一年级", "是", "12.5"}));
    EXPECT_EQ(rows.at(2), (QStringList{"二年级", "否", "7.5"}));
    // The label stands in the column of TotalsField, which is first here. The hours column holds
    // 12.5 + 7.5 = 20, written without decimals.
    EXPECT_EQ(rows.at(3).value(0), QStringLiteral("合计"));
    EXPECT_EQ(rows.at(3).value(2), QStringLiteral("20"));
    // SetUp passed OpenAfterExport as false to the dialog, so writing the workbook must not open
    // it.
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ExportDialogTest, SimpleStyleNamesTheFileOnceAndDropsTotals)
{
    desc->AddTotalsRow = true;
    desc->TotalsField = QStringLiteral("name");
    dlg->chksimple->setChecked(true);
    saveAnswer.clear(); // the first save is cancelled
    // A cancelled save makes Export return false, yet the name was already proposed and recorded,
    // so the list checked below has two entries.
    EXPECT_FALSE(dlg->Export());
    saveAnswer = QStringLiteral("simple.xlsx");
    ASSERT_TRUE(dlg->Export());
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    // Simple style puts "_" between prefix and day. Both proposals must carry just one: if the
    // first run had changed the stored prefix, the second would read "全校年级-__".
    EXPECT_EQ(proposedNames, (QStringList{QStringLiteral("全校年级-_%1.xlsx").arg(day),
                                          QStringLiteral("全校年级-_%1.xlsx").arg(day)}));
    EXPECT_EQ(desc->FilePrefix, QStringLiteral("全校年级-")) << "the descriptor keeps its own settings";
    // One header and two records remain although AddTotalsRow is still true, so the simple style
    // wins over the descriptor's setting.
    EXPECT_EQ(readBack().size(), 3) << "no totals row";
}

TEST_F(ExportDialogTest, SavedSelectionsReplaceByNameAndStaleFieldsAreLeftOut)
{
    int id = 0;
    QString msg;
    // The stored order differs from the declaration order, "gone" is not a field of the
    // descriptor, and the name holds an apostrophe that must come through unchanged for the
    // replacement below to find it.
    ASSERT_TRUE(ExportSelectionStore::Save(
        desc->FormatType, QStringLiteral("旧'格式"),
        {QStringLiteral("memo"), QStringLiteral("gone"), QStringLiteral("name")}, id, msg));
    dlg->LoadFormatList();
    ASSERT_EQ(dlg->cbbFormatType->count(), 1);
    ASSERT_TRUE(dlg->ApplySelection(0));
    // The stale field keeps its place in the list and shows its field name, having no display name
    // to show. The remaining declared fields go to the available side.
    EXPECT_EQ(Column(dlg->Selected(), "displayname"), (QStringList{"备注", "gone", "年级"}));
    EXPECT_EQ(Column(dlg->Available(), "fieldname"), (QStringList{"hours", "active"}));

    dlg->chkFormat->setChecked(true);
    dlg->edtFormat->setText(QStringLiteral("旧'格式"));
    ASSERT_TRUE(dlg->Export());
    // The written header skips "gone", so the list has three entries but the sheet only two
    // columns.
    EXPECT_EQ(readBack().value(0), (QStringList{"备注", "年级"}));
    EXPECT_EQ(dlg->cbbFormatType->count(), 1) << "the same name of the same list is replaced";
    QStringList fields;
    // The id from the first save still answers after the dialog saved under the same name, so
    // replacing keeps the id. "gone" is stored again even though it was not exported.
    ASSERT_TRUE(ExportSelectionStore::Fields(id, fields, msg));
    EXPECT_EQ(fields, (QStringList{"memo", "gone", "name"}));

    // The save option is still ticked, so an empty name stops the export before anything is
    // written.
    dlg->edtFormat->clear();
    messages.clear();
    EXPECT_FALSE(dlg->Export());
    EXPECT_EQ(messages, QStringList{"请设置订单格式名称!"});
    // DeleteSelection works on the entry chosen in the combo box, so one is picked first.
    dlg->cbbFormatType->setCurrentIndex(0);
    ASSERT_TRUE(dlg->DeleteSelection());
    EXPECT_EQ(dlg->cbbFormatType->count(), 0);
}

TEST_F(ExportDialogTest, WorkbookHeldOpenIsNotOverwritten)
{
    ASSERT_TRUE(WriteBytes(path(saveAnswer), "old"));
    // This is the lock file name LibreOffice puts beside a document it has open: ".~lock.", the
    // file name, then "#". Its presence alone makes the export refuse, whatever it contains.
    ASSERT_TRUE(WriteBytes(path(QStringLiteral(".~lock.out.xlsx#")), "x"));
    EXPECT_FALSE(dlg->Export());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first(), QStringLiteral("请检查文件[%1]是否打开，操作被取消").arg(path(saveAnswer)));
    // The old bytes must still be there, which shows that the refusal comes before the target is
    // touched.
    QFile f(path(saveAnswer));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
}

TEST_F(ExportDialogTest, OpenAfterExportOpensTheFile)
{
    // This changes the dialog's own option. The descriptor still says false, so the dialog's value
    // is the one that decides.
    dlg->SetOpenAfterExport(true);
    dlg->OkClicked();
    // 1 is QDialog::Accepted, so OK both exported and closed the dialog.
    EXPECT_EQ(dlg->result(), 1);
    EXPECT_EQ(opened, QStringList{QFileInfo(path(saveAnswer)).absoluteFilePath()});
}

TEST_F(ExportDialogTest, Picture)
{
    dlg->show();
    // The picture is taken only after the window system has exposed the window; before that there
    // may be nothing painted to grab.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    const QImage img = Screenshot::save(dlg.get(), QStringLiteral("exchange_export_dialog"));
    EXPECT_TRUE(Screenshot::notBlank(img));
}
