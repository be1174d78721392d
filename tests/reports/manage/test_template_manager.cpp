// The report manager and its category editor, driven as a user would, on a
// project with the built-in categories and templates.
#include "reports/service/ServiceFixture.h"

#include "controls/GridComboBox.h"
#include "core/data/QMemTable.h"
#include "core/db/LocalSQL.h"
#include "core/gridmodel/MemTreeModel.h"
#include "core/notice/Messages.h"
#include "reports/manage/TemplateCategoryStore.h"
#include "reports/manage/Tfrmprinttemplate.h"
#include "reports/manage/Tfrmprinttemplatecateg.h"
#include "reports/ui/Tfrmprinttempletinfo.h"
#include "shell/baseforms/BaseToolsBar.h"
#include "shell/registry/ViewRegistry.h"
#include "support/Screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace
{
// Code of the built-in category with id 1. The tests select that category when they need a list
// that already holds templates.
const QString kClass = QStringLiteral("classtimetable");

// Fixture that opens the manager, clicks its buttons and then reads the tables to see what was
// stored. Categories (ir_report_category) are reached with exec, value and count; templates and
// settings (reportsource, reportsetting) with reportExec, reportInt and report(). Keep each
// statement on its own side when adding a test.
class TemplateManager : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        // The first window handler stands for questions: it records the text and gives back
        // `answer`. The second only records a notice. Both keep just their first argument.
        SetMessageWindows({[this](const QString &t, const QString &, int) {
                               messages << t;
                               return answer;
                           },
                           [this](const QString &t, const QString &) { texts << t; }});
    }
    void TearDown() override
    {
        // The handlers hold `this`, so they are taken out before the fixture object is destroyed;
        // a later message would otherwise write into dead lists.
        SetMessageWindows({});
        ServiceFixture::TearDown();
    }
    std::unique_ptr<Tfrmprinttemplate> open()
    {
        // The caller owns the form. Tests that change tables behind the view either do so before
        // this call or reload the view afterwards.
        std::unique_ptr<Tfrmprinttemplate> v(CreateForm<Tfrmprinttemplate>());
        v->resize(980, 560);
        v->show();
        // Handles the pending show and layout events, so that the toolbar buttons have their final
        // size before press() computes a click position from it.
        QCoreApplication::processEvents();
        return v;
    }
    // Clicks a toolbar button by its action name. ASSERT_NE returns from this helper alone: if the
    // button is missing, the failure is recorded and the calling test goes on without a click.
    void press(Tfrmprinttemplate &v, const char *action)
    {
        QToolButton *b = v.ToolBar->Button(QString::fromLatin1(action));
        ASSERT_NE(b, nullptr) << action;
        // The click lands 6 pixels from the left edge at half height, not in the centre, where
        // QTest would click by default.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
    // Returns the stored template bytes. A missing row and an empty column both give an empty
    // array, so check the id first: two wrong ids would compare equal.
    QByteArray blobOf(int id)
    {
        TSqlRows r;
        report().QueryRows(QStringLiteral("select res from reportsource where id=:i"), r, nullptr,
                           {{QStringLiteral("i"), id}});
        return r.Rows.isEmpty() ? QByteArray() : r.Rows.first().value(0).toByteArray();
    }
    // A category of the given id and code at the top level (bounds after the
    // built-in ones), or below parent.
    void addCategory(int id, const QString &code, int left, int right, int parent = 0)
    {
        // Each %1 takes the id, so it serves as id, part of the name and sequence: (1001, "c1001",
        // 18, 19, 1000) stores 1001, '分类1001', 'c1001', 1, 1000, 18, 19, 0, 1001. The bounds of a
        // child must lie inside those of its parent, as 18..19 does in 17..20. The code is pasted
        // into the statement, so it may not contain a quote.
        exec(QStringLiteral(
                 "insert into ir_report_category(id,name,code,order_id,parent_id,parent_left,parent_right,"
                 "level,sequence) values(%1,'分类%1','%2',1,%3,%4,%5,0,%1)")
                 .arg(id)
                 .arg(code)
                 .arg(parent)
                 .arg(left)
                 .arg(right));
    }
    // Reads the stored code, which shows whether a save reached the table whatever the editor
    // displays.
    QString categoryCode(int id)
    {
        return value(QStringLiteral("select code from ir_report_category where id=%1").arg(id)).toString();
    }

    // Questions go to messages, notices to texts. Both grow through a whole test, so a test clears
    // messages before it compares the full list again.
    QStringList messages, texts;
    // Read anew at each question, so a test can change it between two clicks or even inside an
    // editor callback.
    int answer = ID::OK;
};

// Fills the category editor and presses OK.
int saveCategory(Tfrmprinttemplatecateg &e, const QString &name, const QString &code, bool more = false)
{
    e.edtName->setText(name);
    e.edtCode->setText(code);
    e.chkContinue->setChecked(more);
    // Calls the OK handler directly, so the editor needs no event loop of its own.
    e.btnokClick();
    // Accepted means saved and closed. A refused input and a save with `more` set both leave
    // another result; the Saved flag shows that the latter did write.
    return e.result();
}
} // namespace

// Compares the row counts of the view with direct counts on the tables, first for the root and
// then for one category.
TEST_F(TemplateManager, TheRootListsEveryTemplateAndACategoryItsOwn)
{
    const int all = reportInt(QStringLiteral("select count(*) from reportsource"));
    const int own =
        reportInt(QStringLiteral("select count(*) from reportsource where category='classtimetable'"));
    // Without these two conditions the test could prove nothing: if all templates were in one
    // category, a view that ignores the selection would pass too.
    ASSERT_GT(all, own);
    ASSERT_GT(own, 0);
    auto v = open();
    EXPECT_EQ(v->windowTitle(), S("报表管理器"));
    // The data set holds one row more than the table, for the root "全部".
    EXPECT_EQ(v->dscategory->RecordCount(), 1 + count(QStringLiteral("ir_report_category")));
    EXPECT_EQ(v->DBTree->currentIndex().data().toString(), S("全部"));
    EXPECT_EQ(v->TreeModel->rowCount(), 1); // every category under the root
    EXPECT_EQ(v->dsMain->RecordCount(), all);
    v->SelectCategory(1);
    EXPECT_EQ(v->CurrentCategoryCode(), kClass);
    EXPECT_EQ(v->dsMain->RecordCount(), own);
    for (const char *action :
         {"asloadtemplate", "ascopytemplet", "asedittemplet", "asdeletetemplate", "asdesigntemplate",
          "asimporttemplate", "asexporttemplate", "asclearprintername", "asrefresh", "asclose"})
        EXPECT_NE(v->ToolBar->Button(QString::fromLatin1(action)), nullptr) << action;
    // Goes back to the root, so the picture shows the full list.
    v->SelectCategory(0);
    const QImage shot = Screenshot::save(v.get(), QStringLiteral("template_manager"));
    EXPECT_TRUE(Screenshot::notBlank(shot));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

// The root is selected after opening, so the first click must end in a notice; with category 2
// selected, the same click must open the editor with that category filled in.
TEST_F(TemplateManager, NewTemplateNeedsACategoryAndGoesIntoIt)
{
    auto v = open();
    int runs = 0;
    // Takes the place of running the dialog: the view hands over the prepared editor, the callback
    // fills it and returns its result. `runs` tells whether the editor was reached at all.
    v->RunEditor = [&](Tfrmprinttempletinfo &e) {
        ++runs;
        EXPECT_EQ(e.windowTitle(), S("新增模板信息"));
        EXPECT_EQ(e.CategoryCode(), QStringLiteral("teachertimetable"));
        e.edtSytle->setText(S("新模板"));
        e.btnokClick();
        return e.result();
    };
    press(*v, "asloadtemplate");
    EXPECT_EQ(texts, QStringList{BulletLine(S("请模板分类"))});
    // The category is checked before the editor opens, not when it is saved.
    EXPECT_EQ(runs, 0);

    v->SelectCategory(2);
    const int before = v->dsMain->RecordCount();
    press(*v, "asloadtemplate");
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(v->dsMain->RecordCount(), before + 1);
    EXPECT_EQ(reportInt(QStringLiteral("select count(*) from reportsource where style=:s and category=:c"),
                        {{QStringLiteral("s"), S("新模板")},
                         {QStringLiteral("c"), QStringLiteral("teachertimetable")}}),
              1);
}

// Copies a template, then edits the copy. The stored bytes must survive the copy, and what was
// typed must arrive in the row unchanged.
TEST_F(TemplateManager, CopyAndEditKeepTheBlobAndWriteTheInputs)
{
    auto v = open();
    v->SelectCategory(1);
    ASSERT_TRUE(v->SelectTemplate(
        reportInt(QStringLiteral("select min(id) from reportsource where category='classtimetable'"))));
    // Kept now because the copy is looked up by its name later, and its bytes are then compared
    // with those of this source.
    const int id = v->CurrentTemplateId();
    v->RunEditor = [&](Tfrmprinttempletinfo &e) {
        EXPECT_EQ(e.windowTitle(), S("复制新增模板信息"));
        // A copy cannot be made the default here; the check further down that bdefault is 0 is the
        // stored side of the same rule.
        EXPECT_FALSE(e.chkDefault->isEnabled());
        e.edtSytle->setText(S("副本"));
        e.btnokClick();
        return e.result();
    };
    press(*v, "ascopytemplet");
    const int copy = reportInt(QStringLiteral("select id from reportsource where style=:s"),
                               {{QStringLiteral("s"), S("副本")}});
    // Guards the comparison below: for an id that does not exist, blobOf would return an empty
    // array.
    ASSERT_GT(copy, 0);
    EXPECT_EQ(blobOf(copy), blobOf(id));
    EXPECT_EQ(reportInt(QStringLiteral("select bdefault from reportsource where id=:i"),
                        {{QStringLiteral("i"), copy}}),
              0);

    ASSERT_TRUE(v->SelectTemplate(copy));
    v->RunEditor = [&](Tfrmprinttempletinfo &e) {
        EXPECT_EQ(e.windowTitle(), S("修改模板信息"));
        EXPECT_EQ(e.edtSytle->text(), S("副本"));
        e.SpinOffsetTop->setValue(0.5);
        // The quote would end a string literal if the remark were pasted into the statement. The
        // exact text has to come back from the row, and the table has to be there to read it from.
        e.edtRemark->setText(S("备注'); drop table reportsource; --"));
        e.btnokClick();
        return e.result();
    };
    press(*v, "asedittemplet");
    TSqlRows r;
    report().QueryRows(QStringLiteral("select remark,down_offset from reportsource where id=:i"), r, nullptr,
                       {{QStringLiteral("i"), copy}});
    ASSERT_EQ(r.Rows.size(), 1);
    EXPECT_EQ(r.Rows.first().value(0).toString(), S("备注'); drop table reportsource; --"));
    // The top offset of the editor is stored in down_offset.
    EXPECT_DOUBLE_EQ(r.Rows.first().value(1).toDouble(), 0.5);
    // The edited row is still the current one after the save.
    EXPECT_EQ(v->CurrentTemplateId(), copy);
}

// The same click is made twice, first answered with cancel and then with OK; the row may disappear
// only after the second.
TEST_F(TemplateManager, DeleteTemplateAsksFirst)
{
    auto v = open();
    v->SelectCategory(1);
    // The id is taken before the deletion, because the current row changes once the template is
    // gone.
    const int id = v->CurrentTemplateId();
    ASSERT_GT(id, 0);
    answer = ID::CANCEL;
    press(*v, "asdeletetemplate");
    EXPECT_EQ(messages, QStringList{S("是否删除该记录?")});
    EXPECT_EQ(reportInt(QStringLiteral("select count(*) from reportsource where id=:i"),
                        {{QStringLiteral("i"), id}}),
              1);
    answer = ID::OK;
    press(*v, "asdeletetemplate");
    EXPECT_EQ(reportInt(QStringLiteral("select count(*) from reportsource where id=:i"),
                        {{QStringLiteral("i"), id}}),
              0);
}

// Sets up one case for each outcome: 999 is refused although it is empty, 1000 with its child 1001
// can go, and 1002 is held back by a template that sits in its child 1003.
TEST_F(TemplateManager, CategoryDeleteRefusalsAndConfirmation)
{
    addCategory(999, QStringLiteral("c999"), 15, 16);
    addCategory(1000, QStringLiteral("c1000"), 17, 20);
    addCategory(1001, QStringLiteral("c1001"), 18, 19, 1000);
    addCategory(1002, QStringLiteral("c1002"), 21, 24);
    addCategory(1003, QStringLiteral("c1003"), 22, 23, 1002);
    addTemplate(QStringLiteral("c1003"), S("子分类模板"), 0);
    auto v = open();

    v->SelectCategory(0);
    v->btndelcategoryClick();
    // The root is turned down with a notice, while the refusals below come through the question
    // window and so land in messages.
    EXPECT_EQ(texts, QStringList{BulletLine(S("该目录不能删除"))});

    struct Case {
        int id;
        const char *refusal;
    };
    // 999 and the built-in 1 get the same refusal, whereas 1000 is deletable further down. For
    // 1002 the count of 1 comes from the sub-category 1003, as 1002 has no template itself.
    const Case cases[] = {
        {999, "此分类不能删除"}, {1, "此分类不能删除"}, {1002, "该分类下还有1个模板，请先删除"}};
    for (const Case &c : cases) {
        messages.clear();
        v->SelectCategory(c.id);
        v->btndelcategoryClick();
        EXPECT_EQ(messages, QStringList{S(c.refusal)}) << c.id;
        EXPECT_EQ(count(QStringLiteral("ir_report_category"), QStringLiteral("id=%1").arg(c.id)), 1);
    }

    // A setting that belongs to the child, to show that deleting the parent also clears the
    // settings of its sub-categories.
    reportExec(QStringLiteral("insert into reportsetting(category,bseltemplate) values('c1001',1)"));
    messages.clear();
    answer = ID::CANCEL;
    v->SelectCategory(1000);
    v->btndelcategoryClick();
    EXPECT_EQ(messages, QStringList{S("确认要删除选定分类及子分类?")});
    EXPECT_EQ(count(QStringLiteral("ir_report_category"), QStringLiteral("id in (1000,1001)")), 2);
    answer = ID::OK;
    // The cancelled attempt left category 1000 selected, so it is not selected again.
    v->btndelcategoryClick();
    EXPECT_EQ(count(QStringLiteral("ir_report_category"), QStringLiteral("id in (1000,1001)")), 0);
    // The neighbouring branch with bounds 21..24 must be untouched by the deletion of 17..20.
    EXPECT_EQ(count(QStringLiteral("ir_report_category"), QStringLiteral("id in (1002,1003)")), 2);
    EXPECT_EQ(reportInt(QStringLiteral("select count(*) from reportsetting where category='c1001'")), 0);
    // The tree must have dropped the key too, not just the table.
    EXPECT_FALSE(v->TreeModel->IndexOfKey(1000).isValid());
}

// A count that fails must not be taken for a count of zero, which would allow the deletion.
TEST_F(TemplateManager, ACategoryWhoseTemplatesCannotBeCountedStays)
{
    addCategory(1000, QStringLiteral("c1000"), 15, 16);
    auto v = open();
    v->SelectCategory(1000);
    // The table is renamed only after the view has opened and selected the category, so that
    // loading works and the count at deletion is the step that fails.
    reportExec(QStringLiteral("alter table reportsource rename to reportsource_gone"));
    messages.clear();
    v->btndelcategoryClick();
    ASSERT_EQ(messages.size(), 1);
    // Only the beginning is compared; the text after the line break is left open.
    EXPECT_TRUE(messages.first().startsWith(S("报表模板读取失败，操作被取消\n")))
        << messages.first().toStdString();
    EXPECT_EQ(count(QStringLiteral("ir_report_category"), QStringLiteral("id=1000")), 1);
}

// Deleting a category touches both the settings and the project. Each round makes one of the two
// refuse and expects the rows of both to be there afterwards.
TEST_F(TemplateManager, ACategoryDeleteThatFailsAnywhereDeletesNothing)
{
    const struct {
        const char *name;
        bool projectRefuses;
    } cases[] = {{"settings cannot be deleted", false}, {"the project refuses", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The same ids are inserted in each round, which works only because the end of the loop
        // removes them.
        addCategory(1000, QStringLiteral("c1000"), 15, 18);
        addCategory(1001, QStringLiteral("c1001"), 16, 17, 1000);
        reportExec(QStringLiteral("insert into reportsetting(category,bseltemplate) values('c1001',1)"));
        if (c.projectRefuses)
            exec(QStringLiteral("create trigger refuse before delete on ir_report_category begin"
                                " select raise(abort, 'refused'); end;"));
        else
            reportExec(QStringLiteral("create trigger refuse before delete on reportsetting begin"
                                      " select raise(abort, 'refused'); end;"));
        QString msg;
        {
            auto v = open();
            // Calls the store function directly with the category rows of an open view, so the
            // result and the error text can be checked without a click.
            EXPECT_FALSE(DeleteCategory(*v->dscategory, 1000, msg));
            EXPECT_FALSE(msg.isEmpty());
        }
        EXPECT_EQ(count(QStringLiteral("ir_report_category"), QStringLiteral("id in (1000,1001)")), 2);
        // In the second round nothing stops the settings themselves from being deleted, so this
        // row shows that their deletion is undone or never made final.
        EXPECT_EQ(reportInt(QStringLiteral("select count(*) from reportsetting where category='c1001'")), 1);
        // Undo this case's set-up for the next.
        if (c.projectRefuses)
            exec(QStringLiteral("drop trigger refuse;"));
        else
            reportExec(QStringLiteral("drop trigger refuse"));
        // Comes after the trigger is dropped; with the trigger in place this delete would be
        // refused as well.
        exec(QStringLiteral("delete from ir_report_category where id in (1000,1001);"));
        reportExec(QStringLiteral("delete from reportsetting where category='c1001'"));
    }
}

// One run of the editor makes four attempts: a duplicate code, empty inputs, a save that continues
// and a save that closes. A second run adds a sub-category.
TEST_F(TemplateManager, NewCategoryChecksItsCodeAndCanContinue)
{
    auto v = open();
    v->SelectCategory(0);
    int runs = 0;
    v->RunCategoryEditor = [&](Tfrmprinttemplatecateg &e) {
        ++runs;
        EXPECT_TRUE(e.chkseltemplate->isChecked());
        EXPECT_NE(saveCategory(e, S("重复"), kClass), QDialog::Accepted);
        EXPECT_EQ(texts.last(), BulletLine(S("唯一编码[classtimetable]已存在")));
        EXPECT_NE(saveCategory(e, QString(), QString()), QDialog::Accepted);
        // Both missing inputs are reported in one notice, a bullet line for each, so the user need
        // not press OK twice to learn of them.
        EXPECT_EQ(texts.last(), BulletLine(S("请输入类别名称")) + BulletLine(S("请输入唯一编码")));
        // The printer is free text and may contain a quote; it must be stored as typed.
        e.cbbprint->setCurrentText(S("打印机'); drop table reportsetting; --"));
        e.chkseltemplate->setChecked(false);
        // Saved, and the editor stays open and empty for the next one.
        EXPECT_NE(saveCategory(e, S("考试通知"), QStringLiteral("examnotice"), true), QDialog::Accepted);
        EXPECT_TRUE(e.Saved);
        EXPECT_TRUE(e.edtName->text().isEmpty());
        // It was unticked for the first category, so being ticked again shows that the editor
        // returned to its defaults and did not carry the choice over.
        EXPECT_TRUE(e.chkseltemplate->isChecked());
        return saveCategory(e, S("考试汇总"), QStringLiteral("examcount"));
    };
    v->btnnewcategoryClick();
    // The continued save did not make the view open a second editor.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(
        count(QStringLiteral("ir_report_category"), QStringLiteral("code in ('examnotice','examcount')")), 2);
    // The view moves to the last category saved, and the next step relies on it: the sub-category
    // is created below examcount.
    EXPECT_EQ(v->CurrentCategoryCode(), QStringLiteral("examcount"));
    TSqlRows r;
    report().QueryRows(
        QStringLiteral("select printername,bseltemplate from reportsetting where category='examnotice'"), r);
    ASSERT_EQ(r.Rows.size(), 1);
    EXPECT_EQ(r.Rows.first().value(0).toString(), S("打印机'); drop table reportsetting; --"));
    EXPECT_EQ(r.Rows.first().value(1).toInt(), 0);

    // A sub-category below the new one, deleted with it later.
    v->RunCategoryEditor = [&](Tfrmprinttemplatecateg &e) {
        EXPECT_GT(e.CategoryId, 0);
        EXPECT_EQ(e.Level, 1);
        return saveCategory(e, S("子类"), QStringLiteral("examsub"));
    };
    v->btnnewcategoryClick();
    const int sub = value(QStringLiteral("select id from ir_report_category where code='examsub'")).toInt();
    const int parent =
        value(QStringLiteral("select id from ir_report_category where code='examcount'")).toInt();
    EXPECT_EQ(value(QStringLiteral("select parent_id from ir_report_category where id=%1").arg(sub)).toInt(),
              parent);
    v->SelectCategory(parent);
    // Ids below 1000 are refused on deletion, as 999 shows in the test of refusals, so a new
    // category must get at least 1000 to be deletable.
    ASSERT_GE(parent, 1000);
    v->btndelcategoryClick();
    EXPECT_EQ(count(QStringLiteral("ir_report_category"), QStringLiteral("code in ('examcount','examsub')")),
              0);
    // The sibling from the same editor run stays.
    EXPECT_EQ(count(QStringLiteral("ir_report_category"), QStringLiteral("code='examnotice'")), 1);
}

// Changing a code has to carry along the templates and the setting that refer to it, so the user
// is asked first.
TEST_F(TemplateManager, ACodeChangeAsksThenMovesTemplatesAndSetting)
{
    addCategory(1000, QStringLiteral("old"), 15, 16);
    const int t = addTemplate(QStringLiteral("old"), S("旧模板"), 1);
    reportExec(QStringLiteral("insert into reportsetting(category,bseltemplate,is_direct,printername)"
                              " values('old',0,1,'打印机甲')"));
    auto v = open();
    v->SelectCategory(1000);
    v->RunCategoryEditor = [&](Tfrmprinttemplatecateg &e) {
        EXPECT_EQ(e.edtCode->text(), QStringLiteral("old"));
        EXPECT_TRUE(e.chkisdirect->isChecked());
        EXPECT_FALSE(e.chkseltemplate->isChecked());
        EXPECT_EQ(e.cbbprint->currentText(), S("打印机甲"));
        // addCategory stores order_id 1; the editor shows a name for it.
        EXPECT_EQ(e.cbbOrder->text(), S("班级课程表"));
        e.show();
        const QImage shot = Screenshot::save(&e, QStringLiteral("template_category_editor"));
        EXPECT_TRUE(Screenshot::notBlank(shot));
        // Cancelling the question keeps the editor open and the old code stored, so the second
        // attempt can follow in the same run.
        answer = ID::CANCEL;
        EXPECT_NE(saveCategory(e, S("分类1000"), QStringLiteral("new")), QDialog::Accepted);
        EXPECT_EQ(messages.last(), Tfrmprinttemplatecateg::CodeChangeText());
        EXPECT_EQ(categoryCode(1000), QStringLiteral("old"));
        answer = ID::OK;
        return saveCategory(e, S("分类1000"), QStringLiteral("new"));
    };
    v->btneditcategoryClick();
    EXPECT_EQ(categoryCode(1000), QStringLiteral("new"));
    EXPECT_EQ(reportInt(QStringLiteral("select count(*) from reportsource where category='new' and id=:i"),
                        {{QStringLiteral("i"), t}}),
              1);
    EXPECT_EQ(reportInt(QStringLiteral("select count(*) from reportsetting where category='old'")), 0);
    // The row moved with its values: is_direct is still 1 as inserted, not a default of a newly
    // made setting.
    EXPECT_EQ(reportInt(QStringLiteral("select is_direct from reportsetting where category='new'")), 1);
    EXPECT_EQ(v->CurrentCategoryCode(), QStringLiteral("new"));
    // The list has followed the new code and shows the one template that moved.
    EXPECT_EQ(v->dsMain->RecordCount(), 1);
}

// Calls SaveCategory without a view. The templates have to be back under the old code when the
// category itself cannot be written.
TEST_F(TemplateManager, ACodeChangeThatFailsInTheProjectLeavesTheTemplatesWhereTheyWere)
{
    addCategory(1000, QStringLiteral("old"), 15, 16);
    addTemplate(QStringLiteral("old"), S("旧模板"), 1);
    TCategoryRecord record;
    // The id of the existing category; together with the old code passed below it makes this a
    // code change and not a new category.
    record.Id = 1000;
    record.Name = S("分类");
    record.Code = QStringLiteral("new");
    // The project refuses the write: the store must roll back its move.
    exec(QStringLiteral("create trigger refuse before update on ir_report_category begin"
                        " select raise(abort, 'refused'); end;"));
    int id = 0;
    QString msg;
    EXPECT_FALSE(SaveCategory(record, QStringLiteral("old"), id, msg));
    EXPECT_FALSE(msg.isEmpty());
    EXPECT_EQ(reportInt(QStringLiteral("select count(*) from reportsource where category='old'")), 1);
    EXPECT_EQ(reportInt(QStringLiteral("select count(*) from reportsource where category='new'")), 0);
    // No setting may stay behind under the code that was never taken into use.
    EXPECT_EQ(reportInt(QStringLiteral("select count(*) from reportsetting where category='new'")), 0);
}

// Exports a template, tries three unusable files on another template, then imports the exported
// file into it.
TEST_F(TemplateManager, ExportWritesTheStoredBytesAndReplaceTakesOnlyTemplates)
{
    QTemporaryDir dir;
    auto v = open();
    v->SelectCategory(1);
    const int source = v->CurrentTemplateId();
    ASSERT_GT(source, 0);
    QString suggested;
    // Stands in for the file dialog. The returned path has no extension; the file is then looked
    // for as 导出.rdb, so the view has to add it.
    v->AskSaveFile = [&](const QString &s) {
        suggested = s;
        return dir.filePath(QStringLiteral("导出"));
    };
    press(*v, "asexporttemplate");
    QFile file(dir.filePath(QStringLiteral("导出.rdb")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    EXPECT_EQ(bytes, blobOf(source));
    EXPECT_TRUE(bytes.startsWith(QByteArray::fromHex("28B52FFD")));
    EXPECT_FALSE(suggested.isEmpty());

    // Recognisable content, so that an unwanted replacement by a bad file would show.
    const QByteArray plain("plain");
    const int target = addTemplate(kClass, S("空白"), 0, {}, &plain);
    // The row was added behind the view, which must reload before it can be selected.
    v->LoadTemplates();
    ASSERT_TRUE(v->SelectTemplate(target));
    struct Bad {
        const char *name;
        QByteArray content;
    };
    // The third file begins with the same four bytes as a real export, so looking at the beginning
    // alone is not enough to refuse it.
    const Bad bad[] = {{"外来.rdb", QByteArray("<?xml version=\"1.0\"?><TfrxReport/>")},
                       {"空.rdb", QByteArray()},
                       {"乱码.rdb", QByteArray::fromHex("28B52FFD00112233445566778899")}};
    for (const Bad &b : bad) {
        QFile f(dir.filePath(S(b.name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b.content);
        // Closed before the click, so that the content is on disk when the import reads it.
        f.close();
        messages.clear();
        // Refers to `f`, which ends with this round; the callback is replaced before each further
        // click.
        v->AskOpenFile = [&] { return f.fileName(); };
        press(*v, "asimporttemplate");
        // The question comes first and is answered with OK; the file is judged after that.
        EXPECT_EQ(messages, (QStringList{S("确定要导入吗?"), S("不是可用的报表模板文件")})) << b.name;
        EXPECT_EQ(blobOf(target), QByteArray("plain"));
    }
    messages.clear();
    v->AskOpenFile = [&] { return dir.filePath(QStringLiteral("导出.rdb")); };
    press(*v, "asimporttemplate");
    EXPECT_EQ(messages, (QStringList{S("确定要导入吗?"), S("导入成功")}));
    EXPECT_EQ(blobOf(target), bytes);
    // and it prints
    TReportTemplate report;
    QString error;
    // Equal bytes are followed by a real unpacking, which proves that the template can be read.
    EXPECT_TRUE(UnpackReportTemplate(blobOf(target), report, error)) << error.toStdString();
}

TEST_F(TemplateManager, DesignOpensTheDesignerOnTheChosenTemplate)
{
    auto v = open();
    v->SelectCategory(1);
    const int id = v->CurrentTemplateId();
    press(*v, "asdesigntemplate");
    // Stops here if no designer was opened, since first() needs an entry; the recorded messages
    // then tell why.
    ASSERT_EQ(ui->Designs.size(), 1) << ui->Messages.join('|').toStdString();
    EXPECT_EQ(ui->Designs.first().first, id);
    EXPECT_EQ(service->DesignCondition(), QStringLiteral("id=%1").arg(id));
}

// The two buttons clear different tables and ask separately. With cancel only the questions
// appear; with OK each is followed by its own success message.
TEST_F(TemplateManager, PrinterNamesAreClearedForTemplatesAndCategories)
{
    // Gives every template a printer, so the count of 0 at the end cannot be true from the start.
    reportExec(QStringLiteral("update reportsource set printername='打印机甲'"));
    reportExec(QStringLiteral(
        "insert into reportsetting(category,printername) values('classtimetable','打印机乙')"));
    auto v = open();
    answer = ID::CANCEL;
    press(*v, "asclearprintername");
    v->btnclearprinternameClick();
    EXPECT_EQ(messages, (QStringList{S("是否置空所有模板打印机名称?"), S("是否置空所有分类打印机名称?")}));
    EXPECT_GT(reportInt(QStringLiteral("select count(*) from reportsource where printername<>''")), 0);
    answer = ID::OK;
    messages.clear();
    press(*v, "asclearprintername");
    v->btnclearprinternameClick();
    EXPECT_EQ(messages, (QStringList{S("是否置空所有模板打印机名称?"), S("模板打印机名称清空成功"),
                                     S("是否置空所有分类打印机名称?"), S("分类打印机名称清空成功")}));
    EXPECT_EQ(reportInt(QStringLiteral("select count(*) from reportsource where printername<>''")), 0);
    EXPECT_EQ(reportInt(QStringLiteral("select count(*) from reportsetting where printername<>''")), 0);
}

// Goes the way of the menu: from the view id to the registered data, and from its class name to
// the form.
TEST_F(TemplateManager, OpensByItsViewId)
{
    RegisterViews();
    RegisterReportManageViews();
    const TUIData *data = FindViewData(100078);
    ASSERT_NE(data, nullptr);
    std::unique_ptr<QWidget> form(CreateViewForm(data->FormClass, 100078));
    // Gives null for a form of another class, so this checks the type that was really created.
    auto *manager = qobject_cast<Tfrmprinttemplate *>(form.get());
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(ExceptLocalMenuIds().contains(100078));
}
