/*
 * Drives the home navigation page through real mouse and hover events and reads back which action
 * was asked for, where the widgets lie and what was painted. A recorder stands in for the
 * navigation action, so a click ends as a kind and id pair in a list. It is installed through a
 * free function, not on a page, so it has to exist before the clicks and be cleared after them.
 * Two tables describe the expected tiles and links, and the click test walks them. Other tests
 * build a single tab control, grid, tile or button without the page.
 */
#include "shell/home/BtnImgPanel.h"
#include "shell/home/FunListControl.h"
#include "shell/home/NavDispatch.h"
#include "shell/home/PaintPanel.h"
#include "shell/home/TabControl.h"
#include "shell/home/TextButton.h"
#include "shell/home/VerticalButtonGroup.h"
#include "shell/home/frmnav.h"
#include "shell/registry/ViewRegistry.h"
#include "support/Screenshot.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{

// Records what tiles and links ask for instead of opening views.
struct Recorder {
    std::vector<std::pair<int, int>> calls; // kind, view id
    // Registers the views first because the expected captions come from the registry. The lambda
    // holds this, so a Recorder must stay where it was built for as long as the hook is set.
    Recorder()
    {
        RegisterViews();
        SetNavActionForTesting([this](int kind, int id) { calls.emplace_back(kind, id); });
    }
    // Clears the hook because its lambda points to this object; left in place, a later click would
    // write to a destroyed list.
    ~Recorder() { SetNavActionForTesting({}); }
};

void clickCentre(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

struct Expected {
    int tab;
    int cell; // 1-based cell of the grid, or link order
    int id;
    const char *caption;
    // Compared with the first value the action receives; the tables use only 0 and 2.
    int kind;
};

// The home page's table: every tile and link, with the caption the registry holds.
const Expected kTiles[] = {
    {0, 1, 100101, "学校课表信息", 2},      {0, 2, 100301, "班级禁排固排", 0},
    {0, 3, 100601, "班级教师双表固排", 0},  {0, 5, 101101, "班级教师双表调课", 0},
    {0, 6, 100112, "一键导入数据", 2},      {0, 7, 100121, "合班设置", 2},
    {0, 8, 100602, "班级单表固排", 0},      {0, 9, 100691, "全校自动排课", 0},
    {0, 10, 101102, "班级单表调课", 0},     {0, 11, 100111, "教学授课计划", 0},
    {0, 12, 100122, "跨班连堂", 2},         {0, 13, 100603, "教师单表固排", 0},
    {0, 15, 101103, "教师单表调课", 0},     {1, 1, 100101, "学校课表信息", 2},
    {1, 2, 100104, "班级设置", 2},          {1, 6, 100102, "教师名单", 2},
    {1, 7, 100103, "课程设置", 2},          {1, 8, 100112, "一键导入数据", 2},
    {1, 9, 100121, "合班设置", 2},          {1, 10, 100122, "跨班连堂", 2},
    {1, 11, 100105, "教室场地设置", 2},     {1, 12, 100111, "教学授课计划", 0},
    {2, 1, 100301, "班级禁排固排", 0},      {2, 2, 100302, "班级课程禁排", 0},
    {2, 3, 100303, "课程禁排设置", 0},      {2, 4, 100304, "教研组禁排设置", 0},
    {2, 5, 100305, "教师禁排设置", 0},      {2, 6, 100306, "班主任禁排设置", 0},
    {2, 7, 100307, "场地禁排设置", 0},      {2, 8, 100311, "教师互斥设置", 0},
    {2, 9, 100312, "课程互斥设置", 0},      {2, 10, 100313, "场地互斥设置", 0},
    {2, 11, 100314, "教师节次互斥", 0},     {2, 12, 100315, "课程节次互斥", 0},
    {2, 13, 100316, "场地节次互斥", 0},     {2, 14, 100321, "教师特殊设置", 2},
    {2, 15, 100322, "班级课程特殊设置", 2}, {3, 1, 102101, "全校班级课程总表", 0},
    {3, 2, 102102, "全校教师课程总表", 0},  {3, 3, 102103, "全校场地课程总表", 0},
    {3, 4, 102151, "教师上课查询", 0},      {3, 5, 102152, "教师任课查询", 0},
};
const Expected kLinks[] = {
    {0, 1, 100118, "导入模板路径", 2}, {0, 2, 101141, "班级课表查询", 0}, {0, 3, 101142, "教师课表查询", 0},
    {0, 4, 101143, "场地课表查询", 0}, {0, 5, 101166, "临时代课", 0},     {0, 6, 101167, "临时代课查询", 0},
    {0, 7, 101161, "临时调课", 0},     {0, 8, 101162, "临时调课查询", 0},
};

} // namespace

TEST(NavPage, TabsGridsAndLinksAsBuilt)
{
    Recorder rec;
    Tfrmnav nav;
    TBGRATabControl *tc = nav.TabControl();
    ASSERT_EQ(tc->TabCount(), 4);
    EXPECT_EQ(nav.windowTitle(), QStringLiteral("业务导航"));
    EXPECT_EQ(tc->TabIndex(), 0);
    // These counts can't be read off the last tile: tab 1 ends at cell 12, in the third row, yet
    // has four rows, and tab 3 fills only the first of its three.
    const int rows[] = {3, 4, 3, 3};
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(tc->Tab(t).TileGrid->RowCount(), rows[t]) << t;
        EXPECT_EQ(tc->Tab(t).TileGrid->ColumnCount(), 5);
        // Each tab has a link list, but only the first one holds buttons, the eight of kLinks.
        EXPECT_EQ(tc->Tab(t).LinkList->Buttons().size(), t == 0 ? 8 : 0);
    }
    // Gaps keep their cells: tab 1's grid is four full rows high.
    EXPECT_EQ(tc->Tab(1).TileGrid->height(), 4 * 103 - 3);
    // Cell() counts rows and columns from 0, so (0, 2) is cell 3 of the table, (3, 0) is cell 16
    // and (0, 3) is cell 4.
    EXPECT_EQ(tc->Tab(1).TileGrid->Cell(0, 2), nullptr);
    EXPECT_EQ(tc->Tab(1).TileGrid->Cell(3, 0), nullptr);
    EXPECT_EQ(tc->Tab(0).TileGrid->Cell(0, 3), nullptr);
}

TEST(NavPage, EveryTileAndLinkOpensItsView)
{
    Recorder rec;
    Tfrmnav nav;
    // The links are checked with isVisible() further down, which is false for the children of a
    // hidden window.
    nav.show();
    TBGRATabControl *tc = nav.TabControl();
    for (const Expected &e : kTiles) {
        // Only the active tab shows its grid, so the tile's tab comes to the front before the
        // click.
        tc->SetActiveTab(e.tab);
        // Cells run row by row over five columns: cell 7 gives row 6 / 5 = 1 and column 6 % 5 = 1.
        TBGRABtnImgPanel *tile = tc->Tab(e.tab).TileGrid->Cell((e.cell - 1) / 5, (e.cell - 1) % 5);
        ASSERT_NE(tile, nullptr) << e.tab << "/" << e.cell;
        EXPECT_EQ(tile->Caption(), QString::fromUtf8(e.caption)) << e.id;
        // The tab is part of the name because an id can sit on two tabs: 100101 is btn0_100101 on
        // one and btn1_100101 on the other.
        EXPECT_EQ(tile->objectName(), QStringLiteral("btn%1_%2").arg(e.tab).arg(e.id));
        EXPECT_FALSE(tile->NormalImage().isNull()) << e.id;
        // Emptied before each click, so a size of 1 means that this tile asked exactly once.
        rec.calls.clear();
        clickCentre(tile);
        ASSERT_EQ(rec.calls.size(), 1u) << e.id;
        EXPECT_EQ(rec.calls[0], std::make_pair(e.kind, e.id));
    }
    tc->SetActiveTab(0);
    const auto &links = tc->Tab(0).LinkList->Buttons();
    for (const Expected &e : kLinks) {
        TBGRATextButton *link = links[e.cell - 1];
        EXPECT_EQ(link->Caption(), QString::fromUtf8(e.caption));
        EXPECT_TRUE(link->isVisible());
        rec.calls.clear();
        clickCentre(link);
        ASSERT_EQ(rec.calls.size(), 1u) << e.id;
        EXPECT_EQ(rec.calls[0], std::make_pair(e.kind, e.id));
    }
}

TEST(NavPage, LinkGroupsLeaveTheirGaps)
{
    Recorder rec;
    Tfrmnav nav;
    const auto &links = nav.TabControl()->Tab(0).LinkList->Buttons();
    TVerticalButtonGroup *g = nav.TabControl()->Tab(0).LinkList;
    for (int i = 1; i < links.size(); ++i) {
        // QRect::bottom() is y + height - 1, hence the extra 1: a link at y 0 that is 30 high has
        // its bottom at 29, and a next link at 40 gives 40 - 29 - 1 = 10 free pixels.
        const int gap = links[i]->y() - links[i - 1]->geometry().bottom() - 1;
        // Indexes 1 and 4 start a new group, so the eight links fall into groups of one, three and
        // four.
        const bool afterGroup = i == 1 || i == 4;
        EXPECT_EQ(gap, afterGroup ? g->GroupSpacing() : g->ButtonSpacing()) << i;
    }
    // Counts a ButtonSpacing for all seven gaps and puts the two GroupSpacings on top, so it is
    // not the plain sum of the gaps measured in the loop.
    EXPECT_EQ(g->ContentHeight(), 7 * g->ButtonSpacing() + 8 * g->ButtonHeight() + 2 * g->GroupSpacing());
    // Both values lie under the lower limits and are raised to 50 and 10, not refused. The links
    // that already exist take the new size at once.
    g->SetButtonWidth(20);
    g->SetButtonHeight(5);
    EXPECT_EQ(g->ButtonWidth(), 50);
    EXPECT_EQ(g->ButtonHeight(), 10);
    EXPECT_EQ(links[0]->size(), QSize(50, 10));
}

TEST(NavPage, ResizingKeepsSizesAndNeverNarrowsTheStrip)
{
    Recorder rec;
    Tfrmnav nav;
    nav.show();
    TBGRATabControl *tc = nav.TabControl();
    const int fitted = tc->TabWidth();
    EXPECT_GE(fitted, 120);
    // Grows the page and then shrinks it below the first size, so that both directions are tried
    // against the fitted width.
    for (const QSize s : {QSize(900, 600), QSize(1600, 900), QSize(700, 500)}) {
        nav.resize(s);
        // Lets pending resize and layout events run before the sizes are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(tc->TitleHeight(), 72);
        EXPECT_EQ(tc->RightWidth(), 200);
        EXPECT_EQ(tc->RightButtonWidth(), 120);
        EXPECT_GE(tc->TabWidth(), fitted);
        EXPECT_EQ(tc->RightPanel->width(), 200);
    }
    // A long caption widens the strip at the next layout; it never narrows back.
    TBGRATabControl solo;
    solo.resize(800, 600);
    solo.AddTab(QStringLiteral("一个非常非常长的标签标题文字"), QString(), QString());
    const int wide = solo.TabWidth();
    EXPECT_GT(wide, 140);
    // Asks for less than the caption needs; the fitted width wins over the request.
    solo.SetTabWidth(60);
    EXPECT_EQ(solo.TabWidth(), wide);
}

TEST(NavPage, ActiveTabBoundsAndEvents)
{
    TBGRATabControl tc;
    // Connected before the first AddTab(), because adding the first tab makes it active and emits
    // TabChanged(0). The second AddTab() emits nothing.
    QSignalSpy spy(&tc, &TBGRATabControl::TabChanged);
    tc.AddTab(QStringLiteral("甲"), QString(), QString());
    tc.AddTab(QStringLiteral("乙"), QString(), QString());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 0);
    // With two tabs, 0 is already active, and -2 and 2 lie outside the accepted range of -1 to 1.
    // None of the three may emit the signal.
    for (int bad : {0, -2, 2})
        tc.SetActiveTab(bad);
    EXPECT_EQ(spy.count(), 1);
    tc.show();
    clickCentre(tc.Tab(1).TabButton);
    EXPECT_EQ(tc.TabIndex(), 1);
    EXPECT_TRUE(tc.Tab(1).TileGrid->isVisible());
    EXPECT_FALSE(tc.Tab(0).TileGrid->isVisible());
    // -1 is accepted and means that no tab is active, so the tab being left hides both its grid
    // and its links.
    tc.SetActiveTab(-1);
    EXPECT_EQ(tc.TabIndex(), -1);
    EXPECT_FALSE(tc.Tab(1).TileGrid->isVisible());
    EXPECT_FALSE(tc.Tab(1).LinkList->isVisible());
}

TEST(NavPage, UnknownIdsAndMissingPictures)
{
    Recorder rec;
    TFunListControl grid;
    grid.AddFunction(QStringLiteral("NO_SUCH_PICTURE"), 999999, 0);
    grid.AddFunction(QString(), 0, 0);
    grid.AddFunction(QStringLiteral("SCHOOL"), 100101, 2);
    // Three entries over five columns fit in a single row.
    grid.BuildButtons(5, 100, 120, 100);
    EXPECT_EQ(grid.RowCount(), 1);
    // The tile exists although the registry doesn't know its id and its picture isn't found;
    // caption and image just stay empty.
    TBGRABtnImgPanel *unknown = grid.Tile(999999);
    ASSERT_NE(unknown, nullptr);
    EXPECT_TRUE(unknown->Caption().isEmpty());
    EXPECT_TRUE(unknown->NormalImage().isNull());
    grid.show();
    const QImage shot = unknown->grab().toImage();
    EXPECT_TRUE(Screenshot::notBlank(shot)); // frame and background still drawn

    // Without the recorder, an unregistered id of kind 0 or 1 does nothing.
    SetNavActionForTesting({});
    RunNavAction(0, 999999);
    RunNavAction(1, 999999);
    RunNavAction(0, 0);
    // This id is a registered one, so here it is the kind that is tried. No expectation follows
    // these four calls; they pass by returning.
    RunNavAction(7, 100101);
}

TEST(NavPage, HoverAnimatesOnlyWhileMoving)
{
    TBGRABtnImgPanel panel;
    panel.LoadImage(QStringLiteral("SCHOOL"));
    panel.SetCaption(QStringLiteral("学校课表信息"));
    panel.resize(110, 90);
    panel.show();
    EXPECT_FALSE(panel.Animating());
    // The events are built and sent by hand, so the test doesn't depend on where the real pointer
    // is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&panel, &enter);
    EXPECT_TRUE(panel.MouseInside());
    // The target jumps to the full level of 255 at once, while HoverProgress() follows step by
    // step.
    EXPECT_EQ(panel.HoverTarget(), 255);
    EXPECT_TRUE(panel.Animating());
    QTRY_COMPARE_WITH_TIMEOUT(panel.HoverProgress(), 255, 3000);
    // Waited for separately, because the animation may stop a moment after the last level is
    // reached.
    QTRY_VERIFY_WITH_TIMEOUT(!panel.Animating(), 1000);
    EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(&panel, QStringLiteral("home_tile_hover"))));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&panel, &leave);
    // Lets the fade run for a while. How far it gets depends on timing, so the level is only
    // compared with bounds.
    QTest::qWait(100);
    const int midway = panel.HoverProgress();
    EXPECT_LT(midway, 255);
    QCoreApplication::sendEvent(&panel, &enter); // reverses from the current level
    EXPECT_GE(panel.HoverProgress(), midway);
    QTRY_COMPARE_WITH_TIMEOUT(panel.HoverProgress(), 255, 3000);
}

TEST(NavPage, TextButtonLayouts)
{
    TBGRATextButton b;
    b.resize(120, 60);
    b.SetCaption(QStringLiteral("班级课表查询"));
    b.ImageLayout = 2;
    const auto noPic = b.ComputeLayout();
    EXPECT_NEAR(noPic.Text.center().y(), 30, 1); // no picture: text centred vertically
    b.ImageSize = QSize(20, 20);
    b.SetImageName(QStringLiteral("STAR"));
    ASSERT_TRUE(b.HasImage());
    // One placement to try: whether the picture comes before the text, and whether that means left
    // of it or above it.
    struct Case {
        int layout;
        bool imageBeforeText;
        bool horizontal;
    };
    // Layout 0 puts the picture left of the text, 1 right of it, 2 above and 3 below.
    for (const Case c :
         {Case{0, true, true}, Case{1, false, true}, Case{2, true, false}, Case{3, false, false}}) {
        b.ImageLayout = c.layout;
        const auto l = b.ComputeLayout();
        const int img = c.horizontal ? l.Image.center().x() : l.Image.center().y();
        const int txt = c.horizontal ? l.Text.center().x() : l.Text.center().y();
        EXPECT_EQ(img < txt, c.imageBeforeText) << c.layout;
        EXPECT_FALSE(l.Image.intersects(l.Text)) << c.layout;
        EXPECT_EQ(l.Image.size(), QSize(20, 20));
    }
    // An unknown name drops the picture loaded before; STAR does not stay behind.
    b.SetImageName(QStringLiteral("NO_SUCH_PICTURE"));
    EXPECT_FALSE(b.HasImage());
}

TEST(NavPage, ScreenshotsShowEveryTile)
{
    Recorder rec;
    Tfrmnav nav;
    nav.resize(1398, 700);
    nav.show();
    TBGRATabControl *tc = nav.TabControl();
    // The plain page colour is the reference: a tile that painted nothing would leave only this
    // colour in its rectangle.
    const QColor page = tc->PageArea->palette().color(QPalette::Window);
    for (int t = 0; t < 4; ++t) {
        tc->SetActiveTab(t);
        QCoreApplication::processEvents();
        const QImage shot = Screenshot::save(&nav, QStringLiteral("home_nav_tab%1").arg(t));
        ASSERT_TRUE(Screenshot::notBlank(shot));
        for (TBGRABtnImgPanel *tile : tc->Tab(t).TileGrid->Tiles()) {
            // A tile's position is relative to its parent, so it is mapped to the window that the
            // picture shows.
            const QRect r(tile->mapTo(&nav, QPoint(0, 0)), tile->size());
            ASSERT_TRUE(shot.rect().contains(r)) << tile->objectName().toStdString();
            int differing = 0;
            // Samples every third pixel both ways: a 90 by 90 area gives 30 * 30 = 900 samples,
            // and more than 50 of them must differ from the page.
            for (int y = r.top(); y <= r.bottom(); y += 3)
                for (int x = r.left(); x <= r.right(); x += 3)
                    differing += shot.pixelColor(x, y) != page ? 1 : 0;
            EXPECT_GT(differing, 50) << tile->objectName().toStdString();
        }
    }
}

TEST(NavPage, TheTeacherPictureIsDrawnWithoutLettering)
{
    // The 教师名单 tile (and the 教师 tool button) show a teacher, no words:
    // neither text elements nor letters turned into outlines (which make a
    // picture of this size tens of kilobytes).
    QFile file(QStringLiteral(":/images/nav/teacher.svg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray svg = file.readAll();
    EXPECT_FALSE(svg.contains("<text"));
    // A plain byte search, so it also catches attributes such as font-family.
    EXPECT_FALSE(svg.contains("font"));
    EXPECT_LT(svg.size(), 4096);
}

TEST(NavPage, RegisteredAsTheHomePageClass)
{
    RegisterNavigationView();
    QWidget *form = CreateViewForm(QStringLiteral("Tfrmnav"), 0);
    // The cast gives null for a missing form as well as for a wrong class, so this one check
    // covers both before the form is used.
    ASSERT_NE(qobject_cast<Tfrmnav *>(form), nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("业务导航"));
    delete form;
}
