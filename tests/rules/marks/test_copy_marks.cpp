// Copying the marks of one group onto others of its kind: targets listed
// without the source, values and group indexes kept, one row per slot,
// the targets' other marks kept, the refusals shown together.
#include "MarkDialogFixture.h"

#include "grids/launch/ToolDialogLaunchers.h"
#include "rules/marks/CopyMarksDialog.h"
#include "support/Screenshot.h"

#include <QPushButton>
#include <QTest>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

using CopyMarks = MarkDialogFixture;
} // namespace

// The source is left out of its own target list, so 1班 is missing from the three groups of the
// kind. The id and the kind are both set before LoadRows, which needs them to build the list.
TEST_F(CopyMarks, TargetsAreTheOtherGroupsOfTheKind)
{
    auto dlg = create<TCopyMarksDialog>("Tfrmcopydisableobject");
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->windowTitle(), S("复制禁排对象数据"));
    dlg->LoadRows(); // no source: nothing listed
    EXPECT_TRUE(names(*dlg->dsmain).isEmpty());
    dlg->SetRuleId(kClass1);
    dlg->SetRuleKind(1002);
    dlg->LoadRows();
    EXPECT_EQ(names(*dlg->dsmain), (QStringList{S("2班"), S("3班")}));
}

// A value is copied as it stands, so the course id 3100 arrives as 3100 and not as a plain mark.
// The source's taken-away row at 202 on Wednesday is not copied: neither target shows 202/3. 2班
// keeps its own mark at 203/4.
TEST_F(CopyMarks, EachMarkKeepsItsValueAndATargetKeepsItsOtherMarks)
{
    // 1班 fixes a public course (id 3100) on Tuesday's first lesson; 2班
    // holds a taken-away row at that slot and a mark of its own elsewhere.
    exec(QStringLiteral(
        "delete from course_disable_line where order_id in (1500,1501);"
        "insert into course_disable_line(order_id,section_period_id,weekly_id,is_schedule) values"
        " (1500,201,1,1),(1500,201,2,3100),(1500,202,3,0),"
        " (1501,201,2,0),(1501,203,4,1);"));
    auto dlg = create<TCopyMarksDialog>("Tfrmcopydisableobject");
    dlg->SetRuleId(kClass1);
    dlg->SetRuleKind(1002);
    dlg->LoadRows();
    tick(*dlg->dsmain, {kClass2, kClass3});
    dlg->btnokClick();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(messages.Boxes, QStringList{S("复制成功")});
    EXPECT_EQ(disableLines(kClass2), (QStringList{S("201/1=1"), S("201/2=3100"), S("203/4=1")}));
    EXPECT_EQ(disableLines(kClass3), (QStringList{S("201/1=1"), S("201/2=3100")}));
    // The taken-away row of 2班 took the copied value itself. A second row for the same slot would
    // make this 2.
    EXPECT_EQ(count(QStringLiteral("course_disable_line"),
                    QStringLiteral("order_id=1501 and section_period_id=201 and weekly_id=2")),
              1);
    // The source is unchanged.
    EXPECT_EQ(disableLines(kClass1), (QStringList{S("201/1=1"), S("201/2=3100"), S("202/3=0")}));
}

// The group index is part of what identifies a mark, so 201 on Monday can stand in group 1 and in
// group 2 at once. The target starts with three rows: that slot taken away in group 1, the same
// slot marked in group 2, and 301/3.
TEST_F(CopyMarks, ExclusionMarksKeepTheirPeriodGroupAndReviveTakenAwayRows)
{
    exec(QStringLiteral(
        "insert into course_mutex_line(order_id,group_index,section_period_id,weekly_id,is_mutex)"
        " values(2501,1,201,1,0),(2501,2,201,1,1),(2501,1,301,3,1);"));
    auto dlg = create<TCopyMarksDialog>("Tfrmcopymutexobject");
    EXPECT_EQ(dlg->windowTitle(), S("复制互斥对象数据"));
    dlg->SetRuleId(kPeriodRule);
    dlg->SetRuleKind(2202);
    dlg->LoadRows();
    EXPECT_EQ(names(*dlg->dsmain), (QStringList{S("英语|物理"), S("化学|生物")}));
    tick(*dlg->dsmain, {kPeriodRule2});
    dlg->btnokClick();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(mutexLines(kPeriodRule2), (QStringList{S("101/1=1#1"), S("201/1=1#1"), S("301/3=1#1"),
                                                     S("101/2=1#2"), S("201/1=1#2"), S("201/2=1#2")}));
    // The target's 3 rows and the source's 4 share one slot and group, so 3 + 4 - 1 = 6. That
    // shared row is the taken-away one, now set to 1.
    EXPECT_EQ(count(QStringLiteral("course_mutex_line"), QStringLiteral("order_id=2501")), 6);
    EXPECT_TRUE(mutexLines(kPeriodRule3).isEmpty());
}

// As in the dialog that clears marks, every refusal that applies goes into one window. Anything
// wrong with the source is named before the missing target.
TEST_F(CopyMarks, RefusalsAreShownTogetherAndNothingIsWritten)
{
    // A group with no lines at all, to act as a source that has nothing to copy.
    exec(QStringLiteral("insert into course_disable(id,name,disable_type) values(1504,'4班',1002);"));
    const struct {
        const char *name;
        int source;
        QList<int> targets;
        QStringList lines;
    } cases[] = {
        {"no source", 0, {}, {S("复制禁排对象组无效"), S("至少勾选一个要复制的禁排组")}},
        {"source without marks", 1504, {kClass2}, {S("该对象组无禁排，操作被取消")}},
        {"no target", kClass1, {}, {S("至少勾选一个要复制的禁排组")}},
        {"both", 1504, {}, {S("该对象组无禁排，操作被取消"), S("至少勾选一个要复制的禁排组")}},
    };
    const QStringList before = disableLines(kClass2);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        messages.Texts.clear();
        auto dlg = create<TCopyMarksDialog>("Tfrmcopydisableobject");
        dlg->SetRuleId(c.source);
        dlg->SetRuleKind(1002);
        dlg->LoadRows();
        tick(*dlg->dsmain, c.targets);
        dlg->btnokClick();
        EXPECT_NE(dlg->result(), QDialog::Accepted);
        QString expected;
        for (const QString &l : c.lines)
            expected += BulletLine(l);
        // Comparing the whole list also checks that there was exactly one window.
        EXPECT_EQ(messages.Texts, QStringList{expected});
        EXPECT_EQ(disableLines(kClass2), before);
        EXPECT_TRUE(disableLines(1504).isEmpty());
    }
}

// The dialog still shows 3班 as ticked although its header row is gone. The targets therefore have
// to be looked up again on OK, or marks would be stored for a rule that no longer exists. The
// message names the group, so the user knows which one to leave out.
TEST_F(CopyMarks, ATargetDeletedInAnotherWindowGetsNoMarks)
{
    auto dlg = create<TCopyMarksDialog>("Tfrmcopydisableobject");
    dlg->SetRuleId(kClass1);
    dlg->SetRuleKind(1002);
    dlg->LoadRows();
    tick(*dlg->dsmain, {kClass2, kClass3});
    exec(QStringLiteral("delete from course_disable where id=1503;"));
    dlg->btnokClick();
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(messages.Texts, QStringList{BulletLine(S("对象组[3班]已在其他窗口删除，操作被取消"))});
    EXPECT_EQ(count(QStringLiteral("course_disable_line"), QStringLiteral("order_id=1503")), 0);
}

TEST_F(CopyMarks, AFailedLookUpOfTheTargetsWritesNothing)
{
    auto dlg = create<TCopyMarksDialog>("Tfrmcopydisableobject");
    dlg->SetRuleId(kClass1);
    dlg->SetRuleKind(1002);
    dlg->LoadRows();
    // Listing and ticking come before the break, so the only read that fails is the one made by
    // the OK click.
    tick(*dlg->dsmain, {kClass2, kClass3});
    const QStringList before = disableLines(kClass2);
    // The rule headers cannot be read: whether a target is gone is unknown.
    breakReadsOf("course.disable");
    dlg->btnokClick();
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    EXPECT_FALSE(messages.Boxes.contains(S("复制成功")));
    EXPECT_EQ(messages.Texts.size(), 1); // the data layer's reason
    EXPECT_EQ(disableLines(kClass2), before);
    EXPECT_TRUE(disableLines(kClass3).isEmpty());
}

// The name given to the launcher appears in the caption, and the kind decides which groups can be
// ticked. The target has no marks of its own, so after the copy its lines must equal those of the
// source, group indexes included.
TEST_F(CopyMarks, LauncherGivesSourceKindAndCaption)
{
    AnswerNext<TCopyMarksDialog>([](TCopyMarksDialog *d) {
        EXPECT_EQ(d->windowTitle(), S("复制对象组[互斥组]的互斥到其它对象组"));
        EXPECT_EQ(d->SourceId(), kPeriodRule);
        tick(*d->dsmain, {kPeriodRule3});
        QTest::qWait(20);
        const QImage img = Screenshot::save(d, QStringLiteral("rules_copy_marks_dialog"));
        EXPECT_TRUE(Screenshot::notBlank(img));
        QTest::mouseClick(d->btnok, Qt::LeftButton);
    });
    EXPECT_TRUE(ShowCopyMutexGroupDialog(kPeriodRule, 2202, S("互斥组")));
    EXPECT_EQ(mutexLines(kPeriodRule3), mutexLines(kPeriodRule));
}
