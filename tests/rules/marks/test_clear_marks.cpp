// Clearing the marks of ticked rule groups at the chosen kinds of period:
// the groups listed, the period kinds, the refusals shown together, both
// period groups of an exclusion, and the dialog opened by its launcher.
#include "MarkDialogFixture.h"

#include "grids/launch/ToolDialogLaunchers.h"
#include "rules/marks/ClearMarksDialog.h"
#include "support/Screenshot.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

using ClearMarks = MarkDialogFixture;
} // namespace

// One dialog class serves both tables. The form name given to create() decides the caption, and
// together with the kind it decides which groups are listed.
TEST_F(ClearMarks, ListsEveryGroupOfItsKindActiveOrNot)
{
    auto dlg = create<TClearMarksDialog>("Tfrmcleardisableobject");
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->windowTitle(), S("选择要清空对象组禁排数据"));
    // isVisibleTo tells whether the box would show if the dialog did, so the dialog need not be
    // opened.
    EXPECT_FALSE(dlg->chkContinue->isVisibleTo(dlg.get()));
    EXPECT_TRUE(names(*dlg->dsmain).isEmpty()); // no kind yet
    // The kind has to be set before LoadRows, which reads the groups of that kind.
    dlg->SetRuleKind(1002);
    dlg->LoadRows();
    EXPECT_EQ(names(*dlg->dsmain), (QStringList{S("1班"), S("2班"), S("3班")}));

    auto mutex = create<TClearMarksDialog>("Tfrmclearmutexobject");
    ASSERT_TRUE(mutex);
    EXPECT_EQ(mutex->windowTitle(), S("选择要清空对象组互斥数据"));
    mutex->SetRuleKind(2202);
    mutex->LoadRows();
    EXPECT_EQ(names(*mutex->dsmain), (QStringList{S("语文|数学"), S("英语|物理"), S("化学|生物")}));
}

// Each round starts from the same four marks and ticks one kind of period, then all three. Regular
// lessons cover morning and afternoon alike, so that box removes both 201 and 301. The groups that
// were not ticked hold the same four marks throughout, which would show a delete that reached too
// far.
TEST_F(ClearMarks, RemovesTheTickedGroupsMarksAtTheChosenKindsOfPeriod)
{
    // Written as disableLines gives them, "period/weekday=value". The weekday is the hundreds
    // digit of the period, which the insert below relies on.
    const QStringList all{S("101/1=1"), S("201/2=1"), S("301/3=1"), S("501/5=1")};
    const struct {
        const char *name;
        bool morning, regular, evening;
        QStringList kept;
    } cases[] = {
        {"morning reading only", true, false, false, {S("201/2=1"), S("301/3=1"), S("501/5=1")}},
        {"regular lessons only", false, true, false, {S("101/1=1"), S("501/5=1")}},
        {"evening study only", false, false, true, {S("101/1=1"), S("201/2=1"), S("301/3=1")}},
        {"all three", true, true, true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The round before has removed some of the marks, so the four are stored afresh.
        exec(QStringLiteral("delete from course_disable_line where order_id=%1;").arg(kClass1));
        for (const QString &slot : all) {
            const int period = slot.section(QLatin1Char('/'), 0, 0).toInt();
            // The first part of the slot text is the period, and dividing it by 100 gives the
            // weekday: "301/3=1" becomes period 301 on weekday 3.
            exec(QStringLiteral(
                     "insert into course_disable_line(order_id,section_period_id,weekly_id,is_schedule)"
                     " values(%1,%2,%3,1);")
                     .arg(kClass1)
                     .arg(period)
                     .arg(period / 100));
        }
        // Boxes from earlier rounds would otherwise make the comparison with a single message
        // fail.
        messages.Boxes.clear();
        auto dlg = create<TClearMarksDialog>("Tfrmcleardisableobject");
        dlg->SetRuleKind(1002);
        dlg->LoadRows();
        tick(*dlg->dsmain, {kClass1});
        dlg->chkmorningselfstudy->setChecked(c.morning);
        dlg->chkregular->setChecked(c.regular);
        dlg->chkeveningselfstudy->setChecked(c.evening);
        dlg->btnokClick();
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        // Saved is checked beside the result, as a second sign that the clearing was carried out.
        EXPECT_TRUE(dlg->Saved);
        EXPECT_EQ(messages.Boxes, QStringList{S("清除成功")});
        EXPECT_EQ(disableLines(kClass1), c.kept);
        // Untouched: the unticked group of the kind and the other kind.
        EXPECT_EQ(disableLines(kClass2), all);
        EXPECT_EQ(disableLines(kTeacher), all);
    }
}

// Both conditions are tested before anything is shown, so a user with two omissions sees them in
// one window. The missing group comes before the missing period.
TEST_F(ClearMarks, RefusalsAreShownTogetherAndNothingIsDeleted)
{
    const QStringList before = disableLines(kClass1);
    const struct {
        const char *name;
        bool tickGroup, anyBox;
        QStringList lines;
    } cases[] = {
        {"no group", false, true, {S("至少勾选一个要清空对象禁排组")}},
        {"no period", true, false, {S("请选择清空时段，操作被取消")}},
        {"neither", false, false, {S("至少勾选一个要清空对象禁排组"), S("请选择清空时段，操作被取消")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        messages.Texts.clear();
        auto dlg = create<TClearMarksDialog>("Tfrmcleardisableobject");
        dlg->SetRuleKind(1002);
        dlg->LoadRows();
        if (c.tickGroup)
            tick(*dlg->dsmain, {kClass1});
        for (QCheckBox *b : {dlg->chkmorningselfstudy, dlg->chkregular, dlg->chkeveningselfstudy})
            b->setChecked(c.anyBox);
        dlg->btnokClick();
        EXPECT_NE(dlg->result(), QDialog::Accepted);
        // Ends the test here if there is no window or more than one, since first() below needs an
        // entry.
        ASSERT_EQ(messages.Texts.size(), 1);
        // The window holds one bullet line per refusal, joined in the order of the case's list.
        QString expected;
        for (const QString &l : c.lines)
            expected += BulletLine(l);
        EXPECT_EQ(messages.Texts.first(), expected);
        EXPECT_EQ(disableLines(kClass1), before);
    }

    // After a refusal the same dialog clears once the choice is complete.
    auto dlg = create<TClearMarksDialog>("Tfrmcleardisableobject");
    dlg->SetRuleKind(1002);
    dlg->LoadRows();
    tick(*dlg->dsmain, {kClass1});
    for (QCheckBox *b : {dlg->chkmorningselfstudy, dlg->chkregular, dlg->chkeveningselfstudy})
        b->setChecked(false);
    // A refused click leaves the dialog open with the ticked group kept, so only the boxes need to
    // be set before the second click.
    dlg->btnokClick();
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    for (QCheckBox *b : {dlg->chkmorningselfstudy, dlg->chkregular, dlg->chkeveningselfstudy})
        b->setChecked(true);
    dlg->btnokClick();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_TRUE(disableLines(kClass1).isEmpty());
}

// Without self-study there is no choice to offer, so the three boxes are hidden but stay ticked.
// The groups still hold marks at 101 and 501 from before, and these have to go as well: a hidden
// box left unticked would keep marks the user could not clear.
TEST_F(ClearMarks, WithoutSelfStudyNoBoxShowsAndEveryTeachingPeriodIsCleared)
{
    // Must come before create(), so that the dialog is built with the self-study counts at 0.
    exec(QStringLiteral("update res_config set keyvalue='0' where keyname in"
                        " ('asmorningsessioncountselfstudy','aseveningsessioncountselfstudy');"));
    auto dlg = create<TClearMarksDialog>("Tfrmcleardisableobject");
    for (QCheckBox *b : {dlg->chkmorningselfstudy, dlg->chkregular, dlg->chkeveningselfstudy}) {
        EXPECT_FALSE(b->isVisibleTo(dlg.get())) << b->objectName().toStdString();
        EXPECT_TRUE(b->isChecked());
    }
    dlg->SetRuleKind(1002);
    dlg->LoadRows();
    tick(*dlg->dsmain, {kClass1, kClass2});
    dlg->btnokClick();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_TRUE(disableLines(kClass1).isEmpty());
    EXPECT_TRUE(disableLines(kClass2).isEmpty());
    EXPECT_EQ(disableLines(kTeacher).size(), 4);
}

// A period exclusion keeps its marks in two groups, shown by mutexLines after the # sign. The
// chosen kinds of period apply to both: the 201 marks leave group 1 and group 2, while 101 stays
// in each.
TEST_F(ClearMarks, ClearingAPeriodExclusionEmptiesBothPeriodGroups)
{
    // Gives a second rule of the kind a mark at a regular lesson. That rule is not ticked, so its
    // mark must survive.
    exec(QStringLiteral(
        "insert into course_mutex_line(order_id,group_index,section_period_id,weekly_id,is_mutex)"
        " values(2501,1,201,4,1);"));
    auto dlg = create<TClearMarksDialog>("Tfrmclearmutexobject");
    dlg->SetRuleKind(2202);
    dlg->LoadRows();
    tick(*dlg->dsmain, {kPeriodRule});
    // Only the self-study boxes are cleared here, as the regular box is ticked from the start.
    dlg->chkmorningselfstudy->setChecked(false);
    dlg->chkeveningselfstudy->setChecked(false);
    dlg->btnokClick();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    // The regular period went from both groups; the morning reading stayed.
    EXPECT_EQ(mutexLines(kPeriodRule), (QStringList{S("101/1=1#1"), S("101/2=1#2")}));
    EXPECT_EQ(mutexLines(kPeriodRule2), QStringList{S("201/4=1#1")});
}

TEST_F(ClearMarks, LauncherRunsTheDialogAndAnswersOk)
{
    // The handler ticks a group without loading anything itself, so the launcher must have set the
    // kind and filled the list before showing the dialog. The period boxes are left ticked, so all
    // four marks of the group go.
    AnswerNext<TClearMarksDialog>([](TClearMarksDialog *d) {
        EXPECT_EQ(d->RuleKind(), 1002);
        tick(*d->dsmain, {kClass2});
        QTest::qWait(20);
        const QImage img = Screenshot::save(d, QStringLiteral("rules_clear_marks_dialog"));
        EXPECT_TRUE(Screenshot::notBlank(img));
        QTest::mouseClick(d->btnok, Qt::LeftButton);
    });
    EXPECT_TRUE(ShowClearDisableDialog(1002));
    EXPECT_TRUE(disableLines(kClass2).isEmpty());
    EXPECT_EQ(disableLines(kClass1).size(), 4);

    // 关闭 writes nothing and answers false.
    AnswerNext<TClearMarksDialog>([](TClearMarksDialog *d) {
        // A group is ticked first so that 关闭 has a complete choice to throw away. The four marks
        // would be lost if the button cleared after all.
        tick(*d->dsmain, {kClass1});
        QTest::mouseClick(d->btncancel, Qt::LeftButton);
    });
    EXPECT_FALSE(ShowClearDisableDialog(1002));
    EXPECT_EQ(disableLines(kClass1).size(), 4);
}
