/*
 * Checks a drop-down tree filter over a memory table: ticks are made in the tree, Confirm takes
 * them over, and text and SQL condition are built from the confirmed nodes. A shared fixture
 * supplies two groups with three teachers. The tests follow ticks between parent and child,
 * searching, reopening and single choice, and confirm that the table itself stays unfiltered.
 */
#include "controls/SelFilterView.h"
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"

#include "support/Screenshot.h"

#include <QApplication>
#include <QTreeView>
#include <gtest/gtest.h>

namespace
{
// A shown form with the filter view on it and its table already filled. Both parent_id and the
// lft/rgt pair describe the same tree, so conditions by key and by range can be tested on the same
// rows; confirmed counts the SelOkClick signals.
struct TreeForm {
    QWidget form;
    TSelFilterView *view;
    TQMemTable list;
    int confirmed = 0;

    TreeForm()
    {
        list.AddField(QStringLiteral("id"), ftInteger);
        list.AddField(QStringLiteral("parent_id"), ftInteger);
        list.AddField(QStringLiteral("name"), ftString, 40);
        list.AddField(QStringLiteral("lft"), ftInteger);
        list.AddField(QStringLiteral("rgt"), ftInteger);
        list.Open();
        // A nested-set tree: 语文组 (1) holds 3 and 5; 数学组 (2) holds 7.
        list.AppendRecord({1, 0, QStringLiteral("语文组"), 1, 6});
        list.AppendRecord({3, 1, QStringLiteral("张老师"), 2, 3});
        list.AppendRecord({5, 1, QStringLiteral("李老师"), 4, 5});
        list.AppendRecord({2, 0, QStringLiteral("数学组"), 7, 10});
        list.AppendRecord({7, 2, QStringLiteral("王老师"), 8, 9});
        form.resize(400, 300);
        view = new TSelFilterView(&form);
        view->setGeometry(10, 10, 200, 24);
        view->SetEmptyValue(QStringLiteral("请选择教师"));
        view->SetupFields(QStringLiteral("name"), &list, 250, 300, QStringLiteral("id"), QStringLiteral("id"),
                          QStringLiteral("parent_id"));
        QObject::connect(view, &TSelFilterView::SelOkClick, [this](TSelFilterView *) { ++confirmed; });
        form.show();
    }
};
} // namespace

TEST(SelFilterView, ConditionsOfTheConfirmedNodes)
{
    TreeForm f;
    // Nothing is confirmed yet, so there is no condition, not even the leading "and".
    EXPECT_EQ(f.view->BuildCondition(true, QStringLiteral("teacher_id")), QString());
    f.view->SetNodeChecked(3, true);
    f.view->SetNodeChecked(5, true);
    EXPECT_TRUE(f.view->NodeChecked(1)); // both children ticked: the group follows
    f.view->SetNodeChecked(1, false);
    f.view->SetNodeChecked(3, true);
    f.view->SetNodeChecked(5, true);
    f.view->SetNodeChecked(1, false);
    EXPECT_FALSE(f.view->NodeChecked(5)); // unticking the group unticks its teachers
    f.view->SetNodeChecked(3, true);
    // 王老师 is the only child of 数学组, so ticking 7 also ticks 2; this is why the group appears in
    // the text and the condition below.
    f.view->SetNodeChecked(7, true);
    f.view->Confirm();
    EXPECT_EQ(f.view->text(), QStringLiteral("张老师,数学组,王老师"));
    EXPECT_EQ(f.view->BuildCondition(false, QStringLiteral("teacher_id")),
              QStringLiteral(" teacher_id = 3  or  teacher_id = 2  or  teacher_id = 7 "));

    f.view->Clear();
    EXPECT_EQ(f.view->text(), QStringLiteral("请选择教师"));
    f.view->SetNodeChecked(1, true);
    f.view->Confirm();
    // The group's range takes in its whole subtree.
    const QString range = f.view->BuildCondition(true, QStringLiteral("lft"), QStringLiteral("rgt"));
    // A child lies inside its parent's range: 2 to 3 and 4 to 5 are both within 1 to 6. Only the
    // start is compared, and the bracket count covers whatever follows it.
    EXPECT_TRUE(range.startsWith(QStringLiteral(" and ((  lft >= 1 and  rgt <= 6 ) ")));
    EXPECT_EQ(range.count('('), range.count(')'));
}

TEST(SelFilterView, ARemovedNodeContributesNothing)
{
    TreeForm f;
    // Ticked in the order 7, 3, yet the condition starts with 3: the nodes come out in tree order.
    f.view->SetNodeChecked(7, true);
    f.view->SetNodeChecked(3, true);
    f.view->Confirm();
    f.list.First();
    // Delete removes the current record, so the test must stop here if 7 was not found, or another
    // row would go.
    ASSERT_TRUE(f.list.Locate(QStringLiteral("id"), QVariant(7)));
    f.list.Delete();
    // 数学组 (2) was confirmed with its only teacher and stays.
    EXPECT_EQ(f.view->BuildCondition(false, QStringLiteral("teacher_id")),
              QStringLiteral(" teacher_id = 3  or  teacher_id = 2 "));
}

TEST(SelFilterView, SearchFiltersTheTreeNeverTheList)
{
    TreeForm f;
    f.view->ShowDropDown();
    ASSERT_TRUE(f.view->IsDropDown());
    f.view->SetSearchText(QStringLiteral("王"));
    // The search works on the view's own model; other users of the table still see five records
    // and no filter.
    EXPECT_EQ(f.list.RecordCount(), 5);
    EXPECT_TRUE(f.list.Filter().isEmpty());
    QAbstractItemModel *m = f.view->Tree()->model();
    ASSERT_EQ(m->rowCount(), 1); // 数学组, kept for its matching child
    EXPECT_EQ(m->rowCount(m->index(0, 0)), 1);
    f.view->SetSearchText(QString());
    EXPECT_EQ(m->rowCount(), 2);
}

TEST(SelFilterView, LongSearchTexts)
{
    TreeForm f;
    QStringList messages;
    TMessageWindows windows;
    // Collects the text instead of opening a box, which would wait for a user and block the test.
    windows.MessageBox = [&messages](const QString &text, const QString &, int) {
        messages << text;
        return 1;
    };
    SetMessageWindows(windows);
    f.view->ShowDropDown();
    QAbstractItemModel *m = f.view->Tree()->model();
    // The limit counts UTF-8 bytes, not characters, and these Chinese characters take three bytes
    // each. 17064 * 3 + 6 = 51198 lies just below 50 * 1024 = 51200, while 17067 * 3 + 6 = 51207
    // lies above it. The case before the refused one leaves no rows, so the two groups expected
    // there show that a refused text brings back the full tree.
    const struct {
        const char *what;
        QString text;
        int groups;   // top-level rows shown
        bool refused; // our message instead of a search
    } cases[] = {
        {"30,000 letters, no match", QString(30000, QLatin1Char('x')), 0, false},
        {"a name", QStringLiteral("王老师"), 1, false},
        {"just under 50 KB", QString(17064, QChar(0x738B)) + QStringLiteral("老师"), 0, false},
        {"over 50 KB", QString(17067, QChar(0x738B)) + QStringLiteral("老师"), 2, true},
    };
    for (const auto &c : cases) {
        messages.clear();
        f.view->SetSearchText(c.text);
        EXPECT_EQ(m->rowCount(), c.groups) << c.what;
        EXPECT_EQ(messages,
                  c.refused ? QStringList{QStringLiteral("查询内容超过50KB，请缩短后再查询")} : QStringList())
            << c.what;
    }
    // The lambda refers to the local message list, so it must be taken out before the test
    // returns.
    SetMessageWindows({});
}

TEST(SelFilterView, ReopeningShowsTheConfirmedTicksAgain)
{
    TreeForm f;
    f.view->ShowDropDown();
    f.view->SetNodeChecked(3, true);
    f.view->Confirm();
    EXPECT_FALSE(f.view->IsDropDown());
    f.view->ShowDropDown();
    // These ticks are only pending. Closing without Confirm drops them, and the next opening
    // starts from the confirmed node 3.
    f.view->SetNodeChecked(3, false);
    f.view->SetNodeChecked(7, true);
    EXPECT_EQ(f.view->CountText(), QStringLiteral("已勾选: 2 条")); // 王老师 and its group
    f.view->CloseDropDown();                                        // left without confirming
    f.view->ShowDropDown();
    EXPECT_TRUE(f.view->NodeChecked(3));
    EXPECT_FALSE(f.view->NodeChecked(7));
    const QImage img =
        Screenshot::save(f.view->DropDownWindow(), QStringLiteral("controls_sel_filter_dropdown"));
    EXPECT_TRUE(Screenshot::notBlank(img));
}

TEST(SelFilterView, KeysAndSizes)
{
    TreeForm f;
    // A width of 0 is ignored and the 250 from SetupFields stays.
    f.view->SetGridWidth(0);
    EXPECT_EQ(f.view->GridWidth(), 250);
    f.view->SetIsInt(false);
    f.view->SetNodeChecked(3, true);
    f.view->Confirm();
    // Without a field name the key field id is used.
    EXPECT_EQ(f.view->BuildCondition(false), QStringLiteral(" id = '3' "));
    f.view->SetIsInt(true);
    // IsQuoted wins over IsInt. The new setting shows without another Confirm, so the condition is
    // built afresh on each call.
    f.view->SetIsQuoted(true);
    EXPECT_EQ(f.view->BuildCondition(true), QStringLiteral(" and ( id = '3' )"));
    EXPECT_TRUE(f.view->ClearButton()->isVisible());
    f.view->Clear();
    EXPECT_FALSE(f.view->ClearButton()->isVisible());
}

TEST(SelFilterView, SingleChoiceWithoutCheckBoxes)
{
    TreeForm f;
    f.view->SetCheckBoxed(false);
    // Without check boxes a value set from code counts at once, with no Confirm. Opening and
    // confirming afterwards must keep that same node.
    f.view->SetValue(5);
    EXPECT_EQ(f.view->CurValue(), QVariant(5));
    EXPECT_EQ(f.view->BuildCondition(false, QStringLiteral("teacher_id")),
              QStringLiteral(" teacher_id = 5 "));
    f.view->ShowDropDown();
    f.view->Confirm();
    EXPECT_EQ(f.view->text(), QStringLiteral("李老师"));
    EXPECT_EQ(f.view->CurValue().toInt(), 5);
}
