// The tree helper: images, selection painting, copy, check box clicks.
#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTreeModel.h"
#include "core/ui/Clipboard.h"
#include "shell/datagrid/BaseDBTreeFun.h"
#include "shell/datagrid/BaseMenu.h"
#include "support/Screenshot.h"

#include <QMenu>
#include <QStyle>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace
{

// Drives a TBaseDBTreeFun against real QTreeView widgets over one in-memory table whose rows form
// a small tree. The table's cursor and the view's current node are the shared state: the first
// test moves each and checks that the other follows, while the second clicks at computed pixel
// positions and reads the tick back from the table. Both bind the view and the table before
// showing and expanding the tree, since node rectangles and the screenshot need a laid-out view.
class TreeHelperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        t.AddField(QStringLiteral("id"), ftInteger);
        t.AddField(QStringLiteral("parent_id"), ftInteger);
        t.AddField(QStringLiteral("name"), ftWideString);
        t.AddField(QStringLiteral("img_state"), ftInteger);
        t.AddField(QStringLiteral("checked"), ftInteger);
        t.Open();
        // Parent 0 matches no id, so records 1 and 5 become roots. Ids equal the 1-based record
        // numbers, which lets the tests use one number for IndexOfKey and for RecNo.
        t.AppendRecord({1, 0, QStringLiteral("初中部"), 3, 0});
        t.AppendRecord({2, 1, QStringLiteral("初一"), 3, 0});
        t.AppendRecord({3, 2, QStringLiteral("初一(1)班"), 4, 0});
        t.AppendRecord({4, 2, QStringLiteral("初一(2)班"), 4, 0});
        t.AppendRecord({5, 0, QStringLiteral("高中部"), 3, 0});
    }
    TQMemTable t;
};

TEST_F(TreeHelperTest, PlainTreeFollowsTheCursorAndCopiesTheFocusedText)
{
    TBaseDBTreeFun h;
    QTreeView tree;
    tree.resize(260, 200);
    h.PaintSelected = true;
    h.SetTree(&tree);
    h.BindTreeData(&t, QStringLiteral("name"), QStringLiteral("img_state"), QStringLiteral("id"),
                   QStringLiteral("parent_id"), QStringLiteral("id"));
    EXPECT_FALSE(h.DefaultImages) << "an image field was given";
    h.Menu()->AddItem(QStringLiteral("复制当前内容"), QStringLiteral("CopyCurText"), false);
    tree.show();
    tree.expandAll();

    // Seeding a known text makes a copy without a focused node visible: an unwanted copy would
    // replace it.
    SetClipboardText(QStringLiteral("不变"));
    h.PopupCommand(QStringLiteral("CopyCurText"));
    EXPECT_EQ(GetClipboardText(), QStringLiteral("不变")) << "no focused node";

    int focus = 0;
    h.OnFocusChanged = [&] { ++focus; };
    // First the cursor moves and the view must follow, then the view moves and the cursor must
    // follow.
    t.SetRecNo(3);
    EXPECT_EQ(tree.currentIndex().data().toString(), QStringLiteral("初一(1)班"));
    tree.setCurrentIndex(h.TreeModel()->IndexOfKey(4));
    EXPECT_EQ(t.RecNo(), 4);
    EXPECT_GE(focus, 1);
    h.Menu()->Items().value(QStringLiteral("CopyCurText"))->trigger();
    EXPECT_EQ(GetClipboardText(), QStringLiteral("初一(2)班"));
    QStringList others;
    // A command the helper does not carry out itself is handed on by name.
    h.OnPopupCommand = [&](const QString &n) { others << n; };
    h.PopupCommand(QStringLiteral("asrefresh"));
    EXPECT_EQ(others, QStringList({QStringLiteral("asrefresh")}));
    QTest::qWait(20);
    EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(&tree, QStringLiteral("tree_helper_selected"))));
}

TEST_F(TreeHelperTest, ACheckBoxClickIsReportedOnceAfterTheTickButALabelClickIsNot)
{
    TBaseDBTreeFun h;
    QTreeView tree;
    tree.resize(260, 200);
    h.SetCheckTree(&tree);
    h.BindCheckTreeData(&t, QStringLiteral("name"), QStringLiteral("checked"), QString(),
                        QStringLiteral("id"), QStringLiteral("parent_id"), QStringLiteral("id"));
    EXPECT_TRUE(h.DefaultImages);
    tree.show();
    tree.expandAll();
    QTest::qWait(10);
    int clicks = 0;
    // Starts at -1 so that a callback that never ran differs from one that read 0 or 1.
    int tickedWhenTold = -1;
    h.OnCheckBoxClick = [&] {
        ++clicks;
        // The callback looks up record 5 itself; reading 1 there proves the tick was already in
        // the table when the click was reported.
        t.SetRecNo(5);
        tickedWhenTold = t.FieldByName(QStringLiteral("checked"))->AsInteger();
    };
    const QModelIndex node = h.CheckTreeModel()->IndexOfKey(5);
    const QRect r = tree.visualRect(node);
    // The style computes the check box position from the item rectangle and features, so the click
    // does not depend on one style's metrics.
    QStyleOptionViewItem opt;
    opt.initFrom(&tree);
    opt.rect = r;
    opt.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    const QRect box = tree.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, &tree);
    // Ten pixels inside the right edge is still in the row but clear of the box. The wait lets a
    // delayed report arrive before counting.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(r.right() - 10, r.center().y()));
    QTest::qWait(10);
    EXPECT_EQ(clicks, 0);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, box.center());
    QTest::qWait(10);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(tickedWhenTold, 1);
}

} // namespace
