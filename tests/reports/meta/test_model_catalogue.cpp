/*
 * Tests the model catalogue from its rules up to its windows. The first tests call the functions
 * that check custom views and build search conditions; the later ones drive the loader, the model
 * list, the field view and the two editors on a real project. The rule that a custom view must be
 * one query is checked in three places: the function, the loader and the editor. Results are
 * mostly compared with direct queries on the tables, so they do not depend on the number of
 * built-in models.
 */
#include "MetaFixture.h"

#include "controls/GridComboBox.h"
#include "controls/grid/DataGrid.h"
#include "core/client/DBClient.h"
#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTreeModel.h"
#include "core/model/CustomSqlCheck.h"
#include "core/model/ModelTables.h"
#include "reports/meta/ModelCatalogueRules.h"
#include "reports/meta/TfrmIrModel.h"
#include "reports/meta/TfrmModelFields.h"
#include "reports/meta/TfrmModelFieldsInfo.h"
#include "reports/meta/TfrmModelInfo.h"
#include "support/Screenshot.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

namespace
{

using ModelCatalogueRules = MetaFixture;

TEST(CustomSqlCheck, OnlyOneQueryPasses)
{
    struct Case {
        const char *sql;
        bool ok;
    };
    // One closing semicolon is allowed, and so is a semicolon inside a string or a leading
    // comment. A second one, as in "select 1;;", is refused, as are a string or comment left open
    // and an empty text.
    const Case cases[] = {
        {"select * from school_class", true},
        {"  -- note\n select a from t where b = ';' ;  ", true},
        {"with x as (select 1) select * from x", true},
        {"select 'it''s' from t", true},
        {"select 1; delete from school_class", false},
        {"select 1;;", false},
        {"delete from school_class", false},
        {"update t set a=1", false},
        {"select 'open", false},
        {"/* open select 1", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsSingleQueryText(QString::fromUtf8(c.sql)), c.ok) << c.sql;
    // The number in the message is the position in the list: the second text is refused, hence 2.
    // The empty third one passes, since a custom view may be left out.
    EXPECT_EQ(CustomSqlRefusals({QStringLiteral("select 1"), QStringLiteral("drop table x"), QString()}),
              QStringLiteral("● 自定义视图2必须是一条查询语句\r\n"));
}

// Kind 0 matches the whole name, 1 the whole model and 2 a part of either.
TEST_F(ModelCatalogueRules, SearchesMatchExactlyOrInPartAndQuotesStayText)
{
    struct Case {
        int kind;
        const char *text;
        const char *where;
    };
    // The last column is a plain condition that must find as many rows: "0" finds none, "1=1" all.
    // "it's" has to run as text, not break the statement.
    const Case cases[] = {
        {1, "school.class", "model = 'school.class'"},
        {1, "school", "0"},
        {0, "班级", "name = '班级'"},
        {2, "school", "(name like '%school%' or model like '%school%')"},
        {2, "it's", "0"},
        {2, "", "1=1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(count(QStringLiteral("ir_model"), IrModelWhere(c.kind, QString::fromUtf8(c.text))),
                  count(QStringLiteral("ir_model"), QString::fromUtf8(c.where)))
            << c.kind << " " << c.text;
    const int classModel =
        value(QStringLiteral("select id from ir_model where model='course.class.hours'")).toInt();
    // An empty text leaves only the model id as a limit, while id 0 in the next check leaves only
    // the text.
    EXPECT_EQ(count(QStringLiteral("ir_model_fields"), ModelFieldsWhere(classModel, 8, QString())),
              count(QStringLiteral("ir_model_fields"), QStringLiteral("model_id=%1").arg(classModel)));
    EXPECT_EQ(
        count(QStringLiteral("ir_model_fields"), ModelFieldsWhere(0, 1, QStringLiteral("course.class"))),
        count(QStringLiteral("ir_model_fields"), QStringLiteral("model='course.class'")));
    // The table name is the model with its dot turned into an underscore. With no fields there is
    // no statement at all.
    EXPECT_EQ(ModelSelectText({QStringLiteral("id"), QStringLiteral("name")}, QStringLiteral("school.class")),
              QStringLiteral("select id,name from school_class"));
    EXPECT_EQ(ModelSelectText({}, QStringLiteral("school.class")), QString());
}

TEST_F(ModelCatalogueRules, TheLoaderSkipsACustomViewThatIsNotOneQuery)
{
    // Two custom views on one model, of which only the first is a single query. The loader must
    // leave out the second without failing and keep the first, found under the model name plus its
    // number.
    exec(QStringLiteral("update ir_model set custom_sql1='select id from school_class', "
                        "custom_sql2='select 1; delete from school_class' where model='school.class'"));
    QString msg;
    ASSERT_TRUE(DBInitTablesByBookID(msg)) << msg.toStdString();
    TTableInfo info;
    const auto tables = ModelTablesOf(1);
    ASSERT_TRUE(tables);
    EXPECT_TRUE(tables->Find(QStringLiteral("school.class.1"), info));
    EXPECT_FALSE(tables->Find(QStringLiteral("school.class.2"), info));
}

// Presses OK three times in one dialog: with nothing filled in, with a bad third view and with a
// good one. Each refusal adds one notice, which is why the texts are read at 0 and then 1.
TEST_F(ModelCatalogueRules, TheModelEditorRefusesACustomViewThatIsNotOneQuery)
{
    TfrmModelInfo dlg;
    dlg.EnsureCreated();
    dlg.ModelName = QStringLiteral("ir.model");
    dlg.show();
    dlg.btnok->click();
    EXPECT_TRUE(texts.value(0).contains(QStringLiteral("请输入模型名称")));
    dlg.edtname->setText(QStringLiteral("测试"));
    dlg.edtmodel->setText(QStringLiteral("school.class"));
    dlg.syndtSQL3->setText(QStringLiteral("select 1; drop table school_class"));
    const int before = count(QStringLiteral("ir_model"));
    dlg.btnok->click();
    EXPECT_EQ(texts.value(1), QStringLiteral("● 自定义视图3必须是一条查询语句\r\n"));
    EXPECT_EQ(count(QStringLiteral("ir_model")), before);
    // The outer blanks are there to show that the text is trimmed before it is stored.
    dlg.syndtSQL3->setText(QStringLiteral("  select id from school_class  "));
    dlg.btnok->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(value(QStringLiteral("select custom_sql3 from ir_model where name='测试'")).toString(),
              QStringLiteral("select id from school_class"));
}

TEST_F(ModelCatalogueRules, TheModelListSearches)
{
    TfrmIrModel v;
    v.EnsureCreated();
    v.resize(1100, 600);
    EXPECT_EQ(v.MainData->RecordCount(), count(QStringLiteral("ir_model")));
    v.Search.cbbtype->setCurrentIndex(1);
    v.Search.edtText->setText(QStringLiteral("school.class"));
    v.Search.btnquery->click();
    EXPECT_EQ(v.MainData->RecordCount(), 1);
    v.show();
    EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(&v, QStringLiteral("model_list"))));

    // Enter in the text runs the same search.
    v.Search.edtText->clear();
    v.Search.btnquery->click();
    ASSERT_EQ(v.MainData->RecordCount(), count(QStringLiteral("ir_model")));
    v.Search.edtText->setText(QStringLiteral("school.class"));
    QTest::keyClick(v.Search.edtText, Qt::Key_Return);
    EXPECT_EQ(v.MainData->RecordCount(), 1);
}

TEST_F(ModelCatalogueRules, TheFieldViewFollowsTheTreeAndOpensNothingWithoutViewSql)
{
    TfrmModelFields v;
    v.EnsureCreated();
    v.resize(1200, 650);
    ASSERT_TRUE(v.dsModel->RecordCount() > 0);
    const int firstId = v.CurrentModelId();
    EXPECT_EQ(v.cbbModel->text(),
              value(QStringLiteral("select model from ir_model where id=%1").arg(firstId)).toString());
    const int hours =
        value(QStringLiteral("select id from ir_model where model='course.class.hours'")).toInt();
    // Moving in the tree must change the current model, the model box and the total of the field
    // list together.
    v.DBTree->setCurrentIndex(v.TreeModel->IndexOfKey(hours));
    EXPECT_EQ(v.CurrentModelId(), hours);
    EXPECT_EQ(v.cbbModel->text(), QStringLiteral("course.class.hours"));
    EXPECT_EQ(v.TotalRows,
              count(QStringLiteral("ir_model_fields"), QStringLiteral("model_id=%1").arg(hours)));
    v.show();
    EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(&v, QStringLiteral("model_fields"))));

    // The memo shows the current field's domain.
    exec(QStringLiteral("update ir_model_fields set domain='[(1,2)]' where model_id=%1 and name='class_id'")
             .arg(hours));
    // The domain was written directly to the table, so the view has to read it again before Locate
    // makes that field current.
    v.Refresh();
    v.MainData->Locate(
        QStringLiteral("id"),
        value(QStringLiteral("select id from ir_model_fields where model_id=%1 and name='class_id'")
                  .arg(hours)));
    EXPECT_EQ(v.mmoDomain->toPlainText(), QStringLiteral("[(1,2)]"));

    // A name that matches no model yields no view SQL, so the click must end in a message.
    v.cbbModel->SetCaption(QStringLiteral("no.such.model"));
    v.btnSQLClick();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("视图SQL为空,操作被取消")});
    boxes.clear();
    v.btnInitTable->click();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("初始视图成功")});
}

TEST_F(ModelCatalogueRules, ANewFieldTakesTheModelIdOfThePickedModel)
{
    const int classModel =
        value(QStringLiteral("select id from ir_model where model='school.class'")).toInt();
    TfrmModelFieldsInfo dlg;
    dlg.EnsureCreated();
    dlg.ModelName = QStringLiteral("ir.model.fields");
    dlg.show();
    EXPECT_TRUE(dlg.chkstop->isChecked());
    dlg.edtname->setText(QStringLiteral("nickname"));
    dlg.cbbModel->ShowDropDown();
    TQMemTable &models = *dlg.dsModel;
    // Leaves the cursor of the drop-down table on the wanted model; ChooseCurrentRow then takes
    // that row. Reaching Eof means that the model was not offered.
    for (models.First(); !models.Eof(); models.Next())
        if (models.FieldByName(QStringLiteral("id"))->AsInteger() == classModel)
            break;
    ASSERT_FALSE(models.Eof());
    dlg.cbbModel->ChooseCurrentRow();
    EXPECT_EQ(dlg.ModelId, classModel);
    // Not a number, and stored as 0.
    dlg.edtsize->setText(QStringLiteral("x12"));
    dlg.btnok->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // Joined with ||, the result would be null if one column were null, so all four are proved at
    // once: model, its id, size 0 and stop 1 from the box ticked at the start.
    EXPECT_EQ(value(QStringLiteral("select model||'/'||model_id||'/'||size||'/'||stop from ir_model_fields "
                                   "where name='nickname'"))
                  .toString(),
              QStringLiteral("school.class/%1/0/1").arg(classModel));
}

} // namespace
