/*
 * Covers five small widgets, one test for each: a caption with a copy action, an edit that changes
 * colour with focus, a scroll box that hands keys on, a numbered grid and a tree with group header
 * and footer. The tests drive them by events, signals or direct calls and read back palette,
 * pixels, geometry or clipboard. Clipboard and colour table outlive a single widget, so the tests
 * that use them first put them into a known state.
 */
#include "controls/ButtonEditCopy.h"
#include "controls/ColorEdit.h"
#include "controls/DistributionCell.h"
#include "controls/GroupHeaderTree.h"
#include "controls/LazScrollBox.h"
#include "core/ui/Clipboard.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

TEST(ButtonEditCopy, CopiesTheTrimmedTextButNotABlankOne)
{
    TButtonEditCopy edit;
    // A known clipboard text first: a blank caption must leave it there instead of replacing it
    // with an empty string.
    SetClipboardText(QStringLiteral("earlier"));
    edit.SetCaption(QStringLiteral("   \t "));
    edit.CopyButton()->trigger();
    EXPECT_EQ(GetClipboardText(), QStringLiteral("earlier"));
    edit.SetCaption(QStringLiteral("  张三 "));
    edit.CopyButton()->trigger();
    EXPECT_EQ(GetClipboardText(), QStringLiteral("张三"));
}

TEST(ColorEdit, YellowWhileFocused)
{
    QWidget form;
    auto *edit = new TColorEdit(&form);
    auto *other = new QLineEdit(&form);
    other->move(0, 40);
    form.show();
    // Qt gives keyboard focus only inside the active window, so without this the setFocus calls
    // would not lead to the focus change that recolours the edit.
    QApplication::setActiveWindow(&form);
    edit->setFocus();
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(Qt::yellow));
    other->setFocus();
    EXPECT_NE(edit->palette().color(QPalette::Base), QColor(Qt::yellow));
}

TEST(LazScrollBox, KeysReachTheChildrenAndScrollingIsTold)
{
    TLazScrollBox box;
    box.resize(100, 100);
    auto *content = new QWidget;
    // The content is four times as high as the box, which gives the scroll bar a range that
    // includes 50.
    content->resize(100, 400);
    auto *a = new QLineEdit(content);
    auto *b = new QLineEdit(content);
    b->move(0, 40);
    box.setWidget(content);
    box.show();
    // The key goes to the box itself, not to a child, and both edits must receive it.
    QTest::keyClick(&box, Qt::Key_X);
    EXPECT_EQ(a->text(), QStringLiteral("x"));
    EXPECT_EQ(b->text(), QStringLiteral("x"));
    int scrolled = 0;
    QObject::connect(&box, &TLazScrollBox::AfterScroll, [&](TLazScrollBox *) { ++scrolled; });
    box.verticalScrollBar()->setValue(50);
    EXPECT_EQ(scrolled, 1);
}

TEST(DistributionCell, NumbersAndAnEmptyColourTable)
{
    TDistributionCell grid;
    grid.setColumnCount(3);
    grid.setRowCount(2);
    // Numbers run row by row from 1: row 1, column 2 of three columns is 1 * 3 + 2 + 1 = 6.
    EXPECT_EQ(grid.CellNumber(1, 2), 6);
    grid.resize(300, 200);
    // The colour table is static and shared by the grids. Painting has to cope with it empty, and
    // it is emptied again at the end so that no later test sees these colours.
    TDistributionCell::DistributionColors().clear();
    const QImage blank = grid.viewport()->grab().toImage();
    TDistributionCell::DistributionColors() = {
        {Qt::green, Qt::cyan}, {Qt::yellow, Qt::white}, {Qt::gray, Qt::blue}};
    grid.SetCurPos(5);
    const QImage filled = grid.viewport()->grab().toImage();
    EXPECT_NE(blank.pixelColor(40, 60), filled.pixelColor(40, 60));
    EXPECT_EQ(filled.pixelColor(40, 60), QColor(Qt::green));
    int changes = 0;
    // The signal passes column before row, the reverse of setCurrentCell(row, column). The counter
    // proves that the checks in the lambda ran at all.
    QObject::connect(&grid, &TDistributionCell::ChangeCellClick, [&](TDistributionCell *, int col, int row) {
        ++changes;
        EXPECT_EQ(col, 2);
        EXPECT_EQ(row, 1);
    });
    grid.setCurrentCell(1, 2);
    EXPECT_EQ(grid.grid_id(), 6);
    EXPECT_EQ(changes, 1);
    TDistributionCell::DistributionColors().clear();
}

TEST(GroupHeaderTree, GroupsFollowAndSpreadTheirColumns)
{
    QWidget form;
    form.resize(500, 400);
    auto *tree = new TVirtualQRVDBTreeEx(&form);
    tree->setObjectName(QStringLiteral("tvStat"));
    QStandardItemModel model(2, 3);
    tree->setModel(&model);
    tree->setGeometry(10, 60, 400, 200);
    for (int c = 0; c < 3; ++c)
        tree->setColumnWidth(c, 100);
    // Column 0 forms group 0; columns 1 and 2 share group 1, whose section is therefore 100 + 100
    // = 200 wide.
    tree->SetColumnGroup(0, 0);
    tree->SetColumnGroup(1, 1);
    tree->SetColumnGroup(2, 1);
    tree->SetColumnLimits(1, 50, 120);
    tree->SetColumnLimits(2, 50, 110);
    tree->SetGroupHeader(
        TVirtualQRVDBTreeEx::NewHeaderControl({QStringLiteral("班级"), QStringLiteral("课时")}));
    tree->SetFooter(TVirtualQRVDBTreeEx::NewHeaderControl({"", "", ""}));
    EXPECT_EQ(tree->GroupHeader()->objectName(), QStringLiteral("tvStat_GroupHeader"));
    EXPECT_EQ(tree->GroupHeader()->sectionSize(1), 200);
    // QRect::bottom() is the last row inside the rectangle, so one more is the first row below it:
    // the header ends exactly where the tree begins.
    EXPECT_EQ(tree->GroupHeader()->geometry().bottom() + 1, tree->y());
    EXPECT_EQ(tree->Footer()->y(), tree->y() + tree->height());

    // 215 fits under the limits 120 + 110 = 230, so the two columns take up the full width between
    // them.
    tree->TrackGroupSection(1, 215);
    EXPECT_EQ(tree->columnWidth(1) + tree->columnWidth(2), 215);
    tree->TrackGroupSection(1, 400); // wider than the columns can grow: stops at their limits
    EXPECT_EQ(tree->columnWidth(1), 120);
    EXPECT_EQ(tree->columnWidth(2), 110);
    EXPECT_EQ(tree->Footer()->sectionSize(2), 110);

    tree->TrackFooterSection(0, 80);
    EXPECT_EQ(tree->columnWidth(0), 80);
    EXPECT_EQ(tree->GroupHeader()->sectionSize(0), 80);
    tree->setObjectName(QStringLiteral("tvOther"));
    EXPECT_EQ(tree->Footer()->objectName(), QStringLiteral("tvOther_Footer"));
}
