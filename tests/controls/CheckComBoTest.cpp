/*
 * Drives a combo box whose drop-down holds check boxes, with row 0 as an "all" row that mirrors
 * the other rows. The tests fill a new box, tick rows by index, through ToggleItem or on the list
 * widget, then compare the count, the joined text and the condition string. The "all" row has to
 * be added first, since the other rows are then addressed from index 1.
 */
#include "controls/CheckComBo.h"

#include "support/Screenshot.h"

#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
// Gives row 0 an empty value and the n rows after it a value equal to their index, so index 3
// holds "3".
void Fill(TCheckComBo &c, int n)
{
    c.AddItem(QStringLiteral("全部"), QString());
    for (int i = 1; i <= n; ++i)
        c.AddItem(QStringLiteral("星期%1").arg(i), QString::number(i));
}
} // namespace

TEST(CheckComBo, TheAllItemFollowsTheOthers)
{
    TCheckComBo c;
    Fill(c, 3);
    c.SetChecked(1, true);
    c.SetChecked(2, true);
    EXPECT_FALSE(c.IsChecked(0));
    // This tick completes rows 1 to 3, and row 0 turns on although nobody set it.
    c.SetChecked(3, true);
    EXPECT_TRUE(c.IsChecked(0));
    EXPECT_TRUE(c.IsSelAll());
    c.SetChecked(2, false);
    EXPECT_FALSE(c.IsChecked(0));
    c.SetAllChecked(true);
    // Row 0 is left out of the count, hence 3 and not 4.
    EXPECT_EQ(c.CheckedCount(), 3);
    EXPECT_TRUE(c.IsChecked(0));
    c.SetAllChecked(false);
    EXPECT_EQ(c.CheckedCount(), 0);
    EXPECT_FALSE(c.IsChecked(0));
    c.SetChecked(0, true); // index 0 is ignored
    EXPECT_FALSE(c.IsChecked(0));
    EXPECT_FALSE(c.IsChecked(99));
}

TEST(CheckComBo, OnlyTheAllItemGivesNoCondition)
{
    TCheckComBo c;
    c.AddItem(QStringLiteral("全部"), QString());
    // With no rows behind it, the "all" row does not make zero ticks out of zero count as a full
    // selection.
    EXPECT_FALSE(c.IsSelAll());
    c.SetAllChecked(true);
    EXPECT_EQ(c.BuildCondition(true), QString());
}

TEST(CheckComBo, TextAndConditionFollowTheTicks)
{
    TCheckComBo c;
    c.SetEmptyValue(QStringLiteral("选择星期"));
    c.resize(300, 24);
    Fill(c, 3);
    EXPECT_EQ(c.text(), QStringLiteral("选择星期"));
    c.SetFieldName(QStringLiteral("weekly_id"));
    c.SetIsInt(true);
    c.SetChecked(1, true);
    c.SetChecked(3, true);
    EXPECT_EQ(c.SelectionText(), QStringLiteral("星期1,星期3"));
    EXPECT_EQ(c.text(), QStringLiteral("星期1,星期3"));
    // The terms use the values 1 and 3, not the captions, and stay unquoted after SetIsInt(true).
    // The double spaces belong to the exact string.
    EXPECT_EQ(c.BuildCondition(true), QStringLiteral(" and ( weekly_id = 1  or weekly_id = 3  ) "));
}

TEST(CheckComBo, AddItemHonoursItsStateAndKeepsEarlierTicks)
{
    TCheckComBo c;
    Fill(c, 2);
    c.SetChecked(1, true);
    // Fill took indices 0 to 2, so this row lands at index 3.
    c.AddItem(QStringLiteral("星期3"), QStringLiteral("3"), true);
    EXPECT_TRUE(c.IsChecked(1));
    EXPECT_TRUE(c.IsChecked(3));
    EXPECT_FALSE(c.IsChecked(2));
    c.SetItems({QStringLiteral("全部"), QStringLiteral("一")}); // replacing the items unticks all
    EXPECT_EQ(c.CheckedCount(), 0);
}

TEST(CheckComBo, ToggleHasNoLengthLimitAndTheEditElides)
{
    TCheckComBo c;
    c.resize(120, 24);
    c.AddItem(QStringLiteral("全部"), QString());
    for (int i = 1; i <= 40; ++i)
        c.AddItem(QStringLiteral("很长的项目名称第%1项").arg(i), QString::number(i));
    for (int i = 1; i <= 40; ++i)
        c.ToggleItem(i, true);
    EXPECT_EQ(c.CheckedCount(), 40);
    // Nine names of 10 characters, 31 of 11 and 39 commas make 470 characters.
    EXPECT_GT(c.SelectionText().size(), 256);
    EXPECT_LT(c.text().size(), c.SelectionText().size());
    c.ToggleItem(1, true); // already there: nothing changes
    EXPECT_EQ(c.CheckedCount(), 40);
    c.ToggleItem(2, false);
    EXPECT_FALSE(c.IsChecked(2));
    // Names such as 第12项 cannot match by accident, because 第 must stand right before the 2.
    EXPECT_FALSE(c.SelectionText().contains(QStringLiteral("第2项,")));
}

TEST(CheckComBo, DropDownLinesAcceptsSixToThirty)
{
    TCheckComBo c;
    for (int v : {5, 31, 0})
        c.SetDropDownLines(v);
    EXPECT_EQ(c.DropDownLines(), 6);
    c.SetDropDownLines(30);
    EXPECT_EQ(c.DropDownLines(), 30);
}

TEST(CheckComBo, DropDownHeightFollowsTheItemCountAndClicksTick)
{
    QWidget form;
    form.resize(400, 300);
    auto *c = new TCheckComBo(&form);
    c->setGeometry(10, 10, 200, 24);
    c->AddItem(QStringLiteral("全部"), QString());
    for (int i = 1; i < 20; ++i)
        c->AddItem(QStringLiteral("项%1").arg(i), QString::number(i));
    form.show();
    c->DropDown();
    ASSERT_TRUE(c->IsDropDown());
    const int rowHeight = c->CheckList()->sizeHintForRow(0);
    // The "all" row and 19 others make 20 rows, yet the window is 21 rows high plus 15 pixels.
    EXPECT_EQ(c->DropDownWindow()->height(), 21 * rowHeight + 15);
    EXPECT_EQ(c->DropDownWindow()->width(), 200);
    // Unlike SetChecked(0, true), which is ignored, a tick on the list's own row 0 ticks every
    // row.
    c->CheckList()->item(0)->setCheckState(Qt::Checked); // as a click on the box does
    EXPECT_TRUE(c->IsSelAll());
    const QImage img = Screenshot::save(c->DropDownWindow(), QStringLiteral("controls_check_combo_dropdown"));
    EXPECT_TRUE(Screenshot::notBlank(img));
    int closeUps = 0;
    QObject::connect(c, &TCheckComBo::CloseUp, [&](QWidget *) { ++closeUps; });
    QTest::keyClick(c->CheckList(), Qt::Key_Escape);
    EXPECT_FALSE(c->IsDropDown());
    // Closing with Escape does not emit CloseUp.
    EXPECT_EQ(closeUps, 0);
}
