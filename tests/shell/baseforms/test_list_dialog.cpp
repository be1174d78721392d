/*
 * Exercises the department list as an embedded page, as a dialog and as a picker, against three
 * rows inserted for each test. The user's actions arrive through tool buttons, popup items, grid
 * clicks, keys or direct action calls, and the tests check the database, the loaded rows and the
 * current record. Where an action opens the editor, the function that answers it is registered
 * first, because the action returns only after the editor has closed. The recorder supplies the
 * answer to questions and keeps their text.
 */
#include "BaseFormsTestSupport.h"
#include "DeptList.h"
#include "controls/grid/DataGrid.h"
#include "core/data/DatasetHelpers.h"
#include "shell/baseforms/BaseToolsBar.h"
#include "shell/datagrid/BaseMenu.h"
#include "support/ProjectFixture.h"
#include "support/Screenshot.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace
{

class ListDialog : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        // The sequence values fix the display order, so grid row r holds id 501 + r until a test
        // changes the rows.
        exec(QStringLiteral("insert into school_department(id,name,short_name,sequence) values"
                            "(501,'小学部','小',1),(502,'初中部','初',2),(503,'高中部','高',3);"));
    }
    int depts(const QString &where = QStringLiteral("1=1"))
    {
        return count(QStringLiteral("school_department"), where);
    }
    QStringList names(TfrmDeptList &list)
    {
        QStringList out;
        // Reads by row index instead of stepping through the records. A table that is not open
        // gives an empty list.
        TQMemTable &t = *list.MainData;
        if (!t.Active())
            return out;
        for (int r = 0; r < t.RecordCount(); ++r)
            out << t.RowValue(r, t.FieldIndex(QStringLiteral("name"))).toString();
        return out;
    }
    QString currentName(TfrmDeptList &list)
    {
        // Without records there is no field value to read, so the answer is an empty string.
        return HasRecords(list.MainData.get())
                   ? list.MainData->FieldByName(QStringLiteral("name"))->AsString()
                   : QString();
    }
    // A data cell of the grid (grid column 2 is the first data column).
    static QPoint cell(TfrmDeptList &list, int row, int column = 2)
    {
        // visualRect gives viewport coordinates, so the clicks that use this point go to the
        // grid's viewport and not to the grid itself.
        return list.MainGrid->visualRect(list.MainGrid->model()->index(row, column)).center();
    }
    TMessageRecorder messages;
};

} // namespace

TEST_F(ListDialog, PageShowsRowsAndEditsThroughTheEditor)
{
    QWidget host;
    host.resize(1069, 649);
    TfrmDeptList *list = CreateForm<TfrmDeptList>();
    list->EmbedIn(&host);
    list->resize(host.size());
    host.show();
    // The rows are loaded by this explicit call, before the first look at them.
    list->Refresh();
    EXPECT_EQ(names(*list),
              (QStringList{QStringLiteral("小学部"), QStringLiteral("初中部"), QStringLiteral("高中部")}));
    // A maintenance page offers nothing to pick, so the confirm button is hidden while the close
    // button stays.
    EXPECT_FALSE(list->btnok->isVisible());
    EXPECT_TRUE(list->btncancel->isVisible());

    // New from the tool button.
    AnswerNext<TfrmDeptEdit>([](TfrmDeptEdit *dlg) {
        dlg->edtname->insert(QStringLiteral("大学部"));
        QTest::mouseClick(dlg->btnok, Qt::LeftButton);
    });
    // The click runs the editor inside it and returns when the editor has closed, so the checks
    // below already see the new record and the reloaded list.
    QTest::mouseClick(list->ToolBar->Button(QStringLiteral("asnew")), Qt::LeftButton);
    EXPECT_EQ(depts(), 4);
    EXPECT_EQ(currentName(*list), QStringLiteral("大学部")); // the list moved to the new record

    // Edit from the grid's popup item, on the row that was clicked (the new
    // record, display order 0, came first).
    EXPECT_EQ(names(*list).first(), QStringLiteral("大学部"));
    // The rows are now 大学部, 小学部, 初中部, 高中部, so row 2 is id 502. The click makes it current, and the
    // popup action works on the current record.
    QTest::mouseClick(list->MainGrid->viewport(), Qt::LeftButton, {}, cell(*list, 2));
    ASSERT_EQ(currentName(*list), QStringLiteral("初中部"));
    AnswerNext<TfrmDeptEdit>([](TfrmDeptEdit *dlg) {
        EXPECT_EQ(dlg->edtname->text(), QStringLiteral("初中部"));
        EXPECT_FALSE(dlg->chkContinue->isVisible());
        dlg->edtname->setText(QStringLiteral("初级中学部"));
        QTest::keyClick(dlg->edtname, Qt::Key_Return); // Enter equals 确认
    });
    QAction *edit = list->MainGridHelper->Menu()->Items().value(QStringLiteral("asedit"));
    // Stops here if the popup has no such item, before the pointer is used.
    ASSERT_NE(edit, nullptr);
    edit->trigger();
    EXPECT_EQ(value(QStringLiteral("select name from school_department where id=502")).toString(),
              QStringLiteral("初级中学部"));
    // The edit reloads the list and returns to the same id, so the new name appears in the current
    // row.
    EXPECT_EQ(currentName(*list), QStringLiteral("初级中学部"));

    // A double click edits in a maintenance list.
    AnswerNext<TfrmDeptEdit>([](TfrmDeptEdit *dlg) {
        EXPECT_EQ(dlg->edtname->text(), QStringLiteral("高中部"));
        QTest::mouseClick(dlg->btncancel, Qt::LeftButton);
    });
    QTest::mouseDClick(list->MainGrid->viewport(), Qt::LeftButton, {}, cell(*list, 3));
    // A double click must reach the editor and not the pick path; Selections would count the
    // latter.
    EXPECT_EQ(list->Selections, 0);

    // Lets pending layout and paint events run before the picture is taken.
    QCoreApplication::processEvents();
    const QImage img = Screenshot::save(&host, QStringLiteral("baseforms_list_dialog"));
    EXPECT_TRUE(Screenshot::notBlank(img));
}

TEST_F(ListDialog, CopyAndSaveAndContinueRefreshTheList)
{
    std::unique_ptr<TfrmDeptList> list(CreateForm<TfrmDeptList>());
    list->show();
    list->Refresh();
    // The copy takes its values from the current record, so 503 has to be current before the
    // action is called.
    list->LocateId(503);
    AnswerNext<TfrmDeptEdit>([](TfrmDeptEdit *dlg) {
        EXPECT_EQ(dlg->edtshortname->text(), QStringLiteral("高"));
        dlg->edtname->setText(QStringLiteral("高中国际部"));
        QTest::mouseClick(dlg->btnok, Qt::LeftButton);
    });
    list->Actions.Call(QStringLiteral("ascopy"));
    // One row is the source 503 and the other is its copy.
    EXPECT_EQ(depts(QStringLiteral("short_name='高'")), 2);
    EXPECT_EQ(currentName(*list), QStringLiteral("高中国际部"));

    // Save-and-continue, then 关闭: the list still refreshes and moves to the last one.
    const int queries = list->Queries;
    // Two records are stored within a single run of the editor, which then closes as cancelled.
    // Only the Saved flag tells the list that it has to reload.
    AnswerNext<TfrmDeptEdit>([](TfrmDeptEdit *dlg) {
        dlg->chkContinue->setChecked(true);
        for (const char *n : {"甲部", "乙部"}) {
            dlg->edtname->setText(QString::fromUtf8(n));
            QTest::mouseClick(dlg->btnok, Qt::LeftButton);
        }
        QTest::mouseClick(dlg->btncancel, Qt::LeftButton);
    });
    list->Actions.Call(QStringLiteral("asnew"));
    // One reload for both records: it happens after the editor closes, not after each save.
    EXPECT_EQ(list->Queries, queries + 1);
    EXPECT_EQ(currentName(*list), QStringLiteral("乙部"));
    // Three initial rows, one copy and the two new records make six.
    EXPECT_EQ(list->MainData->RecordCount(), 6);
}

TEST_F(ListDialog, DeleteTickedRowsOrTheCurrentOneAndRefuseReferencedRows)
{
    // This grade points to department 502, so 502 cannot be deleted while it exists.
    exec(QStringLiteral("insert into school_grade(id,name,dept_id) values(2001,'初一',502);"));
    std::unique_ptr<TfrmDeptList> list(CreateForm<TfrmDeptList>());
    list->show();
    list->Refresh();

    // Cancel at the question changes nothing.
    messages.Answer = ID::CANCEL;
    // The question names the current record, so the expected text below depends on this move.
    list->LocateId(501);
    QTest::mouseClick(list->ToolBar->Button(QStringLiteral("asdelete")), Qt::LeftButton);
    EXPECT_EQ(depts(), 3);
    ASSERT_EQ(messages.Boxes.size(), 1);
    EXPECT_EQ(messages.Boxes[0], QStringLiteral("确定要删除[小学部]吗?"));
    // Later deletions need OK again; the answer stays in force until it is changed.
    messages.Answer = ID::OK;

    // No tick: the current row only.
    list->LocateId(501);
    EXPECT_TRUE(list->DeleteChecked());
    EXPECT_EQ(depts(), 2);
    EXPECT_EQ(depts(QStringLiteral("id=501")), 0);

    // A referenced row is refused: nothing is deleted, the list stays.
    list->LocateId(502);
    const int boxes = messages.Boxes.size();
    EXPECT_FALSE(list->DeleteChecked());
    EXPECT_EQ(depts(), 2);
    // The confirmation question adds one box of its own, hence the + 1; the refusal has to add a
    // further message.
    EXPECT_GT(messages.Boxes.size() + messages.Texts.size(), boxes + 1); // the command layer's text
    EXPECT_EQ(list->MainData->RecordCount(), 2);

    // Ticked rows go in one batch; the last rows leave an empty grid.
    exec(QStringLiteral("delete from school_grade;"));
    // Ticks the remaining rows 502 and 503 through the dataset. Each change is posted before
    // moving on to the next record.
    list->MainData->First();
    while (!list->MainData->Eof()) {
        list->MainData->Edit();
        list->MainData->FieldByName(QStringLiteral("checked"))->SetAsInteger(1);
        list->MainData->Post();
        list->MainData->Next();
    }
    // 502 can go now that its grade has been removed.
    EXPECT_TRUE(list->DeleteChecked());
    EXPECT_EQ(depts(), 0);
    EXPECT_FALSE(HasRecords(list->MainData.get()));
    // With no row there is nothing to delete, and no empty where text is sent.
    EXPECT_FALSE(list->DeleteChecked());
}

TEST_F(ListDialog, SpaceTicksExactlyTheSelectedRows)
{
    std::unique_ptr<TfrmDeptList> list(CreateForm<TfrmDeptList>());
    list->show();
    list->Refresh();
    // A plain click sets the start of the range and the Shift click extends it to row 1, leaving
    // row 2 outside.
    QTest::mouseClick(list->MainGrid->viewport(), Qt::LeftButton, {}, cell(*list, 0));
    QTest::mouseClick(list->MainGrid->viewport(), Qt::LeftButton, Qt::ShiftModifier, cell(*list, 1));
    ASSERT_EQ(list->MainGrid->SelectedRows(), (QList<int>{0, 1}));
    // Reads the checked field in row order, so the position in the result is the grid row.
    auto ticks = [&] {
        QList<int> out;
        for (int r = 0; r < list->MainData->RecordCount(); ++r)
            out << list->MainData->RowValue(r, list->MainData->FieldIndex(QStringLiteral("checked"))).toInt();
        return out;
    };
    list->MainGrid->setFocus();
    // Space works on the whole selection: rows 0 and 1 are ticked, and the unselected row 2 stays
    // 0.
    QTest::keyClick(list->MainGrid, Qt::Key_Space);
    EXPECT_EQ(ticks(), (QList<int>{1, 1, 0}));
    QString ids, keys;
    // Both texts list the same ticked ids. The first uses the column id, the second the column
    // named in the last argument.
    ASSERT_TRUE(list->GetCheckedIds(ids, keys, QStringLiteral("order_id")));
    EXPECT_EQ(ids, QStringLiteral("id IN (501,502)"));
    EXPECT_EQ(keys, QStringLiteral("order_id IN (501,502)"));
    // With the selected rows all ticked, a second Space clears them again.
    QTest::keyClick(list->MainGrid, Qt::Key_Space);
    EXPECT_EQ(ticks(), (QList<int>{0, 0, 0}));
}

TEST_F(ListDialog, PickModeReturnsTheRow)
{
    // how names the gesture, row the grid row it is applied to, and name the department expected
    // back.
    struct Case {
        const char *how;
        int row;
        const char *name;
    };
    const Case cases[] = {
        {"ok", 0, "小学部"}, {"double", 1, "初中部"}, {"enter", 2, "高中部"}, {"action", 1, "初中部"}};
    for (const Case &c : cases) {
        std::unique_ptr<TfrmDeptList> picker(CreateForm<TfrmDeptList>());
        // Set before opening: in this mode the confirm button is shown, and a double click or
        // Enter returns the row where a maintenance list would edit it.
        picker->SetPickMode(2);
        picker->Refresh();
        const QString how = QString::fromUtf8(c.how);
        AnswerNext<TfrmDeptList>([&](TfrmDeptList *w) {
            ASSERT_EQ(w, picker.get());
            EXPECT_TRUE(picker->btnok->isVisible());
            // Each way of picking acts on the current record, so the row is clicked first in all
            // four cases.
            QTest::mouseClick(picker->MainGrid->viewport(), Qt::LeftButton, {}, cell(*picker, c.row));
            if (how == QLatin1String("ok")) {
                QTest::mouseClick(picker->btnok, Qt::LeftButton);
            } else if (how == QLatin1String("double")) {
                QTest::mouseDClick(picker->MainGrid->viewport(), Qt::LeftButton, {}, cell(*picker, c.row));
            } else if (how == QLatin1String("enter")) {
                picker->MainGrid->setFocus();
                QTest::keyClick(picker->MainGrid, Qt::Key_Return);
            } else {
                picker->Actions.Call(QStringLiteral("asselcurinfo"));
            }
        });
        ASSERT_EQ(picker->exec(), QDialog::Accepted) << c.how;
        // Exactly one pick per gesture: a double click or Enter must not also set off a second one
        // through the confirm button.
        EXPECT_EQ(picker->Selections, 1) << c.how;
        EXPECT_EQ(picker->DataApi->ResultCode, 1);
        TSqlParams params;
        // Goes through the result values as a caller would receive them; the hash makes the checks
        // independent of their order.
        picker->DataApi->ResultsToParams(params);
        QHash<QString, QVariant> byName;
        for (const auto &p : params)
            byName.insert(p.Name, p.Value);
        EXPECT_EQ(byName.value(QStringLiteral("name")).toString(), QString::fromUtf8(c.name)) << c.how;
        // SelectCurrent sets only name and short_name, so the id has to come from the base. Row 2,
        // for example, gives 503.
        EXPECT_EQ(byName.value(QStringLiteral("id")).toLongLong(), 501 + c.row) << c.how;
    }
}

TEST_F(ListDialog, NoticesAreIgnoredAndUnknownActionsDoNothing)
{
    std::unique_ptr<TfrmDeptList> list(CreateForm<TfrmDeptList>());
    list->Refresh();
    const int queries = list->Queries;
    // Code 99 is among those ignored here, whereas the page in the model list tests reloads on it.
    // Only code 10 carries a value.
    for (int code : {99, 98, 2, 0, 10})
        SendViewNotice(list.get(), code, code == 10 ? 5 : 0);
    EXPECT_EQ(list->Queries, queries);
    list->Actions.Call(QStringLiteral("asprint")); // nobody registered it
    list->Actions.Call(QStringLiteral("asrefresh"));
    // The unregistered action adds no query and the refresh adds one, so the total rises by
    // exactly 1.
    EXPECT_EQ(list->Queries, queries + 1);
}
