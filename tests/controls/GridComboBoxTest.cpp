/*
 * Tests an edit that filters a list table while the user types and shows the matching rows in a
 * drop-down grid. GridComboFilterText turns the typed text into a filter expression, TQMemTable
 * evaluates it, and taking a row puts its name into the edit. The filter text, the table's like
 * operator and the drop-down position are tested by themselves first. The later tests use
 * PickerForm, whose table is also the picker's list source, so RecordCount() shows directly how
 * many rows the filter left.
 */
#include "controls/GridComboBox.h"
#include "controls/GridComboFilter.h"
#include "controls/grid/DataGrid.h"
#include "core/data/QMemTable.h"
#include "core/ui/Clipboard.h"
#include "core/ui/Scaling.h"

#include "support/Screenshot.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

TEST(GridComboFilter, FilterTexts)
{
    const QStringList jm{QStringLiteral("jm")};
    // Blank text or an empty view field gives only " 1=1 ", which is true for all rows. Otherwise
    // the view field, the list field and each non-empty initials field add one like term, and a
    // field named twice is tested twice. The text is trimmed first, so " ab " searches for ab. The
    // percent case adds an escape clause, which the plain texts do not get.
    struct Case {
        const char *name;
        QString text, view, list;
        QStringList jms;
        QString expected;
    } cases[] = {
        {"blank text", "  \t ", "name", "name", jm, " 1=1 "},
        {"empty view field", "ab", "", "name", jm, " 1=1 "},
        {"ab over three fields", " ab ", "name", "name", jm,
         " 1=1  and ( name like '%ab%'  or name like '%ab%'  or jm like '%ab%' ) "},
        {"empty initials entries are skipped",
         "ab",
         "code",
         "",
         {"", "jm"},
         " 1=1  and ( code like '%ab%'  or jm like '%ab%' ) "},
        {"a quote is doubled", "o'b", "name", "", {}, " 1=1  and ( name like '%o''b%' ) "},
        {"a percent is matched literally",
         "5%",
         "name",
         "",
         {},
         " 1=1  and ( name like '%5\\%%' escape '\\' ) "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GridComboFilterText(c.text, c.view, c.list, c.jms), c.expected) << c.name;
}

TEST(MemTableLike, EscapeMakesWildcardsLiteral)
{
    TQMemTable t;
    t.AddField(QStringLiteral("name"), ftString, 50);
    t.Open();
    // The names come in near pairs: a percent or underscore read as a wildcard also matches the
    // twin, as a_b does with axb.
    for (const char *n : {"50%off", "500ff", "a_b", "axb", "o'b", "c\\d"})
        t.AppendRecord({QString::fromUtf8(n)});
    // Takes the old filter off before the new one is set and switched on, then answers how many of
    // the six rows are left.
    const auto count = [&t](const QString &filter) {
        t.SetFiltered(false);
        t.SetFilter(filter);
        t.SetFiltered(true);
        return t.RecordCount();
    };
    // Here the inner percent is a wildcard, so both names with a 0 match. Escaped, as in the next
    // check, it must follow the 0 literally, which leaves only 50%off.
    EXPECT_EQ(count(QStringLiteral("name like '%0%%'")), 2);
    EXPECT_EQ(count(QStringLiteral("name like '%0\\%%' escape '\\'")), 1);
    EXPECT_EQ(count(QStringLiteral("name like 'a\\_b' escape '\\'")), 1);
    // After C++ unescaping the filter holds two backslashes, which stand for the single one in
    // c\d.
    EXPECT_EQ(count(QStringLiteral("name like '%c\\\\d%' escape '\\'")), 1);
    EXPECT_EQ(count(GridComboFilterText(QStringLiteral("o'b"), "name", "", {})), 1);
    // An unescaped underscore would match any character and so all six rows.
    EXPECT_EQ(count(GridComboFilterText(QStringLiteral("_"), "name", "", {})), 1);
    // The escape text must be a single character, so 'xy' makes CheckFilter return a message.
    EXPECT_EQ(t.CheckFilter(QStringLiteral("name like 'a' escape 'xy'")).isEmpty(), false);
}

TEST(GridComboBox, DropDownPositionFlipsNearScreenEdges)
{
    // The point is the lower left corner of a 120 by 24 edit. At x = 900 a grid 300 wide would end
    // at 1200, so it moves to 900 - 180 = 720. At y = 700 it would end at 850, below the screen's
    // 800, so it opens above at 700 - 150 - 24 = 526.
    const QRect screen(0, 0, 1000, 800);
    struct Case {
        QPoint p;
        QSize grid;
        QPoint expected;
        QSize expectedGrid;
    } cases[] = {
        {{100, 100}, {300, 150}, {100, 100}, {300, 150}},
        {{900, 100}, {300, 150}, {900 - (300 - 120), 100}, {300, 150}}, // right edges aligned
        {{100, 700}, {300, 150}, {100, 700 - 150 - 24}, {300, 150}},    // opens above
        {{10, 10}, {1200, 900}, {10, 10}, {300, 250}},                  // larger than the screen
    };
    for (const Case &c : cases) {
        // A copy, because the function writes the adjusted grid size back into this argument.
        QSize g = c.grid;
        EXPECT_EQ(TGridComboBox::AdjustDropDownPosition(c.p, g, QSize(120, 24), screen, 300, 250),
                  c.expected);
        EXPECT_EQ(g, c.expectedGrid);
    }
}

namespace
{
// Types text as a user would, one key event pair per character (any script).
void Type(QWidget *w, const QString &text)
{
    // The character travels as the event's text, since characters such as 张 have no Qt key code of
    // their own.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// A shown form with the picker, a second edit to click on and a list of five people. The form owns
// both edits, and results counts the ResultClick signals.
struct PickerForm {
    QWidget form;
    QLineEdit *other;
    TGridComboBox *picker;
    TQMemTable list;
    int results = 0;

    PickerForm()
    {
        list.AddField(QStringLiteral("id"), ftInteger);
        list.AddField(QStringLiteral("name"), ftString, 50);
        list.AddField(QStringLiteral("jm"), ftString, 20);
        list.Open();
        // Each name comes with its initials. The ids run from 1 in this order, so 王五 has id 3.
        const char *names[][2] = {
            {"张三", "zs"}, {"李四", "ls"}, {"王五", "ww"}, {"张小明", "zxm"}, {"赵六", "zl"}};
        int id = 1;
        for (auto &n : names)
            list.AppendRecord({id++, QString::fromUtf8(n[0]), QString::fromUtf8(n[1])});
        form.resize(400, 300);
        picker = new TGridComboBox(&form);
        picker->setGeometry(10, 10, 200, 24);
        other = new QLineEdit(&form);
        other->setGeometry(10, 250, 200, 24);
        picker->SetListSource(&list);
        picker->SetupFields(QStringLiteral("name"), QStringLiteral("name"), 250, 200, QStringLiteral("id"));
        // Shows one column, the name, and ties the jm field to it, so initials find a row though
        // they are not displayed.
        picker->AddColumn(QStringLiteral("name"), QStringLiteral("姓名"), QStringLiteral("jm"), 150);
        picker->SetupButtons(true, false, false, true, false, false);
        QObject::connect(picker, &TGridComboBox::ResultClick, [this](TGridComboBox *) { ++results; });
        form.show();
        // Focus needs an active window; without one hasFocus() would stay false.
        QApplication::setActiveWindow(&form);
        picker->setFocus();
    }
};
} // namespace

TEST(GridComboBox, TypingFiltersWhileTheEditKeepsTheFocus)
{
    PickerForm f;
    QTest::keyClicks(f.picker, QStringLiteral("z"));
    ASSERT_TRUE(f.picker->IsDropDown());
    EXPECT_TRUE(f.picker->hasFocus());
    EXPECT_EQ(f.list.RecordCount(), 3); // zs, zxm, zl by initials
    EXPECT_EQ(f.picker->Grid()->model()->rowCount(), 3);
    QTest::keyClicks(f.picker, QStringLiteral("x"));
    // The filter now looks for "zx", which only the initials zxm contain.
    EXPECT_EQ(f.list.RecordCount(), 1);
    EXPECT_TRUE(f.picker->hasFocus());
    const QImage img =
        Screenshot::save(f.picker->DropDownWindow(), QStringLiteral("controls_grid_combo_dropdown"));
    EXPECT_TRUE(Screenshot::notBlank(img));
}

TEST(GridComboBox, OutsideClickAndTabClose)
{
    PickerForm f;
    Type(f.picker, QStringLiteral("张"));
    ASSERT_TRUE(f.picker->IsDropDown());
    QTest::mouseClick(f.picker->Grid()->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_TRUE(f.picker->IsDropDown()); // a click inside the drop-down keeps it
    QTest::mouseClick(f.other, Qt::LeftButton);
    EXPECT_FALSE(f.picker->IsDropDown());

    // The click moved the focus to the other edit, so it is brought back before Tab is tried.
    f.picker->setFocus();
    f.picker->DropDownClick();
    ASSERT_TRUE(f.picker->IsDropDown());
    QTest::keyClick(f.picker, Qt::Key_Tab);
    EXPECT_FALSE(f.picker->IsDropDown());
}

TEST(GridComboBox, EnterTakesTheRowAndSyncFindsItAfterTheFilterChanged)
{
    PickerForm f;
    // The initials of 王五 are ww, so a full spelling finds nothing.
    QTest::keyClicks(f.picker, QStringLiteral("wang"));
    EXPECT_EQ(f.list.RecordCount(), 0);
    // Without this the next key would make the text "wangw".
    f.picker->clear();
    QTest::keyClicks(f.picker, QStringLiteral("w"));
    ASSERT_EQ(f.list.RecordCount(), 1);
    QTest::keyClick(f.picker, Qt::Key_Down);
    QTest::keyClick(f.picker, Qt::Key_Return);
    EXPECT_FALSE(f.picker->IsDropDown());
    EXPECT_EQ(f.results, 1);
    EXPECT_EQ(f.picker->text(), QStringLiteral("王五"));
    EXPECT_EQ(f.picker->EditValue(), QStringLiteral("王五"));
    EXPECT_EQ(f.picker->RecNo(), 1); // counted in the filtered list
    // Moves the table off the chosen row, so that SyncListRecord has to find it again. All five
    // rows are visible afterwards, and the row is found by what was chosen: record 1 of the full
    // list would be 张三, not id 3.
    f.list.First();
    f.picker->SyncListRecord();
    EXPECT_EQ(f.list.RecordCount(), 5);
    EXPECT_EQ(f.list.FieldByName(QStringLiteral("id"))->AsInteger(), 3);
}

TEST(GridComboBox, EscapeClosesOnlyAnOpenDropDownAndButtonsFire)
{
    PickerForm f;
    int created = 0;
    QObject::connect(f.picker, &TGridComboBox::CreateClick, [&](TGridComboBox *) { ++created; });
    f.picker->DropDownClick();
    EXPECT_EQ(f.list.RecordCount(), 5);
    QTest::keyClick(f.picker, Qt::Key_Escape);
    EXPECT_FALSE(f.picker->IsDropDown());
    f.picker->DropDownClick();
    f.picker->BarButton(QStringLiteral("新建"))->click();
    EXPECT_FALSE(f.picker->IsDropDown());
    EXPECT_EQ(created, 1);
}

TEST(GridComboBox, EditValueLooksTheRowUp)
{
    PickerForm f;
    f.picker->SetEditValue(QStringLiteral("李四"));
    EXPECT_EQ(f.picker->text(), QStringLiteral("李四"));
    EXPECT_FALSE(f.picker->IsDropDown());
    // A value that no row has clears both text and value instead of keeping the previous person.
    f.picker->SetEditValue(QStringLiteral("无此人"));
    EXPECT_EQ(f.picker->text(), QString());
    EXPECT_EQ(f.picker->EditValue(), QString());
}

TEST(GridComboBox, ColumnsTitlesAndSorting)
{
    PickerForm f;
    // A width that is no number falls back to 120, replacing the 150 given to AddColumn.
    f.picker->SetListWidths({QStringLiteral("abc")});
    EXPECT_EQ(f.picker->Grid()->columnWidth(0), ScaleFrom96PPI(120));
    // Two titles for one column do not fit, so the call adds no column and leaves the width alone.
    f.picker->SetListNames({QStringLiteral("姓名"), QStringLiteral("多余")}); // lengths differ: kept
    EXPECT_EQ(f.picker->Grid()->model()->columnCount(), 1);
    EXPECT_EQ(f.picker->Grid()->columnWidth(0), ScaleFrom96PPI(120));

    f.picker->SetIsSort(true);
    // The signal is emitted directly, in place of a click on the header. The first one sorts
    // descending, the second turns the order round.
    emit f.picker->Grid()->titleClicked(0);
    EXPECT_TRUE(f.list.IndexFieldNames().contains(QStringLiteral("DESC"), Qt::CaseInsensitive));
    emit f.picker->Grid()->titleClicked(0);
    EXPECT_FALSE(f.list.IndexFieldNames().contains(QStringLiteral("DESC"), Qt::CaseInsensitive));
}

TEST(GridComboBox, TallGridsShrinkAndTheDropDownFollowsItsWindow)
{
    PickerForm f;
    f.picker->SetGridHeight(501);
    f.picker->DropDownClick();
    EXPECT_EQ(f.picker->GridHeight(), ScaleFrom96PPI(250));
    // The distance between drop-down and picker, not the screen position, has to survive the move
    // of the form.
    const QPoint offset = f.picker->DropDownWindow()->pos() - f.picker->mapToGlobal(QPoint(0, 0));
    f.form.move(f.form.pos() + QPoint(40, 30));
    // Lets pending move events arrive before the positions are compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.picker->DropDownWindow()->pos() - f.picker->mapToGlobal(QPoint(0, 0)), offset);
}

TEST(GridComboBox, CopyCurrentCellAndOtherMenuItems)
{
    PickerForm f;
    f.picker->DropDownClick();
    f.list.First();
    // Tells the picker which cell the mouse is over; the copy action takes its text from there.
    emit f.picker->Grid()->mouseCellChanged(0, 0);
    auto *copy = f.picker->DropDownWindow()->findChild<QAction *>(QStringLiteral("CopyCurText"));
    ASSERT_NE(copy, nullptr);
    // A known text in the clipboard, so that leftover content cannot make the check pass.
    SetClipboardText(QStringLiteral("before"));
    copy->trigger();
    EXPECT_EQ(GetClipboardText(), QStringLiteral("张三"));
    auto *menu = qobject_cast<QMenu *>(copy->parent());
    // An entry added from outside is not handled by the picker itself, but is passed on through
    // MenuClick.
    QAction *other = menu ? menu->addAction("x") : nullptr;
    ASSERT_NE(other, nullptr);
    QAction *seen = nullptr;
    QObject::connect(f.picker, &TGridComboBox::MenuClick, [&](QAction *a) { seen = a; });
    other->trigger();
    EXPECT_EQ(seen, other);
}
