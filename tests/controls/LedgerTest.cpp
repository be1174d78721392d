/*
 * Checks a money field laid out as a row of single-character cells, first on the bare model
 * TLedgerCells and then through the edit, label and database widgets. The model tests set a value
 * or a caret cell, call the key methods directly and read back value, caret or cells. The widget
 * tests send key events and clipboard text instead, and the database test also watches a memory
 * table's state and field follow the edit.
 */
#include "controls/CurrencyEdit.h"
#include "controls/CurrencyLabel.h"
#include "controls/DBCurrencyEdit.h"
#include "controls/LedgerCells.h"
#include "core/data/QMemTable.h"
#include "core/ui/Clipboard.h"

#include <QTest>
#include <gtest/gtest.h>

namespace
{
// Flattens the cells into one literal that a case can state; "_" for an empty cell keeps its
// position visible, so a shifted digit shows up as a difference.
QString Row(const QVector<QString> &cells)
{
    QString s;
    for (const QString &c : cells)
        s += c.isEmpty() ? QStringLiteral("_") : c;
    return s;
}
} // namespace

// With two decimals, 1234.5 gives the digits 123450, right-aligned in ten cells with the symbol or
// minus sign directly before them. A number with too many digits turns into stars, and a symbol
// still takes one cell, which leaves nine of them.
TEST(LedgerCells, CellsOfValues)
{
    struct Case {
        const char *name;
        double value;
        QString symbol;
        bool focused;
        QString cells; // "_" for an empty cell
    } cases[] = {
        {"1234.5", 1234.5, "￥", false, "___￥123450"},
        {"zero unfocused", 0, "￥", false, "__________"},
        {"zero focused", 0, "￥", true, "______￥000"},
        {"negative", -12.3, "￥", false, "____￥-1230"},
        {"too many digits with a symbol", 1e12, "￥", false, "￥*********"},
        {"too many digits without", 1e12, "", false, "**********"},
        {"eight integer digits fill the cells", 12345678, "", false, "1234567800"},
    };
    for (const Case &c : cases) {
        TLedgerCells l;
        l.CurrencySymbol = c.symbol;
        l.SetValue(c.value);
        EXPECT_EQ(Row(l.Cells(c.focused)), c.cells) << c.name;
    }
}

TEST(LedgerCells, TypingFiveThenThreeGivesFiftyThree)
{
    TLedgerCells l;
    int before = 0, changes = 0;
    l.OnBeforeChange = [&] { ++before; };
    l.OnChange = [&] { ++changes; };
    // In the units cell a typed digit pushes the earlier ones left: 5, then 53.
    l.SetCaretCell(l.UnitsCell());
    EXPECT_TRUE(l.TypeDigit('5'));
    EXPECT_TRUE(l.TypeDigit('3'));
    EXPECT_DOUBLE_EQ(l.Value(), 53);
    // OnBeforeChange announces the start of an edit and fires once for both digits, while OnChange
    // fires for each digit.
    EXPECT_EQ(before, 1);
    EXPECT_EQ(changes, 2);
    // In the decimals the digit replaces the one under the caret and the caret moves on.
    EXPECT_TRUE(l.DecimalKey());
    EXPECT_TRUE(l.TypeDigit('7'));
    EXPECT_DOUBLE_EQ(l.Value(), 53.7);
    EXPECT_EQ(l.CaretCell(), 9);
    l.ReadOnly = true;
    EXPECT_FALSE(l.TypeDigit('1'));
}

TEST(LedgerCells, SignKeysAndDeletion)
{
    TLedgerCells l;
    l.SetValue(120.5);
    l.Minus();
    EXPECT_DOUBLE_EQ(l.Value(), -120.5);
    l.Minus();
    EXPECT_DOUBLE_EQ(l.Value(), 120.5); // twice restores
    l.Plus();
    EXPECT_DOUBLE_EQ(l.Value(), 120.5);
    l.SetCaretCell(l.UnitsCell());
    // The caret is on the 0 of 120.50, so the 2 goes and the 1 moves right to close the gap.
    l.Backspace(); // the digit left of the caret: "10.50"
    EXPECT_DOUBLE_EQ(l.Value(), 10.5);
    // With true the whole value is cleared, not one digit, and the caret returns to the units
    // cell.
    l.DeleteKey(true);
    EXPECT_DOUBLE_EQ(l.Value(), 0);
    EXPECT_EQ(l.CaretCell(), l.UnitsCell());
}

TEST(LedgerCells, CountsAndPaste)
{
    TLedgerCells l;
    EXPECT_FALSE(l.SetDigitalNumber(19));
    EXPECT_FALSE(l.SetDecimalNumber(10)); // equal to DigitalNumber
    EXPECT_TRUE(l.SetDecimalNumber(0));
    EXPECT_EQ(l.NumberMask(), QStringLiteral("0"));
    // Parentheses are the accounting form of a negative number, and the thousands comma is dropped
    // before parsing; text that is no number yields 0.
    EXPECT_DOUBLE_EQ(TLedgerCells::ParseMoneyText(QStringLiteral("(1,234.50)")), -1234.5);
    EXPECT_DOUBLE_EQ(TLedgerCells::ParseMoneyText(QStringLiteral("abc")), 0);
    TkvtCurrencyLabel label;
    label.SetDecimalNumber(10);
    EXPECT_EQ(label.DecimalNumber(), 10); // the label accepts what the edit refuses
}

TEST(LedgerCells, LabelSymbols)
{
    TkvtCurrencyLabel label;
    // Ten symbols for ten cells: the last two name the decimals and 元 marks the units cell.
    EXPECT_EQ(label.CellSymbols().join(QString()), QStringLiteral("千百十万千百十元角分"));
}

TEST(CurrencyEdit, TypingAndPastingThroughTheWidget)
{
    TkvtCurrencyEdit edit;
    edit.resize(200, 30);
    edit.show();
    edit.setFocus();
    EXPECT_FALSE(edit.testAttribute(Qt::WA_InputMethodEnabled));
    QTest::keyClicks(&edit, QStringLiteral("53"));
    EXPECT_DOUBLE_EQ(edit.Value(), 53);
    SetClipboardText(QStringLiteral("(1,234.50)"));
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(edit.Value(), -1234.5);
    edit.SetReadOnly(true);
    SetClipboardText(QStringLiteral("99"));
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(edit.Value(), -1234.5); // read-only: paste does nothing
}

TEST(DBCurrencyEdit, FollowsAndWritesTheField)
{
    TQMemTable t;
    t.AddField(QStringLiteral("amount"), ftFloat);
    t.Open();
    t.AppendRecord({12.5});
    t.AppendRecord({7.0});
    // First puts the cursor on 12.5, the value the edit must pick up as soon as it is bound to the
    // table.
    t.First();
    TkvtDBCurrencyEdit edit;
    edit.resize(200, 30);
    edit.SetDataSource(&t, QStringLiteral("amount"));
    EXPECT_DOUBLE_EQ(edit.Value(), 12.5);
    t.Next();
    EXPECT_DOUBLE_EQ(edit.Value(), 7.0);
    edit.show();
    edit.setFocus();
    // One key is enough to put the table into edit state and write -7 to the field, with no post
    // or loss of focus. Escape cancels that edit, and the edit shows the stored 7 again.
    QTest::keyClick(&edit, Qt::Key_Minus);
    EXPECT_EQ(t.State(), dsEdit);
    EXPECT_DOUBLE_EQ(t.FieldByName(QStringLiteral("amount"))->AsFloat(), -7.0);
    QTest::keyClick(&edit, Qt::Key_Escape);
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_DOUBLE_EQ(edit.Value(), 7.0);
}

// Cell 3, just left of the first character, is as far left as the caret goes. With ctrl it jumps
// between the stops 3, 4, 7, 8 and 9, so from 7 it goes left to 4 and right to 8. The returned
// flag is false when the caret was already at the end.
TEST(LedgerCells, CaretMoves)
{
    // 1234.50 in ten cells: the first character sits in cell 4, the units cell is 7.
    struct Case {
        int from;
        const char *key;
        bool ctrl;
        int to;
        bool moved;
    } cases[] = {
        {7, "home", false, 3, true},   {5, "end", false, 9, true},  {3, "left", false, 3, false},
        {9, "right", false, 9, false}, {7, "left", true, 4, true},  {4, "left", true, 3, true},
        {4, "right", true, 7, true},   {7, "right", true, 8, true}, {8, "right", true, 9, true},
        {8, "left", true, 7, true},    {9, "left", true, 8, true},  {6, "right", false, 7, true},
    };
    for (const Case &c : cases) {
        TLedgerCells l;
        l.SetValue(1234.5);
        l.SetCaretCell(c.from);
        const QString key = QString::fromLatin1(c.key);
        const bool moved = key == "home"   ? l.Home()
                           : key == "end"  ? l.End()
                           : key == "left" ? l.Left(c.ctrl)
                                           : l.Right(c.ctrl);
        EXPECT_EQ(moved, c.moved) << c.from << c.key << c.ctrl;
        EXPECT_EQ(l.CaretCell(), c.to) << c.from << c.key << c.ctrl;
    }
}
