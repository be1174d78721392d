// The spreadsheet import dialog: loading from a start row, matching header
// texts, saved formats, the OK checks, conversion and the template.
#include "ExchangeTestSupport.h"
#include "controls/grid/DataGrid.h"
#include "core/data/QMemTable.h"
#include "core/xls/XLShelper.h"
#include "shell/exchange/ExchangeFormats.h"
#include "shell/exchange/ImportExport.h"
#include "shell/exchange/frmImportByXLS.h"
#include "support/ManySheetsWorkbook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabBar>

using namespace exchange_test;

namespace
{

// Fixes what these tests do not vary: length 32 and the four trailing settings. The texts are
// passed as UTF-8 literals, and the declaration order decides each field's place in the column
// combo boxes.
void Declare(TImportExport &d, const char *display, const char *field, const char *type,
             bool required = false, bool key = false)
{
    d.AddField(QString::fromUtf8(display), QString::fromUtf8(field), QString::fromUtf8(type), 32, required,
               key, false, false, false, 0);
}

// The teacher list: placeholder, required name, group, hours, weekly count, active.
std::unique_ptr<TImportExport> TeacherImport(const QString &formatType = QStringLiteral("asselteacher"))
{
    auto d = std::make_unique<TImportExport>(false);
    d->Title = QStringLiteral("教师");
    d->FormatType = formatType;
    // The placeholder has an empty field name and must be declared first. That makes combo index 0
    // mean "not matched", while index n is the n-th real field: 1 name, 2 group, 3 hours, 4 weekly
    // count, 5 active.
    Declare(*d, "不指定", "", "ftWideString");
    Declare(*d, "教师姓名", "name", "ftWideString", true);
    Declare(*d, "教研组", "group_name", "ftWideString");
    Declare(*d, "课时", "hours", "ftFloat");
    Declare(*d, "周课时", "weekly", "ftInteger");
    Declare(*d, "启用", "active", "ftBoolean");
    return d;
}

class ImportDialogTest : public ExchangeFixture
{
protected:
    void SetUp() override
    {
        ExchangeFixture::SetUp();
        desc = TeacherImport();
        dlg = std::make_unique<TfrmImportByXLS>();
        // The dialog keeps a bare pointer to the descriptor. A test that sets another one has to
        // put this one back before its own goes out of scope.
        dlg->SetDescriptor(desc.get());
        dlg->LoadFormatList();
    }
    void TearDown() override
    {
        // The dialog is destroyed while the descriptor it points to still exists.
        dlg.reset();
        desc.reset();
        ExchangeFixture::TearDown();
    }
    // Writes the rows and returns the full path, ready for LoadFile. Calls without a name share
    // t.xlsx, so a later one replaces the earlier file.
    QString xlsx(const TRows &rows, const QString &name = QStringLiteral("t.xlsx"))
    {
        EXPECT_TRUE(WriteXlsx(path(name), rows));
        return path(name);
    }
    // Gives the combo index for each sheet column from left to right. For example {0, 2, 1, 0}
    // means the second column feeds the group, the third the name, and the outer two are not used.
    QList<int> chosen() const
    {
        QList<int> out;
        for (int i = 0; i < dlg->LoadedColumnCount(); ++i)
            out << dlg->ColumnCombo(i)->currentIndex();
        return out;
    }
    // Call this only after a successful Convert, since DataTable is null until then. Rows count
    // from 0.
    QVariant value(int row, const char *field) const
    {
        return desc->DataTable->RowValue(row, desc->DataTable->FieldIndex(QString::fromUtf8(field)));
    }

    std::unique_ptr<TImportExport> desc;
    std::unique_ptr<TfrmImportByXLS> dlg;
};

} // namespace

TEST_F(ImportDialogTest, StartRowTwoOfTenGivesSevenRecords)
{
    TRows rows{{"学校教师名单"}, {"2024学年"}, {"教师姓名", "教研组", "课时"}};
    for (int i = 1; i <= 7; ++i)
        rows << QStringList{QStringLiteral("教师%1").arg(i), QStringLiteral("语文组"), QString::number(i)};
    // The number is how many rows stand above the header. With 2, the title and the year are
    // skipped, the third row is the header, and 10 - 3 = 7 records remain.
    dlg->edtLineNum->setText(QStringLiteral("2"));
    ASSERT_TRUE(dlg->LoadFile(xlsx(rows)));
    EXPECT_EQ(dlg->Rows()->RecordCount(), 7);
    // The first sheet column appears at grid column 1, not 0.
    EXPECT_EQ(dlg->Grid()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("教师姓名"));
    EXPECT_EQ(chosen(), (QList<int>{1, 2, 3}));
    ASSERT_TRUE(dlg->Convert());
    ASSERT_EQ(desc->DataTable->RecordCount(), 7);
    // Record 6 is the seventh teacher, and its hours were written as 7, so the last row is neither
    // lost nor shifted.
    EXPECT_EQ(value(6, "name").toString(), QStringLiteral("教师7"));
    EXPECT_DOUBLE_EQ(value(6, "hours").toDouble(), 7.0);
}

TEST_F(ImportDialogTest, HeaderMatchingUsesTheStarredItemButNeverThePlaceholder)
{
    // The first header has the very text of the placeholder and still counts as unmatched, as does
    // 备注, which is no declared field. 教师姓名 finds its item although required fields are listed with
    // a star before the name.
    ASSERT_TRUE(
        dlg->LoadFile(xlsx({{"不指定", "教研组", "教师姓名", "备注"}, {"x", "数学组", "王老师", "y"}})));
    EXPECT_EQ(chosen(), (QList<int>{0, 2, 1, 0}));

    // With matching switched off, reading the same file again leaves each column on the
    // placeholder.
    dlg->chkautomatch->setChecked(false);
    ASSERT_TRUE(dlg->Reload());
    EXPECT_EQ(chosen(), (QList<int>{0, 0, 0, 0}));
    // RestoreOrder ignores the header texts and pairs by position: column i gets item i + 1, here
    // 1 to 4.
    dlg->RestoreOrder();
    EXPECT_EQ(chosen(), (QList<int>{1, 2, 3, 4}));
}

TEST_F(ImportDialogTest, ConversionRulesPerType)
{
    // One input text with the value expected from it in a float, an integer and a boolean field.
    struct Case {
        const char *text;
        double hours;
        qint64 weekly;
        bool active;
    };
    // Parentheses mean negative and thousands commas are dropped, so "(1,234)" gives -1234 in both
    // number fields. "(1,234.5)" is no whole number, so the integer field gets 0 rather than a
    // rounded value. Text that is no number gives 0 without failing the import. Among these texts
    // only "1", after trimming, and "是" count as true; "YES" does not.
    const Case cases[] = {
        {"(1,234.5)", -1234.5, 0, false},
        {"(1,234)", -1234, -1234, false},
        {"1,234", 1234, 1234, false},
        {"abc", 0, 0, false},
        {" 1 ", 1, 1, true},
        {"是", 0, 0, true},
        {"YES", 0, 0, false},
        {"否", 0, 0, false},
        {"", 0, 0, false},
    };
    TRows rows{{"教师姓名", "课时", "周课时", "启用"}};
    for (const Case &c : cases) {
        const QString t = QString::fromUtf8(c.text);
        // The same text goes into all three typed columns. The name is filled in each row because
        // the field is required and because it keeps the row with the empty case from being blank.
        rows << QStringList{QStringLiteral("甲"), t, t, t};
    }
    // Texts stay texts: the csv reader keeps "(1,234.5)" as written.
    QByteArray csv;
    // Each cell is quoted, since "1,234" would otherwise split into two cells and shift the
    // columns after it. No case contains a quote, so none needs doubling.
    for (const QStringList &r : rows) {
        QStringList quoted;
        for (const QString &t : r)
            quoted << QLatin1Char('"') + t + QLatin1Char('"');
        csv += quoted.join(QLatin1Char(',')).toUtf8() + "\n";
    }
    ASSERT_TRUE(WriteBytes(path(QStringLiteral("t.csv")), csv));
    ASSERT_TRUE(dlg->LoadFile(path(QStringLiteral("t.csv"))));
    // Item 2, the group, has no column in this file, hence the jump from 1 to 3.
    EXPECT_EQ(chosen(), (QList<int>{1, 3, 4, 5}));
    ASSERT_TRUE(dlg->Convert());
    // One record for each case, in the same order, so index i can be used for both below.
    ASSERT_EQ(desc->DataTable->RecordCount(), int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case &c = cases[i];
        EXPECT_DOUBLE_EQ(value(i, "hours").toDouble(), c.hours) << c.text;
        EXPECT_EQ(value(i, "weekly").toLongLong(), c.weekly) << c.text;
        EXPECT_EQ(value(i, "active").toBool(), c.active) << c.text;
    }
    EXPECT_EQ(desc->DataTable->FindField(QStringLiteral("active"))->Tag, 2);
}

TEST_F(ImportDialogTest, FormatOfOtherWidthAsksAndReloadDoesNotApplyIt)
{
    ASSERT_TRUE(dlg->LoadFile(
        xlsx({{"a", "b", "c", "d", "e"}, {"1", "2", "3", "4", "5"}}, QStringLiteral("5.xlsx"))));
    // The headers a to e match no field, so the columns are paired by position as 1 to 5. That
    // also fills the required name, which OK insists on.
    dlg->RestoreOrder();
    dlg->chkFormat->setChecked(true);
    dlg->edtFormat->setText(QStringLiteral("五列"));
    // OK imports and, with the option ticked, stores the pairing under the given name.
    dlg->OkClicked();
    ASSERT_EQ(dlg->result(), 1) << messages.join(QLatin1Char('|')).toStdString();

    // A second dialog on the same descriptor finds the format, which shows that it was stored and
    // not just remembered by the first dialog.
    auto again = std::make_unique<TfrmImportByXLS>();
    again->SetDescriptor(desc.get());
    again->LoadFormatList();
    ASSERT_EQ(again->cbbFormatType->count(), 1);
    messages.clear();
    // Without a loaded file there are no columns to apply the format to, so it is refused with a
    // message.
    EXPECT_FALSE(again->ApplyFormat(0, true));
    EXPECT_EQ(messages, QStringList{"请先汇入档案,再选取订单格式!"});
    ASSERT_TRUE(again->LoadFile(
        xlsx({{"a", "b", "c", "d", "e", "f"}, {"1", "2", "3", "4", "5", "6"}}, QStringLiteral("6.xlsx"))));
    messages.clear();
    // The format has five columns and the file six, so the user is asked. Declining must leave the
    // columns as they were.
    answer = ID::CANCEL;
    EXPECT_FALSE(again->ApplyFormat(0, true));
    EXPECT_EQ(messages, QStringList{"你所选的格式和档案不符合，是否强制套用?"});
    EXPECT_EQ(again->ColumnCombo(0)->currentIndex(), 0);

    // Reload with the format chosen takes the other path: at a differing width it neither asks nor
    // applies, and the first column stays at 0.
    again->cbbFormatType->setCurrentIndex(0);
    messages.clear();
    ASSERT_TRUE(again->Reload());
    EXPECT_TRUE(messages.isEmpty()) << "reload applies silently";
    EXPECT_EQ(again->ColumnCombo(0)->currentIndex(), 0) << "not applied to another width";

    answer = ID::OK;
    // Accepting forces the format on. The fifth column gets its stored item 5, and the sixth, for
    // which the format has nothing, stays on the placeholder.
    EXPECT_TRUE(again->ApplyFormat(0, true));
    EXPECT_EQ(again->ColumnCombo(4)->currentIndex(), 5);
    EXPECT_EQ(again->ColumnCombo(5)->currentIndex(), 0);
}

TEST_F(ImportDialogTest, SavedFormatsAreKeyedByListAndName)
{
    int idA = 0, idB = 0, idA2 = 0;
    QString msg;
    ASSERT_TRUE(
        ImportFormatStore::Save(QStringLiteral("asselteacher"), QStringLiteral("通用's"), {1, 2}, idA, msg));
    ASSERT_TRUE(
        ImportFormatStore::Save(QStringLiteral("asselcourse"), QStringLiteral("通用's"), {2}, idB, msg));
    // The replacement has three columns instead of two, so the count read back below tells the new
    // content from the old.
    ASSERT_TRUE(ImportFormatStore::Save(QStringLiteral("asselteacher"), QStringLiteral("通用's"), {3, 0, 1},
                                        idA2, msg));
    // The same name under another list gets its own id, so the list is part of the key.
    EXPECT_NE(idA, idB);
    EXPECT_EQ(idA, idA2) << "same list and name: replaced";
    QList<TSavedFormat> teacher, course;
    ASSERT_TRUE(ImportFormatStore::List(QStringLiteral("asselteacher"), teacher, msg));
    ASSERT_TRUE(ImportFormatStore::List(QStringLiteral("asselcourse"), course, msg));
    ASSERT_EQ(teacher.size(), 1);
    EXPECT_EQ(teacher.first().columnCount, 3);
    ASSERT_EQ(course.size(), 1);
    QList<int> match;
    ASSERT_TRUE(ImportFormatStore::Matches(idB, match, msg));
    EXPECT_EQ(match, QList<int>{2}) << "the other list's format is untouched";
    ASSERT_TRUE(ImportFormatStore::Delete(idA, msg));
    // Asking for a deleted format succeeds with an empty result. The list still held {2} from the
    // call before, so it must be emptied and not just left alone.
    ASSERT_TRUE(ImportFormatStore::Matches(idA, match, msg));
    EXPECT_TRUE(match.isEmpty());
}

TEST_F(ImportDialogTest, OkRefusesMissingRequiredFieldsAndEmptySelections)
{
    // The sheet lacks the required name column. The refusal lists the missing field with its star.
    ASSERT_TRUE(dlg->LoadFile(xlsx({{"教研组", "课时"}, {"语文组", "3"}})));
    dlg->OkClicked();
    EXPECT_NE(dlg->result(), 1);
    EXPECT_EQ(messages, QStringList{"请配匹:\n*教师姓名\n"});

    messages.clear();
    // Switched off before loading so that the rows arrive unselected. The name column matches this
    // time, so the check for required fields passes and the one for selected rows is reached.
    dlg->chkautoallsel->setChecked(false);
    ASSERT_TRUE(dlg->LoadFile(xlsx({{"教师姓名"}, {"张"}}, QStringLiteral("b.xlsx"))));
    dlg->OkClicked();
    EXPECT_NE(dlg->result(), 1);
    EXPECT_EQ(messages, QStringList{"请选择要导入数据!"});
    EXPECT_EQ(desc->DataTable, nullptr) << "a failed import leaves no data table";
}

TEST_F(ImportDialogTest, UnreadableFilesLeaveTheDialogAsItWas)
{
    ASSERT_TRUE(dlg->LoadFile(xlsx({{"教师姓名"}, {"张"}})));
    ASSERT_TRUE(WriteBytes(path(QStringLiteral("x.xlsx")), "not a workbook"));
    // The failed read gives one message and an empty path gives its own. Neither may clear the row
    // loaded at the start.
    EXPECT_FALSE(dlg->LoadFile(path(QStringLiteral("x.xlsx"))));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_FALSE(dlg->LoadFile(QString()));
    EXPECT_EQ(messages.last(), QStringLiteral("请选择打开excel文件汇入档!"));
    EXPECT_EQ(dlg->Rows()->RecordCount(), 1) << "the loaded rows stay";
}

TEST_F(ImportDialogTest, WideSheetMatchesColumn240)
{
    TRows rows{{}, {}};
    // Column c has the header "Fc" and the value c, so a column that is off by one shows up in the
    // imported number.
    for (int c = 1; c <= 250; ++c) {
        rows[0] << QStringLiteral("F%1").arg(c);
        rows[1] << QString::number(c);
    }
    auto wide = std::make_unique<TImportExport>(false);
    Declare(*wide, "不指定", "", "ftWideString");
    Declare(*wide, "F240", "f240", "ftInteger", true);
    dlg->SetDescriptor(wide.get());
    ASSERT_TRUE(dlg->LoadFile(xlsx(rows)));
    EXPECT_EQ(dlg->LoadedColumnCount(), 250);
    // F240 is at index 239, counting from 0. It takes item 1, the only real field of this
    // descriptor.
    EXPECT_EQ(dlg->ColumnCombo(239)->currentIndex(), 1);
    dlg->OkClicked();
    ASSERT_EQ(dlg->result(), 1) << messages.join(QLatin1Char('|')).toStdString();
    // Field 0 of the data table is already f240, so the placeholder gets no column there. Its
    // value 240 proves the right sheet column was read.
    EXPECT_EQ(wide->DataTable->RowValue(0, 0).toLongLong(), 240);
    // `wide` dies at the end of this test, before TearDown destroys the dialog, so the dialog must
    // not be left pointing to it.
    dlg->SetDescriptor(desc.get());
}

TEST_F(ImportDialogTest, TemplateHasTheDisplayNamesWithoutStars)
{
    auto small = std::make_unique<TImportExport>(false);
    small->Title = QStringLiteral("教师");
    Declare(*small, "不指定", "", "ftWideString");
    Declare(*small, "教师姓名", "name", "ftWideString", true);
    Declare(*small, "教研组", "group_name", "ftWideString");
    dlg->SetDescriptor(small.get());
    ASSERT_TRUE(dlg->WriteTemplate(path(QStringLiteral("模板.xlsx"))));
    TXLShelper x;
    ASSERT_TRUE(x.LoadFromFile(path(QStringLiteral("模板.xlsx"))));
    x.SelectSheet(1);
    EXPECT_EQ(x.CurrentSheet()->Name, QStringLiteral("教师"));
    // Three fields are declared but two columns written: the placeholder is left out, and the
    // required name appears without its star.
    EXPECT_EQ(x.UsedColCount(), 2);
    EXPECT_EQ(x.GetCellText(1, 1), QStringLiteral("教师姓名"));
    EXPECT_EQ(x.GetCellText(1, 2), QStringLiteral("教研组"));
    EXPECT_TRUE(x.Workbook().Style(x.GetCell(1, 1)->style).bold);
    dlg->SetDescriptor(desc.get());
}

TEST_F(ImportDialogTest, LegacyXlsAndOdsLoadLikeXlsx)
{
    const QString xls = QStringLiteral(CS_TESTS_DIR "/core/xls/fixtures/plan_list.xls");
    ASSERT_TRUE(dlg->LoadFile(xls));
    // For the fixture workbook only lower bounds are checked; exact rows are checked on the file
    // built below.
    EXPECT_GT(dlg->Rows()->RecordCount(), 0);
    EXPECT_GT(dlg->LoadedColumnCount(), 1);

    // The second argument of OdsRow repeats the row, so the first sheet has a header and three
    // records. The second sheet has only the group header.
    ASSERT_TRUE(WriteOds(path(QStringLiteral("t.ods")),
                         "<table:table table:name=\"一\">" + OdsRow({"教师姓名", "课时"}) +
                             OdsRow({"甲", "2"}, 3) + "</table:table><table:table table:name=\"二\">" +
                             OdsRow({"教研组"}) + "</table:table>"));
    ASSERT_TRUE(dlg->LoadFile(path(QStringLiteral("t.ods"))));
    ASSERT_EQ(dlg->TabSet->count(), 2);
    EXPECT_EQ(dlg->Rows()->RecordCount(), 3);
    // Changing the tab loads that sheet at once and matches its headers anew: one column, paired
    // with item 2.
    dlg->TabSet->setCurrentIndex(1);
    EXPECT_EQ(dlg->LoadedColumnCount(), 1);
    EXPECT_EQ(dlg->ColumnCombo(0)->currentIndex(), 2);
}

TEST_F(ImportDialogTest, MasterAndDetailRowsByKey)
{
    auto md = std::make_unique<TImportExport>(false);
    // In this mode the rows are also grouped by the fields whose last argument is true, here class
    // and course.
    md->ImportMode = QStringLiteral("master_slave");
    Declare(*md, "不指定", "", "ftWideString");
    Declare(*md, "班级", "class_name", "ftWideString", true, true);
    Declare(*md, "课程", "course", "ftWideString", false, true);
    Declare(*md, "课时", "hours", "ftInteger");
    dlg->SetDescriptor(md.get());
    ASSERT_TRUE(dlg->LoadFile(xlsx({{"班级", "课程", "课时"},
                                    {"一班", "语文", "5"},
                                    {"一班", "语文", "1"},
                                    {"二班", "数学", "4"},
                                    {"", "", "2"}})));
    ASSERT_TRUE(dlg->Convert());
    // All four rows stay as details, but only two masters arise. The two 一班-语文 rows share one,
    // 二班-数学 has its own, and the row without class and course gets none.
    EXPECT_EQ(md->DataTable->RecordCount(), 4);
    ASSERT_EQ(md->MasterTable->RecordCount(), 2);
    const int key = md->MasterTable->FieldIndex(QStringLiteral("sys_keyword"));
    // The key is the key fields' values joined by "-". Masters appear in the order their keys
    // first occur.
    EXPECT_EQ(md->MasterTable->RowValue(0, key).toString(), QStringLiteral("一班-语文"));
    EXPECT_EQ(md->MasterTable->RowValue(1, key).toString(), QStringLiteral("二班-数学"));
    EXPECT_TRUE(md->DataTable->RowValue(3, md->DataTable->FieldIndex(QStringLiteral("sys_keyword")))
                    .toString()
                    .isEmpty());
    dlg->SetDescriptor(desc.get());
}

TEST_F(ImportDialogTest, VeryLongSheetsLoadTheirFirstRowsAndSaySo)
{
    QByteArray csv = "教师姓名\n";
    // Four records more than the dialog takes. The header line comes on top and is not counted, so
    // exactly 4 are left out.
    const int rows = TfrmImportByXLS::kMaxLoadedRows + 4;
    csv.reserve(rows * 8);
    for (int i = 0; i < rows; ++i)
        csv += "t" + QByteArray::number(i) + "\n";
    ASSERT_TRUE(WriteBytes(path(QStringLiteral("long.csv")), csv));
    // Reaching the limit is not a failure: the load succeeds, and a single message says how many
    // rows were dropped.
    ASSERT_TRUE(dlg->LoadFile(path(QStringLiteral("long.csv"))));
    EXPECT_EQ(dlg->Rows()->RecordCount(), TfrmImportByXLS::kMaxLoadedRows);
    EXPECT_EQ(dlg->LeftOutRows(), 4);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("其余4行"))) << messages.first().toStdString();
}

TEST_F(ImportDialogTest, ANulInANameIsNamedBySheetRowAndColumn)
{
    // xlsx stores a NUL as "_x0000_"; the reader gives it back as one.
    const auto inlineCell = [](const char *ref, const char *text) {
        return QByteArray("<c r=\"") + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
    };
    // The sheet is written by hand to hold the escape exactly as it stands in a file. The bad name
    // is in cell A3, with a good row before it.
    const QByteArray sheet = "<?xml version=\"1.0\"?><worksheet "
                             "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                             "<row r=\"1\">" +
                             inlineCell("A1", "教师姓名") + inlineCell("B1", "教研组") +
                             "</row><row r=\"2\">" + inlineCell("A2", "王老师") + inlineCell("B2", "语文组") +
                             "</row><row r=\"3\">" + inlineCell("A3", "李_x0000_老师") +
                             inlineCell("B3", "数学组") + "</row></sheetData></worksheet>";
    ASSERT_TRUE(WriteZip(
        path(QStringLiteral("nul.xlsx")),
        {{QStringLiteral("xl/workbook.xml"),
          "<?xml version=\"1.0\"?><workbook "
          "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
          "<sheet name=\"教师名单\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
         {QStringLiteral("xl/_rels/workbook.xml.rels"),
          "<?xml version=\"1.0\"?><Relationships "
          "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
          "Type=\"x\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
         {QStringLiteral("xl/worksheets/sheet1.xml"), sheet}}));
    ASSERT_TRUE(dlg->LoadFile(path(QStringLiteral("nul.xlsx"))))
        << messages.join(QLatin1Char('\n')).toStdString();
    // Loading accepts the NUL and shows both rows; it is Convert that refuses.
    ASSERT_EQ(dlg->Rows()->RecordCount(), 2);
    EXPECT_EQ(chosen(), (QList<int>{1, 2}));
    messages.clear();
    EXPECT_FALSE(dlg->Convert());
    ASSERT_EQ(messages.size(), 1);
    // The row is counted as in the sheet, header included: the second record is row 3. The column
    // is named by the text chosen in its combo box.
    EXPECT_EQ(messages.last(), QStringLiteral("工作表[教师名单]第3行第1列（%1）含有空字符(NUL)，数据未导入")
                                   .arg(dlg->ColumnCombo(0)->currentText()));
    EXPECT_TRUE(dlg->ColumnCombo(0)->currentText().contains(QStringLiteral("教师姓名")));
    // The good first row is not imported either, so a refusal never leaves part of the data
    // behind.
    EXPECT_EQ(desc->DataTable, nullptr) << "nothing is handed on";
}

// A workbook of thousands of sheets opened in the shown dialog, as the user
// does: every sheet is a visible tab in its order, the first is shown, another
// is shown when chosen, and a later file replaces every tab.
TEST_F(ImportDialogTest, ThousandsOfSheetsAreAllListedAndTheFirstIsShown)
{
    constexpr int kSheets = 2000;
    const QString file = path(QStringLiteral("many.xlsx"));
    // The callback gives the number of teachers for each sheet, counted from 1. The first has 3
    // and the others 1, so the record count tells which sheet is shown.
    ASSERT_TRUE(WriteManySheets(file, kSheets, [](int s) { return s == 1 ? 3 : 1; }));

    dlg->show();
    ASSERT_TRUE(dlg->LoadFile(file));
    ASSERT_EQ(dlg->TabSet->count(), kSheets);
    for (int t = 0; t < kSheets; ++t) {
        // ASSERT stops at the first bad tab instead of reporting up to 2000 of them.
        ASSERT_TRUE(dlg->TabSet->isTabVisible(t)) << t;
        ASSERT_EQ(dlg->TabSet->tabText(t), QStringLiteral("班级%1").arg(t + 1)) << t;
    }
    EXPECT_EQ(dlg->TabSet->currentIndex(), 0);
    // A visible flag alone would not show that the last tab was given room, so its rectangle is
    // checked too.
    EXPECT_FALSE(dlg->TabSet->tabRect(kSheets - 1).isEmpty());
    ASSERT_EQ(dlg->Rows()->RecordCount(), 3);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(dlg->Rows()->RowValue(r, 1).toString(), QStringLiteral("教师1-%1").arg(r + 1));
    EXPECT_EQ(dlg->ColumnCombo(0)->currentIndex(), 1);

    dlg->TabSet->setCurrentIndex(kSheets - 1);
    ASSERT_EQ(dlg->Rows()->RecordCount(), 1);
    // Sheet 2000 sits at tab index 1999, and its only teacher carries the sheet number.
    EXPECT_EQ(dlg->Rows()->RowValue(0, 1).toString(), QStringLiteral("教师%1-1").arg(kSheets));

    // Going from 2000 tabs to one while the last was current must bring the index back to 0 and
    // leave no old tab.
    ASSERT_TRUE(dlg->LoadFile(xlsx({{"教师姓名"}, {"张"}})));
    ASSERT_EQ(dlg->TabSet->count(), 1);
    EXPECT_EQ(dlg->TabSet->tabText(0), QStringLiteral("Sheet1"));
    EXPECT_TRUE(dlg->TabSet->isTabVisible(0));
    EXPECT_EQ(dlg->TabSet->currentIndex(), 0);
    EXPECT_EQ(dlg->Rows()->RecordCount(), 1);
}
