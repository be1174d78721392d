/*
 * Drives the department editor through real clicks and key presses and checks both the dialog's
 * state and the rows in the database. The tests cover new, edit and copy mode, save-and-continue,
 * the duplicate name check, the Validate hook and the dialog embedded as a page. A test prepares
 * EditContext first, then opens the dialog, because the inputs are filled on opening. Modal runs
 * register their answering function before exec, which does not return until the dialog is closed.
 */
#include "BaseFormsTestSupport.h"
#include "DeptEditor.h"
#include "support/ProjectFixture.h"
#include "support/Screenshot.h"

#include <QPushButton>
#include <QTest>

namespace
{

class EditDialog : public ProjectFixture
{
protected:
    int depts(const QString &where = QStringLiteral("1=1"))
    {
        // Counts the departments that match the where text; the default counts the whole table.
        return count(QStringLiteral("school_department"), where);
    }
    // Collects the message texts, so a test can check what the user would have been told.
    TMessageRecorder messages;
};

} // namespace

TEST_F(EditDialog, NewRecordThroughTheModalDialog)
{
    std::unique_ptr<TfrmDeptEdit> dlg(CreateForm<TfrmDeptEdit>());
    EXPECT_TRUE(dlg->btnok->isVisible() || !dlg->isVisible());
    AnswerNextModal([&](QWidget *w) {
        // The ASSERT leaves only this function, not the test, when another window turns up.
        ASSERT_EQ(w, dlg.get());
        EXPECT_TRUE(dlg->chkContinue->isVisible());
        dlg->edtname->insert(QStringLiteral("初中部"));
        dlg->edtshortname->insert(QStringLiteral("初"));
        Screenshot::save(dlg.get(), QStringLiteral("baseforms_edit_dialog"));
        QTest::mouseClick(dlg->btnok, Qt::LeftButton);
    });
    EXPECT_EQ(dlg->exec(), QDialog::Accepted);
    EXPECT_EQ(dlg->EditContext->ResultCode, 1);
    EXPECT_TRUE(dlg->Saved);
    EXPECT_TRUE(dlg->RecordAdded);
    // After an insert the context holds the id of the stored row, which the query below uses to
    // find it.
    const int id = dlg->EditContext->CurrentId;
    EXPECT_GE(id, 1000);
    EXPECT_EQ(value(QStringLiteral("select name||'/'||short_name from school_department where id=%1").arg(id))
                  .toString(),
              QStringLiteral("初中部/初"));
    // The result value is what a caller reads without querying the database again.
    EXPECT_EQ(dlg->EditContext->GetResultString(QStringLiteral("name")), QStringLiteral("初中部"));
}

TEST_F(EditDialog, EnterInTheMainInputEqualsConfirm)
{
    std::unique_ptr<TfrmDeptEdit> dlg(CreateForm<TfrmDeptEdit>());
    // Shown without exec, so the key press below runs the whole save before the next line, and
    // result() can be checked directly.
    dlg->show();
    dlg->edtname->insert(QStringLiteral("高中部"));
    QTest::keyClick(dlg->edtname, Qt::Key_Return);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->Saves, 1); // once: Enter does not also press a default button
    EXPECT_EQ(depts(QStringLiteral("name='高中部'")), 1);

    // Enter in any other field presses 确认 too, once.
    std::unique_ptr<TfrmDeptEdit> other(CreateForm<TfrmDeptEdit>());
    other->show();
    other->edtshortname->insert(QStringLiteral("x"));
    other->edtname->setText(QStringLiteral("小学部"));
    other->edtshortname->setFocus(); // keys go to the field with the focus
    QTest::keyClick(other->edtshortname, Qt::Key_Return);
    EXPECT_EQ(other->result(), QDialog::Accepted);
    EXPECT_FALSE(other->isVisible());
    EXPECT_EQ(other->Saves, 1);
    EXPECT_EQ(depts(QStringLiteral("name='小学部'")), 1);
}

TEST_F(EditDialog, SaveAndContinueThenCloseGivesCancelAndSaved)
{
    std::unique_ptr<TfrmDeptEdit> dlg(CreateForm<TfrmDeptEdit>());
    dlg->show();
    // Ticked once for three saves: clearing the inputs for the next record must leave this box
    // alone, or the second save would close the dialog.
    dlg->chkContinue->setChecked(true);
    int last = 0;
    for (const QString &name : {QStringLiteral("一部"), QStringLiteral("二部"), QStringLiteral("三部")}) {
        // insert adds to whatever the input holds, so a name left over from the previous round
        // would show up in the stored rows.
        dlg->edtname->insert(name);
        QTest::mouseClick(dlg->btnok, Qt::LeftButton);
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_TRUE(dlg->edtname->text().isEmpty()); // cleared for the next record
        // Each save must bring a new, higher id; 0 is the starting value for the first round.
        EXPECT_GT(dlg->EditContext->CurrentId, last);
        last = dlg->EditContext->CurrentId;
    }
    QTest::mouseClick(dlg->btncancel, Qt::LeftButton);
    // The close button yields Rejected even after successful saves, which is why a caller has to
    // look at Saved as well.
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_TRUE(dlg->Saved);
    EXPECT_EQ(dlg->EditContext->ResultCode, 0);
    EXPECT_EQ(dlg->EditContext->CurrentId, last); // the caller moves to the last stored record
    EXPECT_EQ(depts(QStringLiteral("name in ('一部','二部','三部')")), 3);
}

TEST_F(EditDialog, EditModeHidesContinueAndAlwaysCloses)
{
    // Two rows are needed: 1001 is edited, and 1002 owns the name that the edit must not take.
    exec(QStringLiteral("insert into school_department(id,name,short_name) values(1001,'初中部','初'),"
                        "(1002,'高中部','高');"));
    std::unique_ptr<TfrmDeptEdit> dlg(CreateForm<TfrmDeptEdit>());
    // false selects edit and true selects copy. The values are set by hand here, in place of the
    // list that would load them from its current row.
    dlg->EditContext->SetEditMode(false);
    dlg->EditContext->CurrentId = 1001;
    dlg->EditContext->Values.SetString(QStringLiteral("name"), QStringLiteral("初中部"));
    dlg->EditContext->Values.SetString(QStringLiteral("short_name"), QStringLiteral("初"));
    // The tick is set on purpose although the box will be hidden: an edit must close the dialog
    // regardless of it.
    dlg->chkContinue->setChecked(true);
    dlg->show();
    EXPECT_FALSE(dlg->chkContinue->isVisible());
    EXPECT_EQ(dlg->edtname->text(), QStringLiteral("初中部"));

    // Its own name is no duplicate; another record's name is, and nothing
    // is written while every input stays as typed.
    dlg->edtname->setText(QStringLiteral("高中部"));
    dlg->edtshortname->setText(QStringLiteral("改"));
    QTest::mouseClick(dlg->btnok, Qt::LeftButton);
    EXPECT_TRUE(dlg->isVisible());
    // ASSERT, because the next line reads the first box and must not run on an empty list.
    ASSERT_EQ(messages.Boxes.size(), 1);
    EXPECT_EQ(messages.Boxes[0], QStringLiteral("名称[高中部]已存在，请重新输入"));
    EXPECT_EQ(dlg->edtname->text(), QStringLiteral("高中部"));
    EXPECT_EQ(dlg->edtshortname->text(), QStringLiteral("改"));
    // The short name was changed as well, so the old value in the table shows that the refused
    // save wrote no part of the record.
    EXPECT_EQ(value(QStringLiteral("select short_name from school_department where id=1001")).toString(),
              QStringLiteral("初"));

    // Back to the record's own name, which passes because the check receives it as the old value.
    dlg->edtname->setText(QStringLiteral("初中部"));
    QTest::mouseClick(dlg->btnok, Qt::LeftButton);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_FALSE(dlg->Saved); // an edit adds no record
    EXPECT_EQ(value(QStringLiteral("select short_name from school_department where id=1001")).toString(),
              QStringLiteral("改"));
    // Still two rows: the edit updated 1001 and inserted nothing.
    EXPECT_EQ(depts(), 2);
}

TEST_F(EditDialog, CopyModeStoresANewRecord)
{
    // Written by plain SQL, beside the id allocator: an id it does not hand out next.
    exec(QStringLiteral("insert into school_department(id,name,short_name) values(5001,'初中部','初');"));
    std::unique_ptr<TfrmDeptEdit> dlg(CreateForm<TfrmDeptEdit>());
    dlg->EditContext->SetEditMode(true);
    dlg->EditContext->CurrentId = 5001;
    dlg->EditContext->Values.SetString(QStringLiteral("name"), QStringLiteral("初中部"));
    dlg->EditContext->Values.SetString(QStringLiteral("short_name"), QStringLiteral("初"));
    dlg->show();
    EXPECT_TRUE(dlg->chkContinue->isVisible());
    EXPECT_EQ(dlg->edtshortname->text(), QStringLiteral("初"));
    // A copy passes no old name to the duplicate check, so the source record's own name counts as
    // taken.
    QTest::mouseClick(dlg->btnok, Qt::LeftButton); // same name: refused
    EXPECT_TRUE(dlg->isVisible());
    dlg->edtname->setText(QStringLiteral("初中部二"));
    QTest::mouseClick(dlg->btnok, Qt::LeftButton);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    // The context started with the source id 5001; the insert has to replace it with the id of the
    // copy.
    EXPECT_NE(dlg->EditContext->CurrentId, 5001);
    // Source and copy share the short name, which is not checked for duplicates, so two rows
    // match.
    EXPECT_EQ(depts(QStringLiteral("short_name='初'")), 2);
}

namespace
{
// Validate answering True stops everything before DoSave.
class TStopping : public TfrmBaseInfoV
{
public:
    int Saves = 0;
    bool Stop = true;

protected:
    // True means stop, not valid. The test flips Stop to let the same dialog pass on the second
    // attempt.
    bool Validate(QString &message) override
    {
        message = QStringLiteral("stopped");
        return Stop;
    }
    void DoSave() override { ++Saves; }
};
} // namespace

TEST(EditDialogBase, ValidateTrueStopsTheOkSequence)
{
    std::unique_ptr<TStopping> dlg(CreateForm<TStopping>());
    // A value put in beforehand makes the clearing visible: it must survive a stopped run and be
    // gone after one that reaches DoSave. That fixes the order as Validate first, then clearing.
    dlg->EditContext->EditValues.SetString(QStringLiteral("name"), QStringLiteral("x"));
    dlg->DoOk();
    EXPECT_EQ(dlg->Saves, 0);
    EXPECT_TRUE(dlg->EditContext->EditValues.Exists(QStringLiteral("name"))); // not even cleared
    dlg->Stop = false;
    dlg->DoOk();
    EXPECT_EQ(dlg->Saves, 1);
    EXPECT_FALSE(dlg->EditContext->EditValues.Exists(QStringLiteral("name")));
    EXPECT_EQ(dlg->BackStyle, 3);
    EXPECT_EQ(dlg->btnok->text(), QStringLiteral("确认"));
    EXPECT_EQ(dlg->btncancel->text(), QStringLiteral("关闭"));
    EXPECT_EQ(dlg->chkContinue->text(), QStringLiteral("保存后继续新增"));
}

#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/datagrid/BaseMenu.h"

#include <QAction>

TEST_F(EditDialog, OpensAsAPageAndRunsActionsFromPopupItems)
{
    QWidget host;
    host.resize(420, 200);
    TfrmDeptEdit *page = CreateForm<TfrmDeptEdit>();
    int ran = 0;
    // Popup items and handlers meet through the action name alone. asselall has a handler and
    // raises ran; asnothing has none, so triggering it must leave ran at 1.
    page->RegisterAction(QStringLiteral("asselall"), [&] { ++ran; });
    page->MainGridHelper->AddPopupItem(QStringLiteral("全选"), QStringLiteral("asselall"));
    page->MainGridHelper->AddPopupItem(QStringLiteral("未注册"), QStringLiteral("asnothing"));
    page->EmbedIn(&host);
    host.show();
    EXPECT_TRUE(page->IsPage());
    EXPECT_TRUE(page->edtname->isVisible());
    page->MainGridHelper->Menu()->Items().value(QStringLiteral("asselall"))->trigger();
    page->MainGridHelper->Menu()->Items().value(QStringLiteral("asnothing"))->trigger(); // nothing
    EXPECT_EQ(ran, 1);
    // 关闭 on a page neither hides it nor ends anything.
    QTest::mouseClick(page->btncancel, Qt::LeftButton);
    EXPECT_TRUE(page->isVisible());
    page->edtname->setText(QStringLiteral("页面部"));
    // The save takes the same path as in the dialog, up to AcceptAndClose, but an embedded page
    // has to stay visible afterwards.
    QTest::mouseClick(page->btnok, Qt::LeftButton);
    EXPECT_EQ(depts(QStringLiteral("name='页面部'")), 1);
    EXPECT_TRUE(page->isVisible());
}
