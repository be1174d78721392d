/*
 * Exercises the upkeep of the ir_report_form and ir_report_fields tables, first through the rule
 * functions and then through the forms a user clicks. The rule tests fill an in-memory sheet, let
 * the import or delete functions add to a TRemoteApi, run Execute and read the tables back with
 * SQL. The view tests drive real widgets and judge them by the tables and by the messages
 * collected in boxes and texts, with answer as the reply to a question. Expected numbers rest on
 * seeded rows: form 1001 (code pick) starts with two fields, 5001 and 5002, and form 1002 (code
 * back) with one.
 */
#include "MetaFixture.h"

#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "reports/meta/ReportFieldRules.h"
#include "reports/meta/TfrmReportCategory.h"
#include "reports/meta/TfrmReportFields.h"
#include "reports/meta/TfrmReportFieldsInfo.h"
#include "schooldata/lists/SchoolTreePanel.h"
#include "support/Screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeView>

namespace
{

using ReportFieldRules = MetaFixture;

// Each case runs the built condition as real SQL and compares row counts, so quoting and escaping
// mistakes show up as a failed query or a wrong number. Form 0 leaves the form open, and a blank
// text adds no restriction.
TEST_F(ReportFieldRules, SearchTextsMatchLiterallyAndOnlyTheChosenForm)
{
    struct Case {
        int form, kind;
        const char *text;
        int rows;
    };
    // Read from the table rather than written as a number, so that added seed rows don't break the
    // unfiltered cases.
    const int all = count(QStringLiteral("ir_report_fields"));
    const Case cases[] = {
        {0, 2, "", all},
        {0, 2, "   ", all},
        {1001, 2, "", 2},
        {1001, 0, "qt", 1},
        {1001, 1, "qt", 0},
        {1001, 1, "数", 1},
        {0, 2, "o'brien", 1},
        {0, 1, "100%_", 1},
        {0, 1, "1000", 0},
        {0, 2, "%", 1},
        {0, 0, "_",
         count(QStringLiteral("ir_report_fields"), QStringLiteral("fieldname like '%\\_%' escape '\\'"))},
    };
    // The telling cases are a quote, which would end the SQL literal early, and a lone "%", which
    // as a wildcard would match all rows instead of the expected one.
    for (const Case &c : cases)
        EXPECT_EQ(count(QStringLiteral("ir_report_fields"),
                        ReportFieldsWhere(c.form, c.kind, QString::fromUtf8(c.text))),
                  c.rows)
            << c.form << " " << c.kind << " " << c.text;
}

TEST_F(ReportFieldRules, FieldTypesAreTheDataLayersOwn)
{
    const QStringList names = ReportFieldTypeNames();
    EXPECT_TRUE(names.contains(QStringLiteral("ftWideString")));
    EXPECT_TRUE(names.contains(QStringLiteral("ftInteger")));
    EXPECT_FALSE(names.contains(QStringLiteral("ftUnknown")));
    // Surrounding blanks and letter case are forgiven and the canonical spelling comes back.
    // Unknown and missing names both give an empty string, which the import relies on to refuse a
    // row.
    EXPECT_EQ(CanonicalFieldType(QStringLiteral(" ftinteger ")), QStringLiteral("ftInteger"));
    EXPECT_EQ(CanonicalFieldType(QStringLiteral("ftFoo")), QString());
    EXPECT_EQ(CanonicalFieldType(QString()), QString());
}

// A field sheet as the import dialog hands it over.
void addFieldRow(TQMemTable &t, const char *name, const char *code, const char *type, int index)
{
    // Values go in by position, so their order must match the AddField calls of the import test:
    // size 16, then table_index, isshow 1, translate 0 and sequence 3.
    t.AppendRecord({QString::fromUtf8(name), QStringLiteral("说明"), QString::fromUtf8(code),
                    QString::fromUtf8(type), 16, index, 1, 0, 3});
}

// Four rows cover the four outcomes: an update, an insert, a row with an unknown form code and a
// row with an unknown field type. The last two must be left out without stopping the first two.
TEST_F(ReportFieldRules, FieldImportUpdatesMatchesAndNamesTheRowsItLeavesOut)
{
    TQMemTable sheet;
    for (const char *f : {"fieldname", "displayname", "category", "fieldtype"})
        sheet.AddField(QString::fromLatin1(f), ftWideString, 32);
    for (const char *f : {"fieldsize", "table_index", "isshow", "translate", "sequence"})
        sheet.AddField(QString::fromLatin1(f), ftInteger);
    sheet.Open();
    addFieldRow(sheet, "qty", "pick", "ftFloat", 1);      // updates 5001
    addFieldRow(sheet, "price", "pick", "ftCurrency", 1); // new
    addFieldRow(sheet, "weight", "nosuchform", "ftFloat", 0);
    addFieldRow(sheet, "colour", "back", "ftColour", 0);
    // Translates the sheet's category code into the order_id of the field rows. "nosuchform" is
    // missing on purpose.
    const QHash<QString, int> forms{{QStringLiteral("pick"), 1001}, {QStringLiteral("back"), 1002}};
    TRemoteApi api;
    const TMetaImportBatch batch = AddReportFieldImport(api, sheet, forms);
    // Four rows went in, but the two refused ones add no group.
    EXPECT_EQ(batch.Groups, 2);
    // Asserted, since the next lines index into the list.
    ASSERT_EQ(batch.Skipped.size(), 2);
    // The messages follow the order of the sheet and name the value that caused the refusal.
    EXPECT_TRUE(batch.Skipped.at(0).contains(QStringLiteral("nosuchform")));
    EXPECT_TRUE(batch.Skipped.at(1).contains(QStringLiteral("ftColour")));
    QString msg;
    // The tables are read after Execute, whose positive result counts as success; msg explains a
    // failure.
    ASSERT_GT(api.Execute(msg, true, false), 0) << msg.toStdString();
    // Two seeded fields plus price make 3. A count of 4 would mean that qty was inserted again
    // instead of updating 5001.
    EXPECT_EQ(count(QStringLiteral("ir_report_fields"), QStringLiteral("order_id=1001")), 3);
    EXPECT_EQ(value(QStringLiteral("select fieldtype from ir_report_fields where id=5001")).toString(),
              QStringLiteral("ftFloat"));
    EXPECT_EQ(value(QStringLiteral("select fieldsize from ir_report_fields where id=5001")).toDouble(), 16.0);
    EXPECT_EQ(count(QStringLiteral("ir_report_fields"), QStringLiteral("fieldname in ('weight','colour')")),
              0);
}

TEST_F(ReportFieldRules, FormImportUpdatesByCodeAndDeleteTakesTheFieldsAlong)
{
    // Gives the form a parent first, so that the 0 expected after the import proves the column was
    // written and not merely left at its old value.
    exec(QStringLiteral("update ir_report_form set parent_id=5 where id=1002"));
    TQMemTable sheet;
    for (const char *f : {"name", "code", "master", "slave", "relation1", "relation2", "relation3"})
        sheet.AddField(QString::fromLatin1(f), ftWideString, 32);
    sheet.AddField(QStringLiteral("tablenum"), ftInteger);
    sheet.AddField(QStringLiteral("sequence"), ftInteger);
    sheet.Open();
    // Matches form 1002 by its code "back" although the name differs, so the row updates and
    // renames the form.
    sheet.AppendRecord({QStringLiteral("退货单"), QStringLiteral("back"), QStringLiteral("mm"), QString(),
                        QString(), QString(), QString(), 1, 4});
    // Without a code there is nothing to match on, so this row must end up in Skipped.
    sheet.AppendRecord({QStringLiteral("无码"), QString(), QStringLiteral("m"), QString(), QString(),
                        QString(), QString(), 1, 5});
    TRemoteApi api;
    const TMetaImportBatch batch = AddReportFormImport(api, sheet);
    EXPECT_EQ(batch.Groups, 1);
    EXPECT_EQ(batch.Skipped.size(), 1);
    QString msg;
    ASSERT_GT(api.Execute(msg, true, false), 0) << msg.toStdString();
    // Joins three columns into one text, so a single comparison covers the new name, the cleared
    // parent and the new master.
    EXPECT_EQ(
        value(QStringLiteral("select name||'/'||parent_id||'/'||master from ir_report_form where id=1002"))
            .toString(),
        QStringLiteral("退货单/0/mm"));

    // The argument is the number of fields that would go too; with 0 the question leaves that part
    // out.
    EXPECT_TRUE(FormDeleteQuestion(2).contains(QStringLiteral("2个报表字段")));
    EXPECT_EQ(FormDeleteQuestion(0), QStringLiteral("确认要删除选定分类?"));
    // Form 1001 has fields but is still free to delete: having fields doesn't count as use,
    // whereas form 1 is in use from the seeded data.
    EXPECT_FALSE(FormInUse(api, 1001));
    EXPECT_TRUE(FormInUse(api, 1));
    // The api object already served the import and the FormInUse calls, so it is reset before the
    // delete is added.
    api.ResetRequest();
    AddFormDelete(api, 1001);
    ASSERT_GT(api.Execute(msg, true, false), 0) << msg.toStdString();
    EXPECT_EQ(count(QStringLiteral("ir_report_form"), QStringLiteral("id=1001")), 0);
    EXPECT_EQ(count(QStringLiteral("ir_report_fields"), QStringLiteral("order_id=1001")), 0);
    // The field of form 1002 survives, which shows that the delete is limited to the chosen form's
    // order_id.
    EXPECT_EQ(count(QStringLiteral("ir_report_fields"), QStringLiteral("order_id=1002")), 1);
}

// Holds a real TfrmReportFields on top of the database fixture. The view is created after the base
// SetUp, because it loads its tree and list from the seeded tables, and a new one is made for each
// test.
class ReportFieldsView : public MetaFixture
{
protected:
    void SetUp() override
    {
        MetaFixture::SetUp();
        v.reset(CreateForm<TfrmReportFields>());
        v->resize(1200, 650);
    }
    void TearDown() override
    {
        // The view is destroyed before the base class takes down what the view works on.
        v.reset();
        MetaFixture::TearDown();
    }
    std::unique_ptr<TfrmReportFields> v;
};

// Follows the selection from the root to form 1001 and then to a text search, checking the size of
// the list at each stage.
TEST_F(ReportFieldsView, TheTreeFiltersTheListAndTheRootIsKept)
{
    ASSERT_TRUE(v->pnllft->HasRows());
    EXPECT_EQ(v->pnllft->dscategory->RecordCount(), 10); // root + 7 seeded + 2
    // The root reports form 0, the same value that leaves the form open in the search condition,
    // so the list shows the whole table.
    EXPECT_EQ(v->SelectedFormId(), 0);
    EXPECT_EQ(v->MainData->RecordCount(), count(QStringLiteral("ir_report_fields")));
    EXPECT_EQ(v->Search.cbbtype->currentText(), QStringLiteral("模糊查询"));
    v->show();
    const QImage img = Screenshot::save(v.get(), QStringLiteral("report_fields"));
    EXPECT_TRUE(Screenshot::notBlank(img));

    v->btndelcategoryClick();
    // Compares the whole list, so a confirmation question shown besides the refusal would fail
    // too.
    ASSERT_EQ(boxes, QStringList{QStringLiteral("此分类不能删除")});

    // Selecting the node is enough to reload the list; the query button isn't pressed until a text
    // is searched.
    v->pnllft->SelectKey(1001);
    EXPECT_EQ(v->SelectedFormId(), 1001);
    EXPECT_EQ(v->MainData->RecordCount(), 2);
    v->Search.cbbtype->setCurrentIndex(1);
    v->Search.edtText->setText(QStringLiteral("数量"));
    v->Search.btnquery->click();
    EXPECT_EQ(v->MainData->RecordCount(), 1);
}

// Goes through the outcomes of the delete button: refused for a seeded form, refused for a form in
// use, cancelled, and carried out.
TEST_F(ReportFieldsView, DeletingAFormAsksWithItsFieldCount)
{
    v->pnllft->SelectKey(7);
    v->btndelcategoryClick();
    EXPECT_EQ(boxes.value(0), QStringLiteral("此分类不能删除"));
    // A form a report category prints with stays.
    exec(QStringLiteral(
        "insert into ir_report_category(id,name,code,order_id,parent_id) values(1002,'退料','back',1002,0)"));
    // Messages pile up over the clicks, so the list is emptied before each step that compares it.
    boxes.clear();
    v->pnllft->SelectKey(1002);
    v->btndelcategoryClick();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("该分类已被报表类别使用，操作被取消")});
    EXPECT_EQ(count(QStringLiteral("ir_report_form"), QStringLiteral("id=1002")), 1);

    boxes.clear();
    v->pnllft->SelectKey(1001);
    // Set before the click, because the question is answered while btndelcategoryClick is still
    // running.
    answer = ID::CANCEL;
    v->btndelcategoryClick();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("确认要删除选定分类?")));
    EXPECT_TRUE(boxes.first().contains(QStringLiteral("2个报表字段")));
    EXPECT_EQ(count(QStringLiteral("ir_report_fields"), QStringLiteral("order_id=1001")), 2);

    answer = ID::OK;
    v->btndelcategoryClick();
    EXPECT_EQ(count(QStringLiteral("ir_report_form"), QStringLiteral("id=1001")), 0)
        << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(QStringLiteral("ir_report_fields"), QStringLiteral("order_id=1001")), 0);
    // One less than the 10 nodes at the start, so the tree was reloaded after the delete.
    EXPECT_EQ(v->pnllft->dscategory->RecordCount(), 9);
}

// Uses two dialogs: one creates a field and stays open for the next, the other copies field 5002,
// whose stored type is first made invalid.
TEST_F(ReportFieldsView, TheFieldEditorSavesNewCopiedAndRefusedFields)
{
    // New, kept open by "保存后继续新增".
    TfrmReportFieldsInfo dlg;
    dlg.EnsureCreated();
    dlg.ModelName = QStringLiteral("ir.report.fields");
    dlg.show();
    EXPECT_TRUE(dlg.chkisshow->isChecked());
    dlg.btnok->click();
    // One message lists both missing inputs instead of stopping at the first.
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.first().contains(QStringLiteral("请输入字段名称")));
    EXPECT_TRUE(texts.first().contains(QStringLiteral("请选择所属类别")));
    dlg.edtfieldname->setText(QStringLiteral("unit"));
    dlg.edtfieldtype->setCurrentText(QStringLiteral("ftInteger"));
    dlg.FormId = 1002;
    // Both boxes are set against their defaults, so the checks after saving can tell a reset form
    // from an untouched one.
    dlg.chkisshow->setChecked(false);
    dlg.chktranslate->setChecked(true);
    dlg.chkContinue->setChecked(true);
    dlg.btnok->click();
    // With chkContinue ticked the dialog saves, stays visible and returns to the defaults of a new
    // field, so Saved is the sign of success here rather than a closed dialog.
    EXPECT_TRUE(dlg.Saved);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.chkisshow->isChecked());
    EXPECT_FALSE(dlg.chktranslate->isChecked());
    EXPECT_EQ(dlg.edtfieldname->text(), QString());
    EXPECT_EQ(value(QStringLiteral("select fieldtype||'/'||isshow||'/'||translate from ir_report_fields "
                                   "where fieldname='unit' and order_id=1002"))
                  .toString(),
              QStringLiteral("ftInteger/0/1"));

    // Copy: a new row, the source unchanged; an unknown stored type must be chosen anew.
    exec(QStringLiteral("update ir_report_fields set fieldtype='ftColour' where id=5002"));
    // The type was changed by SQL behind the view, so its dataset must be reloaded and placed on
    // 5002 before the copy takes its values from there.
    v->Refresh();
    v->LocateId(5002);
    TfrmReportFieldsInfo copy;
    copy.EnsureCreated();
    copy.ModelName = QStringLiteral("ir.report.fields");
    copy.EditContext->SetEditMode(true);
    copy.EditContext->CurrentId = 5002;
    copy.EditContext->LoadValuesFromDataset(v->MainData.get(), false);
    copy.show();
    EXPECT_EQ(copy.FormId, 1001);
    // "ftColour" isn't among the offered types, so nothing is selected and saving is refused until
    // a type is chosen.
    EXPECT_EQ(copy.edtfieldtype->currentIndex(), -1);
    // Drops the messages of the first dialog, so that index 0 is the copy's own refusal.
    texts.clear();
    copy.btnok->click();
    EXPECT_TRUE(texts.value(0).contains(QStringLiteral("请选择字段类型")));
    copy.edtfieldtype->setCurrentText(QStringLiteral("ftMemo"));
    copy.btnok->click();
    // The source and its copy share the name, hence 2; an overwrite of 5002 would leave 1.
    EXPECT_EQ(count(QStringLiteral("ir_report_fields"), QStringLiteral("fieldname='memo'")), 2);
    EXPECT_EQ(value(QStringLiteral("select fieldtype from ir_report_fields where id=5002")).toString(),
              QStringLiteral("ftColour"));
}

// Three attempts on one open dialog: no code, a code that form 1001 already has, and a free one.
// texts isn't cleared in between, so the second refusal is at index 1.
TEST_F(ReportFieldsView, TheFormEditorNeedsAUniqueCode)
{
    TfrmReportCategory dlg;
    dlg.EnsureCreated();
    dlg.ModelName = QStringLiteral("ir.report.form");
    dlg.show();
    dlg.edtName->setText(QStringLiteral("盘点单"));
    dlg.btnok->click();
    EXPECT_TRUE(texts.value(0).contains(QStringLiteral("请输入标识码")));
    dlg.edtCode->setText(QStringLiteral("pick"));
    dlg.btnok->click();
    EXPECT_TRUE(texts.value(1).contains(QStringLiteral("唯一编码[pick]已存在")));
    dlg.edtCode->setText(QStringLiteral("count"));
    // Text that isn't a number doesn't block saving; the sequence is stored as 0, the first half
    // of the expected "0/0".
    dlg.edtSequence->setText(QStringLiteral("abc"));
    dlg.btnok->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(value(QStringLiteral("select sequence||'/'||parent_id from ir_report_form where code='count'"))
                  .toString(),
              QStringLiteral("0/0"));
}

} // namespace
