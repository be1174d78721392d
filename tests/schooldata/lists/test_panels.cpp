// The category panels of the grade and class lists, the lists as pages,
// and the department batch add from its list.
#include "ListFixture.h"

#include "controls/GridComboBox.h"
#include "controls/grid/DataGrid.h"
#include "core/gridmodel/MemTreeModel.h"
#include "schooldata/lists/Classes.h"
#include "schooldata/lists/Departments.h"
#include "schooldata/lists/Grades.h"
#include "schooldata/lists/SchoolTreePanel.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeView>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Each test starts from one branch: department 501, grade 601 under it and class 801 under that.
// The ids are fixed and low, so a test can tell its own rows from these, as the class editor test
// does with id>=1000.
class SchoolPanels : public SchoolListFixture
{
protected:
    void SetUp() override
    {
        SchoolListFixture::SetUp();
        exec(S("insert into school_department(id,name,short_name,sequence) values(501,'初中部','初',1);"
               "insert into school_grade(id,name,short_name,dept_id,sequence,enrol_year) values"
               "(601,'七年级','初一',501,4,2024);"
               "insert into school_class(id,name,complete_name,grade_id,sequence) "
               "values(801,'1班','初七1班',601,1);"));
    }
    // Makes the node with this key current, and the panel's edit then acts on it. A failed ASSERT
    // leaves only this helper, so the calling test would go on with the old node.
    static void chooseNode(TSchoolTreePanel &p, int key)
    {
        const QModelIndex found = p.TreeModel->IndexOfKey(key);
        ASSERT_TRUE(found.isValid()) << key;
        p.DBTree->setCurrentIndex(found);
    }
};
} // namespace

TEST_F(SchoolPanels, ClassListAsAPageLoadsItsTreeWhenFirstShown)
{
    QWidget host;
    host.resize(1000, 600);
    auto *list = CreateForm<Tfrmselschoolclass>();
    list->EmbedIn(&host);
    // Embedding alone must not load the tree; the rows come when the host is shown.
    EXPECT_FALSE(list->CategoryPanel->HasRows());
    host.show();
    ASSERT_TRUE(list->CategoryPanel->HasRows());
    EXPECT_EQ(names(*list->MainData), QStringList{S("1班")});
    EXPECT_FALSE(list->btnok->isVisible());
    // Enter on a page picks nothing and closes nothing.
    QTest::keyClick(list->MainGrid, Qt::Key_Return);
    EXPECT_TRUE(list->isVisible());
}

TEST_F(SchoolPanels, NewDepartmentWithContinueThenCloseStillReloadsTheTree)
{
    std::unique_ptr<Tfrmselschoolgrade> list(CreateForm<Tfrmselschoolgrade>());
    list->show();
    // The answer is set before NewCategory is called, because that call runs the dialog modally
    // and returns only once it is closed.
    AnswerNextModal([](QWidget *w) {
        auto *dlg = dynamic_cast<Tfrmschooldeptinfo *>(w);
        ASSERT_TRUE(dlg);
        // With continue ticked the dialog stays open after a save, so one run stores both
        // departments. It is then left by cancel, and the reload must not depend on how it was
        // closed.
        dlg->chkContinue->setChecked(true);
        for (const char *name : {"小学部", "高中部"}) {
            dlg->edtname->setText(S(name));
            dlg->btnokClick();
        }
        dlg->btncancelClick();
    });
    list->NewCategory();
    EXPECT_EQ(names(*list->CategoryPanel->dscategory),
              QStringList({S("全部"), S("小学部"), S("高中部"), S("初中部")}));
    // After the reload the current node is the last department added, not the root or the node
    // chosen before.
    EXPECT_EQ(list->CategoryPanel->dscategory->FieldByName(S("name"))->AsString(), S("高中部"));
}

TEST_F(SchoolPanels, PanelEditorsShowAndKeepTheStoredValues)
{
    std::unique_ptr<Tfrmselschoolgrade> grades(CreateForm<Tfrmselschoolgrade>());
    grades->show();
    chooseNode(*grades->CategoryPanel, 501);
    AnswerNextModal([](QWidget *w) {
        auto *dlg = dynamic_cast<Tfrmschooldeptinfo *>(w);
        ASSERT_TRUE(dlg);
        EXPECT_EQ(dlg->edtshortname->text(), S("初"));
        EXPECT_EQ(dlg->edtsequence->value(), 1);
        // Only the name is changed. The short name and sequence must come back from the dialog as
        // they were loaded, or the save would wipe them.
        dlg->edtname->setText(S("初级中学"));
        dlg->btnokClick();
    });
    grades->EditCategory();
    EXPECT_EQ(column(S("select name,short_name,sequence from school_department")),
              QStringList{S("初级中学|初|1")});
    EXPECT_EQ(grades->CategoryPanel->dscategory->FieldByName(S("name"))->AsString(), S("初级中学"));

    // The class list is opened after the rename, so its grade editor has to show the department's
    // new name.
    std::unique_ptr<Tfrmselschoolclass> classes(CreateForm<Tfrmselschoolclass>());
    classes->show();
    // The reference is read again after EditCategory, so this relies on the reload filling the
    // same table.
    TQMemTable &tree = *classes->CategoryPanel->dscategory;
    // This tree holds departments and grades together, so a node's key is looked up through its
    // grade_id instead of using 601 directly.
    chooseNode(*classes->CategoryPanel, tree.Lookup(S("grade_id"), {601}, S("id")).toInt());
    AnswerNextModal([](QWidget *w) {
        auto *dlg = dynamic_cast<Tfrmschoolgradeinfo *>(w);
        ASSERT_TRUE(dlg);
        EXPECT_EQ(dlg->edtshortname->text(), S("初一"));
        EXPECT_EQ(dlg->cbbdept->text(), S("初级中学"));
        EXPECT_EQ(dlg->edtsequence->value(), 4);
        dlg->edtname->setText(S("初一"));
        dlg->btnokClick();
    });
    classes->EditCategory();
    EXPECT_EQ(column(S("select name,short_name,dept_id,sequence,enrol_year from school_grade")),
              QStringList{S("初一|初一|501|4|2024")});
    EXPECT_EQ(tree.FieldByName(S("name"))->AsString(), S("初一"));
}

TEST_F(SchoolPanels, PanelImportsWriteOnlyWhatTheyCarry)
{
    std::unique_ptr<Tfrmselschoolgrade> grades(CreateForm<Tfrmselschoolgrade>());
    grades->show();
    auto depts = MakeDepartmentExchange(true, S("asselschooldepartmentinfo"), nullptr);
    // The first row matches the stored department by name, and its empty short name must leave 初
    // in place. The second is new and gets sequence 0, since no sequence is given.
    fillImport(*depts, {{{"name", S("初中部")}, {"short_name", S("")}},
                        {{"name", S("小学部")}, {"short_name", S("小")}}});
    grades->ImportCategoryTable(*depts->DataTable);
    EXPECT_TRUE(messages.Boxes.contains(S("导入成功！")));
    EXPECT_EQ(names(*grades->CategoryPanel->dscategory), QStringList({S("全部"), S("小学部"), S("初中部")}));
    EXPECT_EQ(column(S("select name,short_name,sequence from school_department order by id")),
              QStringList({S("初中部|初|1"), S("小学部|小|0")}));

    // The class list's grade import carries no short name.
    std::unique_ptr<Tfrmselschoolclass> classes(CreateForm<Tfrmselschoolclass>());
    classes->show();
    TImportExport d(true);
    for (const char *f : {"name", "dept_name"})
        d.AddField(S(f), S(f), S("ftWideString"), 32, true, false, false, false, false, 0);
    d.AddField(S("sequence"), S("sequence"), S("ftInteger"), 32, true, false, false, false, false, 0);
    // The first row finds 七年级 and moves its sequence from 4 to 9, while short name and year, which
    // the table has no fields for, stay 初一 and 2024. The second names a department not stored yet,
    // which the import has to create along with the grade.
    fillImport(d, {{{"name", S("七年级")}, {"dept_name", S("初中部")}, {"sequence", 9}},
                   {{"name", S("高一")}, {"dept_name", S("高中部")}, {"sequence", 1}}});
    classes->ImportCategoryTable(*d.DataTable);
    EXPECT_EQ(column(S("select g.name,g.short_name,g.sequence,g.enrol_year,d.name from school_grade g "
                       "join school_department d on d.id=g.dept_id order by g.id")),
              QStringList({S("七年级|初一|9|2024|初中部"), S("高一||1|0|高中部")}));
    // One root row, three departments (初中部, 小学部, 高中部) and two grades.
    EXPECT_EQ(classes->CategoryPanel->dscategory->RecordCount(), 1 + 3 + 2);
}

TEST_F(SchoolPanels, BatchAddFromTheDepartmentList)
{
    std::unique_ptr<Tfrmselschooldept> list(CreateForm<Tfrmselschooldept>());
    AnswerNextModal([](QWidget *w) {
        auto *dlg = dynamic_cast<Tfrmbatchadddeptinfo *>(w);
        ASSERT_TRUE(dlg);
        EXPECT_EQ(dlg->lbltitlelist->text(), S("名称列表(一行一个学部/院系/专业名称，可从 Excel档复制)"));
        // Five lines that give two new rows: the blank line is skipped, 初中部 is already stored, the
        // second 小学部 repeats the first, and the apostrophe must reach the table unchanged.
        dlg->mmotitle->setPlainText(S("小学部\n\n初中部\n小学部\nO'Brien"));
        dlg->btnokClick();
    });
    list->Actions.Call(S("asbatchaddinfo"));
    EXPECT_TRUE(messages.Boxes.contains(S("批量添加成功！")));
    EXPECT_EQ(names(*list->MainData), QStringList({S("小学部"), S("O'Brien"), S("初中部")}));
    // The department that was already there keeps its short name and sequence; the batch add does
    // not rewrite it.
    EXPECT_EQ(column(S("select short_name,sequence from school_department where id=501")),
              QStringList{S("初|1")});
}

TEST_F(SchoolPanels, ClassEditorCopyAndContinueKeepTheChoosers)
{
    std::unique_ptr<Tfrmschoolclassinfo> dlg(CreateForm<Tfrmschoolclassinfo>());
    dlg->show();
    dlg->GradeId = 601;
    dlg->cbbgrade->SetCaption(S("七年级"));
    dlg->edtcompletename->setText(S("初七班"));
    dlg->edtname->setText(S("2班"));
    dlg->chkContinue->setChecked(true);
    dlg->btnokClick();
    EXPECT_EQ(dlg->GradeId, 601);
    // The chosen grade stays; the full name typed for 2班 does not.
    EXPECT_TRUE(dlg->edtcompletename->text().isEmpty());
    // The seeded class has sequence 1 and 2班 was saved with 2, so the dialog offers 3 for the next
    // one.
    EXPECT_EQ(dlg->edtsequence->value(), 3);
    dlg->edtname->setText(S("3班"));
    dlg->edtcompletename->setText(S("初七3班"));
    dlg->btnokClick();
    // The id limit leaves out the seeded class 801. Both new rows carry grade 601 although it was
    // set only once.
    EXPECT_EQ(
        column(S("select name,complete_name,grade_id,sequence from school_class where id>=1000 order by id")),
        QStringList({S("2班|初七班|601|2"), S("3班|初七3班|601|3")}));
}

TEST_F(SchoolPanels, ExchangeDescriptorsAndAnEmptyExport)
{
    std::unique_ptr<Tfrmselschooldept> depts(CreateForm<Tfrmselschooldept>());
    const auto in = depts->MakeExchange(false);
    const auto out = depts->MakeExchange(true);
    EXPECT_EQ(in->Title, S("学部/院系/专业"));
    EXPECT_EQ(in->FilePrefix, S("学部_院系_专业-")); // no "/" in a file name
    EXPECT_EQ(out->Title, S("学部院系专业"));
    EXPECT_EQ(in->FormatType, S("asselschooldept"));
    // The two descriptors differ by a single entry in the field list.
    EXPECT_EQ(in->FieldList->RecordCount(), out->FieldList->RecordCount() + 1); // "不指定" first

    // Children go before their parents. The list is refreshed afterwards, so that the export finds
    // no rows and stops at its message.
    exec(S("delete from school_class; delete from school_grade; delete from school_department;"));
    depts->Refresh();
    depts->Actions.Call(S("asexport"));
    EXPECT_EQ(messages.Boxes, QStringList{S("选择先导出数据")});
}
