// The menu bar as built from the workbook the program carries.
#include "SysMenuResource.h"
#include "core/data/QMemTable.h"
#include "core/xls/XLShelper.h"
#include "shell/frmMain.h"
#include "shell/menu/MenuApi.h"
#include "shell/registry/ViewRegistry.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace
{
// The path is fixed at compile time through CS_TESTS_DIR, so the source tree has to be present
// when the test runs.
QString SourceTsv()
{
    return QStringLiteral(CS_TESTS_DIR "/../resources/menu/sysmenu.tsv");
}

QStringList BarTitles(QMenuBar &bar)
{
    QStringList t;
    for (QAction *a : bar.actions())
        t << a->text();
    return t;
}

// Records what the menu sends through "asDoGlimsUI".
struct MenuFixture : ::testing::Test {
    void SetUp() override
    {
        main = std::make_unique<TfrmMain>();
        // Takes the place of opening views: each request ends up in sent as view id and index. The
        // lambda holds this, so TearDown() has to remove it before the fixture is gone.
        TfrmMain::SetGlimsUIDispatcher([this](int id, int index) { sent.append({id, index}); });
        TfrmMain::SetExceptLocalMenuFilter(&BuildExceptLocalMenuFilter);
    }
    void TearDown() override
    {
        TfrmMain::SetGlimsUIDispatcher({});
        TfrmMain::SetExceptLocalMenuFilter({});
    }
    std::unique_ptr<TfrmMain> main;
    QList<std::pair<int, int>> sent;
};
} // namespace

TEST(MenuWorkbook, ReadsBackCellByCellAsItsSource)
{
    QFile tsv(SourceTsv());
    ASSERT_TRUE(tsv.open(QIODevice::ReadOnly | QIODevice::Text)) << SourceTsv().toStdString();
    // Skipping empty parts drops the piece after the final line break, which would otherwise count
    // as a line.
    const QStringList lines = QString::fromUtf8(tsv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One heading line and 86 menu rows, the same 86 that the table holds before filtering.
    ASSERT_EQ(lines.size(), 87);

    QByteArray bytes = SysMenuWorkbook();
    ASSERT_FALSE(bytes.isEmpty());
    // QBuffer works on the array itself and not on a copy, so bytes has to outlive it.
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    TXLShelper xls;
    ASSERT_TRUE(xls.LoadFromStream(buf));
    // Sheets, rows and columns count from 1 here, while the lists made from the text file count
    // from 0; hence the r - 1 and c - 1 below.
    xls.SelectSheet(1);
    EXPECT_EQ(xls.CurrentSheet()->Name, QStringLiteral("系统菜单"));
    EXPECT_EQ(xls.UsedRowCount(), 87);
    EXPECT_EQ(xls.UsedColCount(), 14);
    for (int r = 1; r <= lines.size(); ++r) {
        const QStringList cells = lines.at(r - 1).split(QLatin1Char('\t'));
        // split() keeps empty cells, so a row with blanks still gives 14 pieces and the columns
        // stay aligned.
        ASSERT_EQ(cells.size(), 14) << "row " << r;
        for (int c = 1; c <= 14; ++c) {
            const QString want = cells.at(c - 1);
            const TXLCell *cell = xls.GetCell(r, c);
            // The heading row is text throughout. Below it, columns 1, 2, 4, 5 and 6 are text and
            // the other nine hold numbers.
            const bool textColumn = r == 1 || c == 1 || c == 2 || c == 4 || c == 5 || c == 6;
            if (textColumn) {
                EXPECT_EQ(xls.GetCellText(r, c), want) << "row " << r << " col " << c;
                // The cell is looked at only where text is expected, since an empty one may have
                // no cell object at all.
                if (!want.isEmpty()) {
                    EXPECT_EQ(cell->kind, TXLCell::Text) << "row " << r << " col " << c;
                }
            } else {
                ASSERT_NE(cell, nullptr) << "row " << r << " col " << c;
                EXPECT_EQ(cell->kind, TXLCell::Number) << "row " << r << " col " << c;
                EXPECT_EQ(cell->number, want.toDouble()) << "row " << r << " col " << c;
            }
        }
    }
}

TEST_F(MenuFixture, RowsLoadWithTheHiddenViewsFilteredOut)
{
    TQMemTable table;
    ASSERT_TRUE(TMenuApi::LoadLocalMenu(table));
    // The total ignores the filter, whereas RecordCount() and Locate() see only the rows it lets
    // through: 86 - 20 = 66.
    EXPECT_EQ(table.TotalRecordCount(), 86);
    EXPECT_EQ(table.RecordCount(), 66); // 20 rows of hidden views
    EXPECT_FALSE(table.Locate(QStringLiteral("ui_view_id"), QVariantList{100651}));
    ASSERT_TRUE(table.Locate(QStringLiteral("id"), QVariantList{100006}));
    EXPECT_EQ(table.FieldByName(QStringLiteral("caption"))->AsString(), QStringLiteral("最近打开课表"));
    EXPECT_EQ(table.FieldByName(QStringLiteral("parent_id"))->AsInteger(), 1000);
    EXPECT_EQ(table.FieldByName(QStringLiteral("add_separator"))->AsInteger(), 1);
}

TEST_F(MenuFixture, BarHasSevenEntriesInSheetOrder)
{
    QMenuBar bar;
    TMenuApi api;
    api.SetMainMenu(&bar);
    api.BuildMenu();
    EXPECT_EQ(BarTitles(bar),
              (QStringList{QStringLiteral("文件"), QStringLiteral("基础资料"), QStringLiteral("排课规则"),
                           QStringLiteral("课表安排"), QStringLiteral("课表调课"), QStringLiteral("教务统计"),
                           QStringLiteral("帮助")}));
    EXPECT_EQ(api.FindMenuItem(1031), nullptr); // 监考排程: every item hidden
    EXPECT_EQ(api.FindMenuItem(100042), nullptr);
}

TEST_F(MenuFixture, RecentFilesItemHasASeparatorAndItsClickDoesNothing)
{
    QMenuBar bar;
    TMenuApi api;
    api.SetMainMenu(&bar);
    api.BuildMenu();
    QAction *recent = api.FindMenuItem(100006);
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->text(), QStringLiteral("最近打开课表"));
    QMenu *file = bar.actions().at(0)->menu();
    const QList<QAction *> items = file->actions();
    const int at = items.indexOf(recent);
    // Must be above 0 and not just found, because the entry before it is read next.
    ASSERT_GT(at, 0);
    EXPECT_TRUE(items.at(at - 1)->isSeparator());
    recent->trigger();
    EXPECT_TRUE(sent.isEmpty()); // 100006 is the main window's to fill, not to open
}

TEST_F(MenuFixture, ClickKindsReachTheMainWindow)
{
    QMenuBar bar;
    TMenuApi api;
    api.SetMainMenu(&bar);
    api.BuildMenu();
    const struct {
        int id;
        int index;
    } cases[] = {{100111, 1}, {100101, 3}, {100691, 1}, {109901, 3}};
    for (const auto &c : cases) {
        // Cleared for each case, so comparing the whole list shows that one click sends exactly
        // one request.
        sent.clear();
        QAction *a = api.FindMenuItem(c.id);
        ASSERT_NE(a, nullptr) << c.id;
        a->trigger();
        EXPECT_EQ(sent, (QList<std::pair<int, int>>{{c.id, c.index}})) << c.id;
    }
}

TEST_F(MenuFixture, RulesAndTimetableMenusOpenWithASeparator)
{
    QMenuBar bar;
    TMenuApi api;
    api.SetMainMenu(&bar);
    api.BuildMenu();
    for (int id : {1003, 1006}) {
        QAction *entry = api.FindMenuItem(id);
        ASSERT_NE(entry, nullptr);
        // Checked before the menu's first action is read, as an entry without a submenu returns
        // null here.
        ASSERT_NE(entry->menu(), nullptr);
        EXPECT_TRUE(entry->menu()->actions().first()->isSeparator()) << id;
    }
    EXPECT_FALSE(api.FindMenuItem(1000)->menu()->actions().first()->isSeparator());
}

TEST_F(MenuFixture, RebuildLeavesOneCopyOfEachItem)
{
    QMenuBar bar;
    TMenuApi api;
    api.SetMainMenu(&bar);
    api.BuildMenu();
    // The sizes after the first build, separators included, against which the rebuilt menus are
    // compared.
    QList<int> counts;
    for (QAction *a : bar.actions())
        counts << a->menu()->actions().size();
    api.BuildMenu();
    ASSERT_EQ(bar.actions().size(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(bar.actions().at(i)->menu()->actions().size(), counts.at(i));
    // The old menus go once control is back in the event loop (a click in
    // one of them may have started the rebuild).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The search goes through all levels below the bar, so old menus still waiting for deletion
    // would push the count above seven.
    EXPECT_EQ(bar.findChildren<QMenu *>().size(), 7);
}

TEST_F(MenuFixture, EnablingAnIdWithoutItemChangesNothing)
{
    QMenuBar bar;
    TMenuApi api;
    api.SetMainMenu(&bar);
    api.BuildMenu();
    EXPECT_EQ(api.FindMenuItem(1004), nullptr);
    // No item carries this id, so the call has to return without touching another entry.
    api.SetMenuItemEnabled(1004, false);
    for (QAction *a : bar.actions())
        EXPECT_TRUE(a->isEnabled());
    // The counterpart with an existing id, which shows that the call does work when there is an
    // item.
    api.SetMenuItemEnabled(1003, false);
    EXPECT_FALSE(api.FindMenuItem(1003)->isEnabled());
}

TEST(MenuWithoutFilter, NothingIsHiddenWhenTheFilterIsUnanswered)
{
    // Without a filter all 86 rows stay, against 66 in the fixture's tests. This test has no
    // fixture, so it clears the static hook itself.
    TfrmMain::SetExceptLocalMenuFilter({});
    TQMemTable table;
    ASSERT_TRUE(TMenuApi::LoadLocalMenu(table));
    EXPECT_EQ(table.RecordCount(), 86);
}
