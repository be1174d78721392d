/*
 * Checks a panel that is resized by dragging a bar on its inner edge and collapsed by clicking a
 * hot spot on that bar. Helpers send synthetic mouse events straight to the panel, and the tests
 * read its size, its rectangles and some painted pixels. Alignment decides where the bar lies and
 * which edge stays fixed. Most sizes follow from a bar width of 4, or 7 with the hot spot.
 */
#include "controls/SizePanel.h"

#include "support/Screenshot.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace
{

// Builds the event as Qt itself would: a move has no button of its own and only reports those
// held, and a release no longer lists its button as held. sendEvent delivers at once, so the
// caller can check the result on the next line.
void Mouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButtons held = Qt::LeftButton)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Positions are relative to the widget. With release set to false the drag stays open, so that the
// state in the middle of it can be checked.
void Drag(QWidget *w, QPoint from, QPoint to, bool release = true)
{
    Mouse(w, QEvent::MouseButtonPress, from);
    Mouse(w, QEvent::MouseMove, to);
    if (release)
        Mouse(w, QEvent::MouseButtonRelease, to);
}

void Click(QWidget *w, QPoint at)
{
    Mouse(w, QEvent::MouseButtonPress, at);
    Mouse(w, QEvent::MouseButtonRelease, at);
}

// Places one panel in a parent of 400 x 300; that size is the free space the clamping tests count
// with. The parent owns the panel.
struct Host {
    QWidget parent;
    TSizePanel *panel;
    Host(TAlign align, QRect geometry)
    {
        parent.resize(400, 300);
        panel = new TSizePanel(&parent);
        panel->SetAlign(align);
        panel->setGeometry(geometry);
        parent.show();
    }
};

} // namespace

TEST(SizePanel, BottomPanelCollapsesToTheBarAndRestores)
{
    Host h(alBottom, QRect(0, 100, 400, 200));
    TSizePanel &p = *h.panel;
    p.SetHotSpotVisible(true);
    ASSERT_EQ(p.SizeBarWidth(), 7);
    int clicks = 0;
    QObject::connect(&p, &TQCustomSizePanel::HotSpotClick, [&](TQCustomSizePanel *) { ++clicks; });
    const QPoint hotSpot = p.HotSpotRect().ToQRect().center();
    Click(&p, hotSpot);
    EXPECT_TRUE(p.Collapsed());
    // A collapsed panel keeps its bar of 7 plus 1 pixel.
    EXPECT_EQ(p.height(), 8);
    EXPECT_EQ(p.geometry().bottom(), 299); // the bottom edge stays
    // The arrows point up: the upper corner of the left arrow's base is not painted.
    QImage img = p.grab().toImage();
    // The bar of a bottom panel lies on its top edge, so this rectangle holds both collapsed and
    // restored and can be used again for the second image.
    const TRect hs = p.HotSpotRect();
    const int m = hs.Height() / 2 + hs.top;
    EXPECT_EQ(img.pixelColor(hs.left + 6, m - 1), p.HotSpotColor());
    Click(&p, p.HotSpotRect().ToQRect().center());
    EXPECT_FALSE(p.Collapsed());
    EXPECT_EQ(p.height(), 200);
    EXPECT_EQ(p.geometry().bottom(), 299);
    img = p.grab().toImage();
    EXPECT_EQ(img.pixelColor(hs.left + 6, m - 1), p.HotSpotDotColor()); // down now
    EXPECT_EQ(clicks, 2);
}

TEST(SizePanel, DragIsClampedToTheFreeSpaceAndTheMargins)
{
    struct Case {
        int to;       // mouse x after the press on the bar
        int expected; // width after the release
    } cases[] = {{1000, 400 - 50}, {-1000, 0 + 4 + 1}, {200, 200 + 2}};
    for (const Case &c : cases) {
        Host h(alLeft, QRect(0, 0, 150, 300));
        h.panel->SetMarginMax(50);
        // The press is 2 pixels from the right edge, and that distance is kept: releasing at 200
        // gives a width of 202. The far targets stop at 400 - 50 = 350 and at 0 + 4 + 1 = 5.
        const QPoint grab(148, 150);
        Drag(h.panel, grab, QPoint(c.to, 150));
        EXPECT_EQ(h.panel->width(), c.expected) << c.to;
    }
}

TEST(SizePanel, MarginMinKeepsTheSmallestSize)
{
    Host h(alLeft, QRect(0, 0, 150, 300));
    h.panel->SetMarginMin(30);
    Drag(h.panel, QPoint(148, 10), QPoint(-500, 10));
    EXPECT_EQ(h.panel->width(), 30 + 4 + 1);
}

TEST(SizePanel, WithoutRealTimeDragTheSizeChangesOnReleaseAndEscapeCancels)
{
    Host h(alLeft, QRect(0, 0, 150, 300));
    TSizePanel &p = *h.panel;
    Drag(&p, QPoint(148, 10), QPoint(248, 10), false);
    EXPECT_TRUE(p.Dragging());
    EXPECT_EQ(p.width(), 150);
    QTest::keyClick(&p, Qt::Key_Escape);
    EXPECT_FALSE(p.Dragging());
    // After Escape the late release must not apply the size of the cancelled drag.
    Mouse(&p, QEvent::MouseButtonRelease, QPoint(248, 10));
    EXPECT_EQ(p.width(), 150);

    p.SetRealTimeDrag(true);
    Drag(&p, QPoint(148, 10), QPoint(198, 10), false);
    // From 148 to 198 is 50 pixels, so the width is 200 before the button is released, and the
    // release adds nothing.
    EXPECT_EQ(p.width(), 200);
    Mouse(&p, QEvent::MouseButtonRelease, QPoint(198, 10));
    EXPECT_EQ(p.width(), 200);
}

TEST(SizePanel, LockBarStopsDraggingButNotTheHotSpot)
{
    Host h(alTop, QRect(0, 0, 400, 120));
    TSizePanel &p = *h.panel;
    p.SetHotSpotVisible(true);
    p.SetLockBar(true);
    Drag(&p, QPoint(10, 117), QPoint(10, 200));
    EXPECT_EQ(p.height(), 120);
    Click(&p, p.HotSpotRect().ToQRect().center());
    EXPECT_TRUE(p.Collapsed());
    EXPECT_EQ(p.height(), 8);
    // The rectangle is asked for again because the bar of a top panel sits on its bottom edge and
    // moved up with the collapse.
    Click(&p, p.HotSpotRect().ToQRect().center());
    EXPECT_EQ(p.height(), 120);
}

TEST(SizePanel, DraggingACollapsedLeadingPanelOutwardsClearsCollapsed)
{
    Host h(alTop, QRect(0, 0, 400, 120));
    TSizePanel &p = *h.panel;
    p.SetHotSpotVisible(true);
    Click(&p, p.HotSpotRect().ToQRect().center());
    ASSERT_TRUE(p.Collapsed());
    // x = 5 is on the bar but beside the hot spot, so this drags instead of toggling. The height
    // grows from 8 by 60 - 4 = 56 to 64.
    Drag(&p, QPoint(5, 4), QPoint(5, 60));
    EXPECT_FALSE(p.Collapsed());
    EXPECT_EQ(p.height(), 64);
}

TEST(SizePanel, HotSpotGeometryAndBarWidth)
{
    TSizePanel p;
    p.SetAlign(alTop);
    p.resize(300, 50);
    EXPECT_EQ(p.SizeBarWidth(), 4);
    p.SetHotSpotVisible(true);
    EXPECT_EQ(p.SizeBarWidth(), 7);
    const TRect bar = p.GetSizeBarRect();
    // Right and bottom are exclusive: the 7 pixels of the bar run from 43 to 50. The hot spot
    // takes the middle 120 of 300 pixels, 90 to 210.
    EXPECT_EQ(bar, (TRect{0, 43, 300, 50}));
    EXPECT_EQ(p.HotSpotRect().left, 90);
    EXPECT_EQ(p.HotSpotRect().right, 210);
    p.SetSizeBarStyle(ssGroove);
    EXPECT_EQ(p.SizeBarWidth(), 7); // already above 6
}

TEST(SizePanel, ClientPanelHasNoBarAndAPanelWithoutParentClampsNothing)
{
    Host h(alClient, QRect(0, 0, 400, 300));
    EXPECT_EQ(h.panel->GetSizeBarRect(), TRect{});
    Drag(h.panel, QPoint(399, 150), QPoint(100, 150));
    EXPECT_EQ(h.panel->width(), 400);

    TSizePanel orphan;
    orphan.SetAlign(alLeft);
    // Without a parent there is no free space to clamp to, so even a negative position comes back
    // unchanged.
    EXPECT_EQ(orphan.ClampBarPosition(-50), -50);
    orphan.SetMarginMin(20);
    EXPECT_EQ(orphan.MarginMin(), 20);
}

TEST(SizePanel, HiddenSiblingsTakeNoSpace)
{
    QWidget parent;
    parent.resize(400, 300);
    auto *left = new TSizePanel(&parent);
    left->SetAlign(alLeft);
    left->setGeometry(0, 0, 100, 300);
    auto *right = new TSizePanel(&parent);
    right->SetAlign(alRight);
    right->setGeometry(300, 0, 100, 300);
    // The parent is not shown in this test, so isVisible() would be false for both panels even
    // after show(). What counts is whether the sibling itself was hidden.
    right->hide();
    EXPECT_EQ(left->GetParentFreeRect(), (TRect{100, 0, 400, 300}));
    right->show();
    EXPECT_EQ(left->GetParentFreeRect(), (TRect{100, 0, 300, 300}));
}

TEST(SizePanel, Screenshot)
{
    Host h(alBottom, QRect(0, 100, 400, 200));
    h.panel->SetHotSpotVisible(true);
    h.panel->SetSizeBarStyle(ssGroove);
    const QImage img = Screenshot::save(&h.parent, QStringLiteral("controls_size_panel"));
    EXPECT_TRUE(Screenshot::notBlank(img));
}

TEST(SizePanel, InABoxLayoutThePanelKeepsItsExtent)
{
    QWidget parent;
    parent.resize(400, 300);
    auto *layout = new QVBoxLayout(&parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *grid = new QWidget(&parent);
    layout->addWidget(grid, 1);
    auto *panel = new TSizePanel(&parent);
    layout->addWidget(panel);
    panel->SetAlign(alBottom);
    panel->SetPanelHeight(120);
    panel->SetHotSpotVisible(true);
    parent.show();
    // A layout normally waits for the event loop to act on a changed size; activate() makes it do
    // so now, before the geometry is read.
    layout->activate();
    EXPECT_EQ(panel->geometry(), QRect(0, 180, 400, 120));
    // Dragging the bar up by 50 makes the panel 170 high, and the stretching widget above gives up
    // the space.
    Drag(panel, QPoint(10, 3), QPoint(10, -47));
    layout->activate();
    EXPECT_EQ(panel->geometry(), QRect(0, 130, 400, 170));
    Click(panel, panel->HotSpotRect().ToQRect().center());
    layout->activate();
    EXPECT_EQ(panel->geometry(), QRect(0, 292, 400, 8));
    Click(panel, panel->HotSpotRect().ToQRect().center());
    layout->activate();
    // Restoring returns to the dragged height of 170, not to the 120 set at the start.
    EXPECT_EQ(panel->height(), 170);
}
