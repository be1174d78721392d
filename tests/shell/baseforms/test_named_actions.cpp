/*
 * Tests a registry that maps action names to callables, and a builder that fills a QToolBar with
 * buttons addressed by such names. The registry is called directly. The toolbar tests go through
 * Bar, which hands its QToolBar to the builder and collects the reported click names; the results
 * are then read off the real QAction list and the button widgets. One test fills an image list
 * before building its Bar, so that buttons and menu items get icons.
 */
#include "shell/baseforms/BaseToolsBar.h"
#include "shell/baseforms/RegProc.h"
#include "shell/baseforms/ToolButtonEx.h"
#include "support/Screenshot.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

TEST(RegProc, NamesAreLowerCasedAndTheFirstRegistrationWins)
{
    TRegProc actions;
    QStringList ran;
    // Of these four registrations only this one is kept: "ASNEW" folds to a key already taken, and
    // both an empty name and an empty callable are refused. Hence a count of 1.
    actions.Register(QStringLiteral("asnew"), [&] { ran << QStringLiteral("first"); });
    actions.Register(QStringLiteral("ASNEW"), [&] { ran << QStringLiteral("second"); });
    actions.Register(QString(), [&] { ran << QStringLiteral("empty name"); });
    actions.Register(QStringLiteral("asedit"), {});
    EXPECT_EQ(actions.Count(), 1);

    actions.Call(QStringLiteral("AsNew"));
    actions.Call(QStringLiteral("asedit"));    // registered without a method: nothing
    actions.Call(QStringLiteral("asunknown")); // nothing, no error
    EXPECT_EQ(ran, QStringList{QStringLiteral("first")});
    // Lookup folds its argument as registration does, so callers may use either spelling.
    EXPECT_TRUE(actions.Exists(QStringLiteral("ASNEW")));
    EXPECT_FALSE(actions.Exists(QStringLiteral("asedit")));
    // Only A to Z are lower-cased.
    EXPECT_EQ(TRegProc::Key(QStringLiteral("AsÄ")), QStringLiteral("asÄ"));

    // Rebind replaces the callable where Register would have kept the first, again whatever the
    // case of the name.
    actions.Rebind(QStringLiteral("asNew"), [&] { ran << QStringLiteral("derived"); });
    actions.Call(QStringLiteral("asnew"));
    EXPECT_EQ(ran.last(), QStringLiteral("derived"));
}

namespace
{
// Members are destroyed in reverse order, so the builder goes before the toolbar it was given. The
// click handler captures this, so a Bar has to stay where it was constructed.
struct Bar {
    QToolBar bar;
    TBaseToolsBar builder;
    QStringList clicks;
    Bar()
    {
        builder.SetToolBar(&bar);
        builder.OnButtonClick = [this](const QString &n) { clicks << n; };
    }
    QStringList entryNames() const
    {
        QStringList names;
        for (QAction *a : bar.actions())
            names << a->objectName() + (a->isSeparator() ? QStringLiteral("|sep") : QString());
        return names;
    }
};
// Reads the name from the widget shown for an entry, not from the action. An entry without a
// widget gives an empty string instead of a crash.
QString WidgetName(QToolBar &bar, QAction *a)
{
    QWidget *w = bar.widgetForAction(a);
    return w ? w->objectName() : QString();
}
} // namespace

TEST(BaseToolsBar, PlainButtonsStartWithASeparatorDropDownsDoNot)
{
    Bar plain;
    plain.builder.AddButton(QStringLiteral("新建"), QStringLiteral("asnew"), 0, QString(), true);
    plain.builder.AddButton(QStringLiteral("编辑"), QStringLiteral("asedit"), 0);
    // An ASSERT, because indexes 0 to 3 are read next. Two buttons give four entries: separator,
    // asnew, separator, asedit.
    ASSERT_EQ(plain.bar.actions().size(), 4);
    EXPECT_TRUE(plain.bar.actions()[0]->isSeparator());
    EXPECT_EQ(plain.bar.actions()[0]->objectName(), QStringLiteral("asnewSeparator"));
    EXPECT_EQ(WidgetName(plain.bar, plain.bar.actions()[1]), QStringLiteral("asnew"));
    EXPECT_TRUE(plain.bar.actions()[2]->isSeparator());
    EXPECT_EQ(WidgetName(plain.bar, plain.bar.actions()[3]), QStringLiteral("asedit"));
    // The leading separator holds the name and is the one registered.
    EXPECT_EQ(plain.builder.Entry(QStringLiteral("asnewSeparator")), plain.bar.actions()[0]);

    Bar drop;
    drop.builder.AddDropDownButton(QStringLiteral("打印"), QStringLiteral("asprint"), 0,
                                   {QStringLiteral("打印"), QStringLiteral("报表选择器")},
                                   {QStringLiteral("asprint"), QStringLiteral("asselprint")});
    ASSERT_EQ(drop.bar.actions().size(), 1);
    EXPECT_FALSE(drop.bar.actions()[0]->isSeparator());
}

TEST(BaseToolsBar, ClicksReportTheTrimmedLowerCaseName)
{
    Bar b;
    // The spaces and capitals are deliberate: " AsRefresh " has to be reported as "asrefresh".
    QToolButton *btn = b.builder.AddButton(QStringLiteral("刷新"), QStringLiteral(" AsRefresh "), 0);
    QToolButton *dd = b.builder.AddDropDownButton(QStringLiteral("打印"), QStringLiteral("asPrint"), 0,
                                                  {QStringLiteral("打印"), QStringLiteral("报表选择器")},
                                                  {QStringLiteral("asprint"), QStringLiteral("asSelPrint")},
                                                  {QStringLiteral("Ctrl+P")}, {0, 1});
    b.bar.show();
    QTest::mouseClick(btn, Qt::LeftButton);
    // click() fires the button itself, without depending on where inside it a mouse press would
    // land.
    dd->click();
    QMenu *menu = b.builder.DropDown(QStringLiteral("asPrint"));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    menu->actions()[1]->trigger();
    // Plain button, drop-down button and menu item all report through the one OnButtonClick, in
    // the order they were fired.
    EXPECT_EQ(b.clicks, (QStringList{QStringLiteral("asrefresh"), QStringLiteral("asprint"),
                                     QStringLiteral("asselprint")}));
    // The shortcut list may be shorter than the item list: one shortcut for two items, and both
    // items were made.
    EXPECT_EQ(menu->actions()[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    EXPECT_EQ(b.builder.Item(QStringLiteral("asSelPrint")), menu->actions()[1]);
    EXPECT_EQ(btn->text(), QStringLiteral("刷新"));
    EXPECT_EQ(btn->cursor().shape(), Qt::PointingHandCursor);
}

TEST(BaseToolsBar, DropDownItemsNeedMatchingListsAndUniqueNames)
{
    Bar b;
    // Three captions against two names: the button is still made, but its menu gets no items at
    // all rather than the two that could be paired.
    QToolButton *first =
        b.builder.AddDropDownButton(QStringLiteral("导出"), QStringLiteral("asexport"), 0,
                                    {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                                    {QStringLiteral("asa"), QStringLiteral("asb")});
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(b.builder.DropDown(QStringLiteral("asexport"))->actions().isEmpty());

    // Empty captions give no item.
    b.builder.AddDropDownButton(QStringLiteral("x"), QStringLiteral("asx"), 0,
                                {QString(), QStringLiteral("b")},
                                {QStringLiteral("asa"), QStringLiteral("asb")});
    // The first pair is skipped for its empty caption, and "b" with "asb" is left as the single
    // item.
    EXPECT_EQ(b.builder.DropDown(QStringLiteral("asx"))->actions().size(), 1);

    // A drop-down name already in use gives null and leaves the toolbar as it was, so callers that
    // may repeat a name must check the result. The count of 2 stands for asexport and asx.
    const int entries = b.bar.actions().size();
    EXPECT_EQ(b.builder.AddDropDownButton(QStringLiteral("again"), QStringLiteral("asexport"), 0, {}, {}),
              nullptr);
    EXPECT_EQ(b.bar.actions().size(), entries);
    EXPECT_EQ(b.builder.DropDownCount(), 2);
}

TEST(BaseToolsBar, HidingAButtonWithItsSeparator)
{
    Bar b;
    b.builder.AddButton(QStringLiteral("打印"), QStringLiteral("asprint"), 0, QString(), true);
    b.builder.AddButton(QStringLiteral("关闭"), QStringLiteral("asclose"), 0);
    b.bar.show();
    // Hiding does not take an action out of the toolbar, so these positions hold for the whole
    // test: separator, asprint, separator, asclose.
    const QList<QAction *> entries = b.bar.actions();
    b.builder.SetButtonVisible(QStringLiteral("asprint"), false, true);
    EXPECT_FALSE(entries[0]->isVisible()); // the leading separator, registered under the name
    EXPECT_FALSE(entries[1]->isVisible());
    EXPECT_TRUE(entries[2]->isVisible()); // the one after it was not registered
    EXPECT_TRUE(entries[3]->isVisible());
    b.builder.SetButtonVisible(QStringLiteral("asclose"), false);
    EXPECT_FALSE(entries[3]->isVisible());
    b.builder.SetButtonVisible(QStringLiteral("asnothing"), false, true); // nothing
    // The separator was hidden along with asprint above. Asking for it by its own name must not
    // bring it back.
    b.builder.SetButtonVisible(QStringLiteral("asprintSeparator"), true); // a separator is no button
    EXPECT_FALSE(entries[0]->isVisible());
}

TEST(BaseToolsBar, ColourButtonPaintsItsStrip)
{
    Bar b;
    auto *btn = qobject_cast<TToolButtonEx *>(
        b.builder.AddDropDownButton(QString(), QStringLiteral("ascolor"), 0, {QStringLiteral("红")},
                                    {QStringLiteral("asred")}, {}, {}, QStringLiteral("颜色"), false, true));
    ASSERT_NE(btn, nullptr);
    EXPECT_EQ(btn->Color(), QColor(Qt::black));
    btn->SetColor(QColor(0xFF, 0, 0));
    b.bar.show();
    // For a height of 40 the strip covers columns 3 to 18 and rows 35 to 37, which leaves two rows
    // free beneath it.
    EXPECT_EQ(TToolButtonEx::StripRect(40), QRect(3, 35, 16, 3));
    const QImage img = btn->grab().toImage();
    // Worked out again from the grabbed image, since the laid-out button need not be 40 high.
    const QRect strip = TToolButtonEx::StripRect(img.height());
    EXPECT_EQ(img.pixelColor(strip.center()), QColor(0xFF, 0, 0));
    // The same column near the top must differ, or a button filled entirely with red would pass as
    // well.
    EXPECT_NE(img.pixelColor(QPoint(strip.center().x(), 1)), QColor(0xFF, 0, 0));
}

TEST(BaseToolsBar, CaptionsAreRecordedForRelookup)
{
    Bar b;
    QToolButton *btn = b.builder.AddButton(QStringLiteral("删除"), QStringLiteral("asdelete"), 0,
                                           QStringLiteral("删除所选"));
    // Changes the widget behind the builder's back, so the old caption can return only from what
    // the builder recorded.
    btn->setText(QStringLiteral("changed"));
    b.builder.RefreshCaptions();
    EXPECT_EQ(btn->text(), QStringLiteral("删除"));
    EXPECT_EQ(btn->toolTip(), QStringLiteral("删除所选"));
    // Without a tool image list the buttons show text only.
    EXPECT_EQ(btn->toolButtonStyle(), Qt::ToolButtonTextOnly);
    EXPECT_TRUE(btn->icon().isNull());
}

#include "core/service/DBControl.h"

#include <QBuffer>
#include <QPainter>

namespace
{
// Encodes a 16 by 16 single-colour image in memory; the buffer writes straight into the returned
// array. PNG is lossless, so the tests can compare a pixel with the exact colour.
QByteArray Png(const QColor &c)
{
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(c);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}
} // namespace

TEST(BaseToolsBar, ButtonImagesCountFromOneItemImagesFromZero)
{
    TDBControl dc; // answers "asGetImageList"
    dc.ilBaseTools.Images = {Png(Qt::red), Png(Qt::blue)};
    Bar b;
    EXPECT_EQ(b.builder.ImageCount(), 2);
    // For buttons 0 means no image, 1 is the first and 2 the second, so asedit below turns blue.
    // Menu items count from 0, so item image 0 is the red one.
    QToolButton *none = b.builder.AddButton(QStringLiteral("新建"), QStringLiteral("asnew"), 0);
    QToolButton *second = b.builder.AddButton(QStringLiteral("编辑"), QStringLiteral("asedit"), 2);
    b.builder.AddDropDownButton(QStringLiteral("打印"), QStringLiteral("asprint"), 1,
                                {QStringLiteral("打印")}, {QStringLiteral("asprint")}, {}, {0});
    EXPECT_TRUE(none->icon().isNull());
    EXPECT_EQ(none->toolButtonStyle(), Qt::ToolButtonTextOnly);
    ASSERT_FALSE(second->icon().isNull());
    EXPECT_EQ(second->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::blue));
    EXPECT_EQ(second->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    // The drop-down button and its item share the name asprint. Item() still finds the menu entry.
    QAction *item = b.builder.Item(QStringLiteral("asprint"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
}
