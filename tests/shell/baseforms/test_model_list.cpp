/*
 * Checks how a model list deletes records together with the rows that depend on them. Two helpers
 * are tested on plain values first: one splits ids into batches, the other turns a condition on id
 * into one on another column. TDeptPage then lists departments with their grades registered as a
 * relation, and its tests tick rows, delete them and compare the request, the database and the
 * reloaded list. Further tests cover cancelling, reload notices, an empty where text and use as a
 * modal window.
 */
#include "BaseFormsTestSupport.h"
#include "controls/grid/DataGrid.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTableModel.h"
#include "core/remote/RemoteApi.h"
#include "shell/baseforms/BaseToolsBar.h"
#include "shell/baseforms/CheckedIds.h"
#include "shell/baseforms/DeleteBatches.h"
#include "shell/baseforms/frmbaseview.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/datagrid/BaseMenu.h"

#include "support/ProjectFixture.h"
#include "support/Screenshot.h"
#include <QAction>

#include <QTest>
#include <QToolButton>

TEST(DeleteBatches, AtMostAThousandIdsPerBatch)
{
    struct Case {
        int ids;
        int batches;
        int lastBatchIds;
    };
    // The cases sit around the limit: 1000 ids still fit one batch, 1001 leave a single id for a
    // second one, and 2500 split into 1000, 1000 and 500. No ids give no batch at all.
    const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {999, 1, 999}, {1000, 1, 1000}, {1001, 2, 1}, {2500, 3, 500}};
    for (const Case &c : cases) {
        QList<qint64> ids;
        for (int i = 0; i < c.ids; ++i)
            ids << 5000 + i;
        const QStringList b = BuildIdBatches(ids);
        ASSERT_EQ(b.size(), c.batches) << c.ids;
        if (c.batches) {
            // A list of n ids holds n - 1 commas, so one is added. With no batches there is no
            // last element to look at, hence the condition.
            EXPECT_EQ(b.last().count(QLatin1Char(',')) + 1, c.lastBatchIds) << c.ids;
        }
    }
    // The spaces at both ends belong to the expected text.
    EXPECT_EQ(BuildIdBatches({5, 7}), QStringList{QStringLiteral(" id IN (5,7) ")});
}

TEST(DeleteBatches, OnlyTheWholeWordIdIsRewritten)
{
    struct Case {
        const char *where, *column, *want;
    };
    // The id inside model_id and valid must stay, as it is only part of a word, while upper case
    // ID is replaced too. Every occurrence in a text is rewritten, as the second case shows.
    const Case cases[] = {
        {" id IN (5,7) ", "class_id", " class_id IN (5,7) "},
        {" id = 5  or id = 7 ", "class_id", " class_id = 5  or class_id = 7 "},
        {"model_id = 3 and id=4", "order_id", "model_id = 3 and order_id=4"},
        {"ID in (1,2)", "dept_id", "dept_id in (1,2)"},
        {"valid = 1", "x_id", "valid = 1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RewriteIdColumn(QString::fromUtf8(c.where), QString::fromUtf8(c.column)),
                  QString::fromUtf8(c.want))
            << c.where;
}

namespace
{

// The departments as a model list page, with their grades as dependent rows.
class TDeptPage : public Tfrmbaseview
{
public:
    // Builds counts the queries prepared, Edits the double clicks that arrived, and EmptyWhere
    // makes the next refresh run without a where text.
    int Builds = 0;
    int Edits = 0;
    bool EmptyWhere = false;

protected:
    void InitView() override
    {
        Tfrmbaseview::InitView();
        AddToolButton(QStringLiteral("刷新"), QStringLiteral("asrefresh"), true);
        AddToolButton(QStringLiteral("删除"), QStringLiteral("asdelete"));
        AddToolButton(QStringLiteral("关闭"), QStringLiteral("asclose"));
        TBaseDBGridEh &g = *MainGridHelper;
        g.ModuleNo = QStringLiteral("asdeptpage");
        g.AddColumn(QStringLiteral("name"), QStringLiteral("名称"), 160, 1);
        g.AddColumnEx(QStringLiteral("sequence"), QStringLiteral("顺序"), 60, 1, 0, 0);
        g.AddPopupItem(QStringLiteral("删除"), QStringLiteral("asdelete"));
        g.SetDataSet(MainData.get());
        g.LoadLayout(24);
        // Deleting departments also deletes the grades whose dept_id points to them, within the
        // same command.
        AddRelation(QStringLiteral("school.grade"), QStringLiteral("dept_id"));
    }
    void BuildQuery() override
    {
        Tfrmbaseview::BuildQuery();
        ++Builds;
        ModelName = QStringLiteral("school.department");
        // An empty where text means that nothing is loaded, not that all rows are; the 1=1 is
        // needed to ask for the whole table.
        QueryWhere = EmptyWhere ? QString() : QStringLiteral(" 1=1 order by id");
        QueryFields = QStringLiteral("id,name,sequence");
    }
    void DoDelete() override { DeleteChecked(); }
    void DoEdit() override { ++Edits; }
};

class ModelList : public ProjectFixture
{
protected:
    TMessageRecorder messages;
};

} // namespace

TEST_F(ModelList, DeletesTickedRowsWithTheirDependentRowsInOneTransaction)
{
    // 501 and 502 have no dependent rows. 503 has grade 604, which in turn is used by class 701,
    // and the page registers no relation for classes.
    exec(QStringLiteral(
        "insert into school_department(id,name) values(501,'小学部'),(502,'初中部'),(503,'高中部');"
        "insert into school_grade(id,name,dept_id) values(604,'高一',503);"
        "insert into school_class(id,name,grade_id) values(701,'高一1班',604);"));
    QWidget host;
    host.resize(1200, 650);
    TDeptPage *page = CreateForm<TDeptPage>();
    page->EmbedIn(&host);
    page->resize(host.size());
    host.show();
    page->Refresh();
    ASSERT_EQ(page->MainData->RecordCount(), 3);
    // The query fields do not include checked, so the page itself has to add the field that holds
    // the ticks.
    EXPECT_TRUE(page->MainData->FindField(QStringLiteral("checked")));

    // LocateId makes the row current, and the tick is then written to that record.
    for (qint64 id : {501, 502}) {
        page->LocateId(id);
        page->MainData->Edit();
        page->MainData->FieldByName(QStringLiteral("checked"))->SetAsInteger(1);
        page->MainData->Post();
    }
    // The ids come back in row order, which the where texts compared below rely on.
    EXPECT_EQ(CheckedRowIds(page->MainData.get()), (QList<qint64>{501, 502}));
    QTest::mouseClick(page->ToolBar->Button(QStringLiteral("asdelete")), Qt::LeftButton);
    EXPECT_EQ(messages.Boxes.value(0), QStringLiteral("确认删除所选记录吗？"));
    EXPECT_EQ(count(QStringLiteral("school_department")), 1)
        << messages.Texts.join(QLatin1Char('|')).toStdString();
    // The list reloads after the deletion, so only 503 is left in it.
    EXPECT_EQ(page->MainData->RecordCount(), 1);
    // The dependent rows' group comes first, its where text rewritten.
    const TQMsgPack &doc = page->DataApi->Request;
    // The request of the last command is still held by DataApi, so it is read here, before the
    // next deletion replaces it. Grades come before departments because they refer to them.
    EXPECT_EQ(doc.AsString(QStringLiteral("Group1.modename")), QStringLiteral("school.grade"));
    EXPECT_EQ(doc.AsString(QStringLiteral("Group1.where")), QStringLiteral(" dept_id IN (501,502) "));
    EXPECT_EQ(doc.AsString(QStringLiteral("Group2.modename")), QStringLiteral("school.department"));
    EXPECT_EQ(doc.AsString(QStringLiteral("Group2.where")), QStringLiteral(" id IN (501,502) "));

    // 503's grade still has a class: the whole document is refused.
    page->LocateId(503);
    // Nothing is ticked after the reload, so the current row 503 is meant. Class 701 blocks grade
    // 604, and the department must then stay as well.
    EXPECT_FALSE(page->DeleteChecked());
    EXPECT_EQ(count(QStringLiteral("school_department")), 1);
    EXPECT_EQ(count(QStringLiteral("school_grade")), 1);
    EXPECT_EQ(page->MainData->RecordCount(), 1);

    QCoreApplication::processEvents();
    const QImage img = Screenshot::save(&host, QStringLiteral("baseforms_model_list"));
    EXPECT_TRUE(Screenshot::notBlank(img));
}

TEST_F(ModelList, CancelEmptyWhereAndReloadNotice)
{
    exec(QStringLiteral("insert into school_department(id,name) values(501,'小学部');"));
    std::unique_ptr<TDeptPage> page(CreateForm<TDeptPage>());
    page->Refresh();
    messages.Answer = ID::CANCEL;
    // Cancelling counts as not deleted, so the call returns false and the row remains.
    EXPECT_FALSE(page->DeleteChecked());
    EXPECT_EQ(count(QStringLiteral("school_department")), 1);
    messages.Answer = ID::OK;

    // Every notice but the reload request is ignored; 99 reloads.
    const int builds = page->Builds;
    // Codes from 10 up are sent with a value and the others with 0; none of them may prepare a
    // query.
    for (int code : {98, 2, 10, 11, 12})
        SendViewNotice(page.get(), code, code >= 10 ? 3 : 0);
    EXPECT_EQ(page->Builds, builds);
    SendViewNotice(page.get(), 99);
    EXPECT_EQ(page->Builds, builds + 1);

    // No where text: no query, an empty list, and nothing to delete.
    page->EmptyWhere = true;
    page->Refresh();
    EXPECT_FALSE(HasRecords(page->MainData.get()));
    // The row is still in the table but not in the list, and the deletion works on the loaded rows
    // alone.
    EXPECT_FALSE(page->DeleteChecked());
    EXPECT_EQ(count(QStringLiteral("school_department")), 1);
}

TEST_F(ModelList, ThousandAndOneTickedRowsGoInTwoBatchesOfOneTransaction)
{
    // Builds one insert with 1001 rows, one more than a batch holds. Every row but the first is
    // preceded by a comma, and %2 fills both the id and the name, with ids from 100000 to 101000.
    QString sql = QStringLiteral("insert into school_department(id,name) values");
    for (int i = 0; i < 1001; ++i)
        sql += QStringLiteral("%1(%2,'部%2')").arg(i ? QStringLiteral(",") : QString()).arg(100000 + i);
    exec(sql + QLatin1Char(';'));
    std::unique_ptr<TDeptPage> page(CreateForm<TDeptPage>());
    page->Refresh();
    ASSERT_EQ(page->MainData->RecordCount(), 1001);
    // Ticks every row through the grid's model instead of editing 1001 records one by one.
    page->MainGrid->Model()->SetAllChecked(true);
    EXPECT_TRUE(page->DeleteChecked()) << messages.Texts.join(QLatin1Char('|')).toStdString()
                                       << messages.Boxes.join(QLatin1Char('|')).toStdString();
    // Two batches for each of the two models: the grades of both batches and then the departments
    // of both.
    EXPECT_EQ(page->DataApi->GetGroupCount(), 4); // grades per batch, then the two batches
    EXPECT_EQ(count(QStringLiteral("school_department")), 0);
}

TEST_F(ModelList, OpensModallyAndRunsActionsFromButtonAndPopupItem)
{
    exec(QStringLiteral("insert into school_department(id,name) values(501,'小学部'),(502,'初中部');"));
    std::unique_ptr<TDeptPage> view(CreateForm<TDeptPage>());
    view->Refresh();
    AnswerNext<TDeptPage>([&](TDeptPage *w) {
        // Runs inside the modal loop, so the popup action and its question are handled while the
        // page is still open.
        w->LocateId(501);
        w->MainGridHelper->Menu()->Items().value(QStringLiteral("asdelete"))->trigger();
        EXPECT_EQ(w->MainData->RecordCount(), 1);
        // Column 2 is the first data column, so the double click lands on the name and reaches
        // DoEdit.
        const QModelIndex cell = w->MainGrid->model()->index(0, 2);
        QTest::mouseDClick(w->MainGrid->viewport(), Qt::LeftButton, {},
                           w->MainGrid->visualRect(cell).center());
        EXPECT_EQ(w->Edits, 1);
        // Ends the modal loop; without it exec below would not return.
        w->reject();
    });
    view->exec();
    EXPECT_EQ(count(QStringLiteral("school_department")), 1);
}

TEST_F(ModelList, TickedRowsGoWithTheirDependentRowsThatNothingElseNeeds)
{
    // The grades of 501 are deleted by the same command before the
    // department: the department's reference check no longer counts them.
    exec(QStringLiteral(
        "insert into school_department(id,name) values(501,'小学部'),(502,'初中部');"
        "insert into school_grade(id,name,dept_id) values(601,'一年级',501),(602,'二年级',501),"
        "(603,'初一',502);"));
    std::unique_ptr<TDeptPage> page(CreateForm<TDeptPage>());
    page->Refresh();
    // Only 501 is ticked; 502 and its grade 603 are there to show that other rows are not touched.
    page->LocateId(501);
    page->MainData->Edit();
    page->MainData->FieldByName(QStringLiteral("checked"))->SetAsInteger(1);
    page->MainData->Post();
    EXPECT_TRUE(page->DeleteChecked()) << messages.Texts.join(QLatin1Char('|')).toStdString();
    // group_concat puts the remaining ids into one string, so the comparison proves at once that
    // 501 is gone and that 502 is the only row left.
    EXPECT_EQ(value(QStringLiteral("select group_concat(id) from school_department")).toString(),
              QStringLiteral("502"));
    // Grades 601 and 602 belonged to 501 and went with it.
    EXPECT_EQ(value(QStringLiteral("select group_concat(id) from school_grade")).toString(),
              QStringLiteral("603"));
    EXPECT_EQ(page->MainData->RecordCount(), 1);
}
