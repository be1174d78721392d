/*
 * Checks paging in two layers: a pure rule that turns page count and current page into enable
 * flags, and a tool bar whose buttons follow those numbers. The bar tests set count and index,
 * then look at button states, geometry, hints and the order of its signals.
 */
#include "controls/PagerRule.h"
#include "controls/PagesToolsBar.h"

#include <QSpinBox>
#include <QToolButton>
#include <gtest/gtest.h>

TEST(PagerRule, EnableTable)
{
    // First and Prior need a page before the current one, Next and Last a page after it. So 5/5
    // switches off the last two and 5/1 the first two. The spin box needs at least one page, and
    // onlyOne is set at exactly one.
    struct Case {
        int pageNum, pageIndex;
        bool first, prior, next, last, spin, onlyOne;
    } cases[] = {
        {0, 0, false, false, false, false, false, false}, // only All stays
        {0, 1, false, false, false, false, false, false}, {1, 1, false, false, false, false, true, true},
        {5, 5, true, true, false, true, true, false},     {5, 1, true, false, true, true, true, false},
        {5, 3, true, true, true, true, true, false},
    };
    for (const Case &c : cases) {
        const TPagerEnableState s = PagerEnableState(c.pageNum, c.pageIndex);
        const auto where = ::testing::Message() << c.pageNum << "/" << c.pageIndex;
        EXPECT_EQ(s.First, c.first) << where;
        EXPECT_EQ(s.Prior, c.prior) << where;
        EXPECT_EQ(s.Next, c.next) << where;
        EXPECT_EQ(s.Last, c.last) << where;
        EXPECT_EQ(s.Spin, c.spin) << where;
        EXPECT_EQ(s.SpinOnlyOne, c.onlyOne) << where;
        EXPECT_TRUE(s.All) << where;
    }
}

TEST(PagesToolsBar, ButtonsFollowTheNumbersAndClicksReport)
{
    TPagesToolsBar bar;
    bar.resize(300, 24);
    EXPECT_FALSE(bar.Button(pbNext)->isEnabled());
    EXPECT_TRUE(bar.Button(pbAll)->isEnabled());
    bar.SetPageNum(1);
    bar.SetCountNum(10);
    bar.SetPageIndex(1);
    EXPECT_EQ(bar.SpinEdit()->maximum(), 1);
    EXPECT_FALSE(bar.Button(pbLast)->isEnabled());
    bar.SetPageNum(5);
    bar.SetPageIndex(5);
    EXPECT_FALSE(bar.Button(pbNext)->isEnabled());
    EXPECT_TRUE(bar.Button(pbPrior)->isEnabled());

    // BeforeAction adds 100 to the button number, so one list shows both which signal came and
    // that it came first.
    QList<int> order;
    QObject::connect(&bar, &TPagesToolsBar::BeforeAction,
                     [&](TPagesToolsBar *, TCustomPagesToolsBarBtn b) { order << 100 + b; });
    QObject::connect(&bar, &TPagesToolsBar::Clicked,
                     [&](TPagesToolsBar *, TCustomPagesToolsBarBtn b) { order << b; });
    // click() does nothing on a disabled button; the bar stands on page 5 of 5, so First is
    // enabled.
    bar.Button(pbFirst)->click();
    EXPECT_EQ(order, (QList<int>{100 + pbFirst, pbFirst}));
}

TEST(PagesToolsBar, HiddenButtonsLeaveTheirSlotsToTheOthers)
{
    TPagesToolsBar bar;
    // One bit for each of six slots; clearing two leaves Prior, the spin box, Next and Last. The
    // width of 162 then splits into 31 + 71 + 30 + 30.
    bar.SetVisibleButtons(63u & ~(1u << pbAll) & ~(1u << pbFirst));
    bar.resize(40 + 4 * 30 + 2, 24);
    bar.show();
    // Four slots: 30 wide each, the two left-over pixels to the first two, the middle 40 wider.
    EXPECT_EQ(bar.Button(pbPrior)->geometry(), QRect(0, 0, 31, 24));
    EXPECT_EQ(bar.SpinEdit()->geometry().width(), 31 + 40);
    EXPECT_EQ(bar.Button(pbNext)->geometry().width(), 30);
    EXPECT_GT(bar.Button(pbFirst)->x(), bar.width()); // parked beyond the right edge
}

TEST(PagesToolsBar, AnEmptyHintLineKeepsTheDefault)
{
    TPagesToolsBar bar;
    // Hints go by slot number, and slot 2 is the spin box, so the fourth text belongs to Next. All
    // lies beyond the end of the list and keeps its default as well.
    bar.SetHints({QStringLiteral("到首页"), QString(), QString(), QStringLiteral("后一页")});
    EXPECT_EQ(bar.Button(pbFirst)->toolTip(), QStringLiteral("到首页"));
    EXPECT_EQ(bar.Button(pbPrior)->toolTip(), QStringLiteral("前一页"));
    EXPECT_EQ(bar.Button(pbNext)->toolTip(), QStringLiteral("后一页"));
    EXPECT_EQ(bar.Button(pbAll)->toolTip(), QStringLiteral("所有"));
}
