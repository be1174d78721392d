// The teacher-group and teacher editors: the empty-name and duplicate
// checks, what is stored, display orders proposed and kept, the group
// chooser, and names that must be stored verbatim.
#include "TeacherFixture.h"

#include "controls/GridComboBox.h"
#include "core/data/QField.h"
#include "core/remote/RemoteApi.h"
#include "schooldata/lists/SchoolTreePanel.h"
#include "schooldata/lists/TeacherGroups.h"
#include "schooldata/lists/Teachers.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>

namespace
{
// Drives the two editor dialogs against a database and checks both what they show and what the
// tables hold afterwards. Most tests get a dialog from open(), fill its widgets, call btnokClick()
// directly and then read messages, the dialog's result and the stored rows. Groups 1501 to 1503
// and four teachers are there from the start, so counts and id filters tell new rows from these.
// S() turns the UTF-8 literals into QString, so that Chinese text compares correctly.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

class TeacherEditors : public TeacherFixture
{
protected:
    // The editor on a row of the model's view: mode 0 new, 1 edit, 2 copy.
    template <class T> std::unique_ptr<T> open(int mode, const QString &model = {}, int id = 0)
    {
        // Mode 0 needs no record, so model and id matter only for modes 1 and 2, which read the
        // row by id and hand it to EditContext before the window is shown.
        std::unique_ptr<T> dlg(CreateForm<T>());
        if (mode != 0) {
            TQMemTable row;
            TRemoteApi api;
            QString msg;
            api.AddQueryWhere(S(" id = %1 ").arg(id));
            api.AddQueryModel(model);
            api.AddQueryFields(model == S("course.teacher")
                                   ? S("id,name,alias,teacher_group_id,teacher_group_name,sequence")
                                   : S("id,name,alias,sequence"));
            // EXPECT, not ASSERT: the fatal form needs a function returning void, and this one
            // returns the dialog.
            EXPECT_TRUE(api.Query({&row}, msg, false)) << msg.toStdString();
            dlg->EditContext->SetEditMode(mode == 2);
            dlg->EditContext->CurrentId = id;
            dlg->EditContext->LoadValuesFromDataset(&row, false);
        }
        dlg->show();
        return dlg;
    }
    // Takes the group of that name from the chooser's drop-down.
    static void chooseGroup(Tfrmcourseteacherinfo &dlg, const QString &name)
    {
        // ChooseCurrentRow takes the row on which the cursor of dsgroup stands, so Locate has to
        // succeed first. A missing name ends this helper, not the calling test.
        dlg.cbbgroup->ShowDropDown();
        ASSERT_TRUE(dlg.dsgroup->Locate(QStringLiteral("name"), name));
        dlg.cbbgroup->ChooseCurrentRow();
    }
};
} // namespace

TEST_F(TeacherEditors, GroupEditorRefusesEmptyAndDuplicateNamesOnTheTrimmedText)
{
    struct TCase {
        const char *Name;
        const char *Text;
    };
    const TCase cases[] = {
        {"", "请输入教研组"},
        {"   ", "请输入教研组"},
        {" 语文组  ", "教研组[语文组]已存在，请重新输入"},
    };
    auto dlg = open<Tfrmcourseteachergroupinfo>(0);
    for (const TCase &c : cases) {
        // Cleared each round because the whole list is compared: exactly one message per click.
        messages.Texts.clear();
        dlg->edtname->setText(S(c.Name));
        dlg->btnokClick();
        EXPECT_EQ(messages.Texts, QStringList{BulletLine(S(c.Text))}) << c.Name;
    }
    EXPECT_EQ(count(S("course_teacher_group")), 3);
}

TEST_F(TeacherEditors, GroupEditorStoresTheNameCleanedAndKeepsItsDisplayOrder)
{
    auto dlg = open<Tfrmcourseteachergroupinfo>(0);
    EXPECT_EQ(dlg->edtsequence->value(), 0); // a new group starts at 0
    dlg->edtname->setText(S(" 英语组 "));
    dlg->edtsequence->setValue(5);
    dlg->chkContinue->setChecked(true);
    dlg->btnokClick();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->edtname->text().isEmpty());
    EXPECT_EQ(dlg->edtsequence->value(), 5); // kept for the next one
    dlg->edtname->setText(S("物理组"));
    dlg->chkContinue->setChecked(false);
    dlg->btnokClick();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(dlg->EditContext->GetResultString(S("name")), S("物理组"));
    // column() gives one string per row with the fields joined by |, and the id filter leaves just
    // the two new groups.
    EXPECT_EQ(column(S("select name,sequence,active from course_teacher_group where id not in "
                       "(1501,1502,1503) order by id")),
              QStringList({S("英语组|5|1"), S("物理组|5|1")})); // stored cleaned

    // A copy proposes the largest display order plus one.
    auto copy = open<Tfrmcourseteachergroupinfo>(2, S("course.teacher.group"), 1501);
    EXPECT_EQ(copy->edtname->text(), S("语文组"));
    // The two new groups hold 5, the largest order by now, hence 5 + 1 = 6. The edit below has to
    // come later, since its order 9 would change this number.
    EXPECT_EQ(copy->edtsequence->value(), 6);

    // An edit keeping its name passes and keeps the alias it does not show.
    auto edit = open<Tfrmcourseteachergroupinfo>(1, S("course.teacher.group"), 1501);
    EXPECT_FALSE(edit->chkContinue->isVisible());
    EXPECT_EQ(edit->edtsequence->value(), 2);
    edit->edtsequence->setValue(9);
    // The name check has to leave out the record being edited, or 语文组 would be refused as its own
    // duplicate.
    edit->btnokClick();
    EXPECT_EQ(edit->result(), QDialog::Accepted);
    EXPECT_EQ(column(S("select name,alias,sequence from course_teacher_group where id=1501")),
              QStringList{S("语文组|语|9")});
}

TEST_F(TeacherEditors, TeacherNameIsUniqueWhateverTheGroup)
{
    auto dlg = open<Tfrmcourseteacherinfo>(0);
    // The stored 张老师 belongs to 语文组, so a check limited to the chosen 数学组 would let the name pass.
    chooseGroup(*dlg, S("数学组"));
    EXPECT_EQ(dlg->GroupId, 1502);
    struct TCase {
        const char *Name;
        const char *Text;
    };
    const TCase cases[] = {
        {" ", "请输入教师名称"}, {" 张老师 ", "教师名称[张老师]已存在，请重新输入"}, // stored under 语文组
    };
    for (const TCase &c : cases) {
        messages.Texts.clear();
        dlg->edtname->setText(S(c.Name));
        dlg->btnokClick();
        EXPECT_EQ(messages.Texts, QStringList{BulletLine(S(c.Text))}) << c.Name;
    }
    EXPECT_EQ(count(S("course_teacher")), 4);
}

TEST_F(TeacherEditors, TeacherEditorWritesTheChosenGroupAndKeepsItForTheNext)
{
    auto dlg = open<Tfrmcourseteacherinfo>(0);
    EXPECT_EQ(dlg->edtsequence->value(), 5); // largest display order plus one
    chooseGroup(*dlg, S("数学组"));
    dlg->edtname->setText(S(" 钱老师 "));
    dlg->chkContinue->setChecked(true);
    dlg->btnokClick();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->cbbgroup->text(), S("数学组")); // the group stays
    EXPECT_EQ(dlg->edtsequence->value(), 6);
    dlg->edtname->setText(S("孙老师"));
    // The box is still ticked from the round before, so this save keeps the window open too, and
    // the proposed order moves on from 6 to 7.
    dlg->btnokClick();
    // A cleared chooser: no group.
    dlg->cbbgroup->clear();
    dlg->edtname->setText(S("周老师"));
    dlg->chkContinue->setChecked(false);
    dlg->btnokClick();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    // pycode holds the pinyin initials, 钱老师 giving QLS, although the test entered only the name.
    // The cleared group is stored as 0.
    EXPECT_EQ(column(S("select name,pycode,teacher_group_id,sequence,active,code,alias from course_teacher "
                       "where id>704 order by id")),
              QStringList({S("钱老师|QLS|1502|5|1||"), S("孙老师|SLS|1502|6|1||"), S("周老师|ZLS|0|7|1||")}));

    // An edit shows the stored group and keeps what the editor does not show.
    auto edit = open<Tfrmcourseteacherinfo>(1, S("course.teacher"), 701);
    EXPECT_EQ(edit->cbbgroup->text(), S("语文组"));
    EXPECT_EQ(edit->GroupId, 1501);
    EXPECT_EQ(edit->edtsequence->value(), 3);
    chooseGroup(*edit, S("数学组"));
    edit->btnokClick();
    EXPECT_EQ(edit->result(), QDialog::Accepted);
    // code is not among the fields open() loads, so T1 shows that a save does not blank a column
    // it was not given.
    EXPECT_EQ(column(S("select name,teacher_group_id,alias,code from course_teacher where id=701")),
              QStringList{S("张老师|1502|小张|T1")});
}

TEST_F(TeacherEditors, HostileNamesAreStoredAndFoundVerbatim)
{
    auto group = open<Tfrmcourseteachergroupinfo>(0);
    auto teacher = open<Tfrmcourseteacherinfo>(0);
    group->chkContinue->setChecked(true);
    teacher->chkContinue->setChecked(true);
    for (const QString &n : HostileNames()) {
        group->edtname->setText(n);
        group->btnokClick();
        // The teacher editor was opened before this group existed, so its chooser is reloaded for
        // chooseGroup to find the new name.
        teacher->LoadGroups();
        chooseGroup(*teacher, n);
        teacher->edtname->setText(n);
        teacher->btnokClick();
    }
    EXPECT_TRUE(messages.Texts.isEmpty()) << messages.Texts.join(S("\n")).toStdString();
    EXPECT_EQ(column(S("select name from course_teacher_group where id not in (1501,1502,1503) order by id")),
              HostileNames());
    // A teacher passes the join only if its group id leads to the group of the same name, which
    // shows that the chooser picked the right row each time.
    EXPECT_EQ(column(S("select t.name from course_teacher t join course_teacher_group g "
                       "on g.id=t.teacher_group_id where t.name=g.name order by t.id")),
              HostileNames());
    // The second time each is a duplicate.
    for (const QString &n : HostileNames()) {
        messages.Texts.clear();
        teacher->edtname->setText(n);
        teacher->btnokClick();
        EXPECT_EQ(messages.Texts, QStringList{BulletLine(S("教师名称[%1]已存在，请重新输入").arg(n))});
    }

    // And the list's search finds each alone.
    std::unique_ptr<Tfrmselcourseteacher> list(CreateForm<Tfrmselcourseteacher>());
    list->show();
    for (const QString &n : HostileNames()) {
        list->edttext->setText(n);
        list->Refresh();
        // Exactly one hit: a character of the name read as search syntax could bring other rows or
        // none.
        EXPECT_EQ(names(*list->MainData), QStringList{n}) << n.toStdString();
    }
}
