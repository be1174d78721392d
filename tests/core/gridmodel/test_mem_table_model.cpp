// The list model over an in-memory table: signals, display texts, ticks,
// cursor and title sort.
#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTableModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace
{

// The field name doubles as the title. decimal and iscount together choose the number format: 2
// and 3 show 1234.5 as "1,234.50", while 2 and 0 show "1234.50".
GridSetInfo Col(const QString &field, int decimal = 0, int iscount = 0)
{
    GridSetInfo c;
    c.field_name = field;
    c.name = field;
    c.decimal = decimal;
    c.iscount = iscount;
    return c;
}

GridSetInfo CheckCol()
{
    GridSetInfo c;
    c.kind = TGridColumnKind::Check;
    c.field_name = QStringLiteral("checked");
    c.checkbox = true;
    return c;
}

// Three records behind three columns. The model is given the table's address, so the table is
// declared first: members are destroyed in reverse order, and the model goes before the table it
// points to.
class MemTableModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        t.AddField(QStringLiteral("id"), ftInteger);
        t.AddField(QStringLiteral("name"), ftWideString, 32);
        t.AddField(QStringLiteral("amount"), ftFloat);
        t.AddField(QStringLiteral("checked"), ftInteger);
        t.Open();
        t.AppendRecord({1, QStringLiteral("乙"), 1234.5, 0});
        t.AppendRecord({2, QStringLiteral("甲"), 0.0, 0});
        t.AppendRecord({3, QStringLiteral("丙"), 7.0, 1});
        model.SetTable(&t);
        // Column numbers in the tests follow this list, not the table's fields: 0 is the tick, 1
        // the name and 2 the amount. The id field has no column.
        model.SetColumns({CheckCol(), Col(QStringLiteral("name")), Col(QStringLiteral("amount"), 2, 3)});
    }
    QString text(int row, int column) { return model.index(row, column).data().toString(); }

    TQMemTable t;
    TMemTableModel model;
};

TEST_F(MemTableModelTest, TableSignalsReachTheModel)
{
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    t.AppendRecord({4, QStringLiteral("丁"), 1.0, 0});
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(text(3, 1), QStringLiteral("丁"));

    // Record numbers start at 1 and model rows at 0, so record 2 is row 1 in the checks below.
    t.SetRecNo(2);
    t.Edit();
    t.FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("戊"));
    t.Post();
    // The whole edit is told once, after Post, and not a second time for the field assignment.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(text(1, 1), QStringLiteral("戊"));

    t.SetRecNo(1);
    t.Delete();
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(model.rowCount(), 3);

    t.SetFilter(QStringLiteral("amount > 5"));
    t.SetFiltered(true);
    // Setting the filter text and switching it on cost one reset between them, because the set of
    // visible rows is replaced rather than changed row by row.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 1) << "only 丙 has more than 5";

    // Controls off: nothing until one reset at the end.
    reset.clear();
    inserted.clear();
    t.DisableControls();
    for (int i = 0; i < 5; ++i)
        t.AppendRecord({10 + i, QStringLiteral("x"), 9.0, 0});
    EXPECT_EQ(inserted.count(), 0);
    t.EnableControls();
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(reset.count(), 1);
    // The filter is still on: the five new rows with 9.0 pass "amount > 5" and join 丙, which makes
    // six.
    EXPECT_EQ(model.rowCount(), 6);

    t.Close();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(MemTableModelTest, DisplayTextsFollowTheColumnsFormats)
{
    EXPECT_EQ(text(0, 2), QStringLiteral("1,234.50"));
    EXPECT_EQ(text(1, 2), QStringLiteral("0.00"));
    // The raw role returns the stored number, so code that calculates need not parse the grouped
    // display text.
    EXPECT_EQ(model.index(0, 2).data(TMemTableModel::RawValueRole).toDouble(), 1234.5);
    EXPECT_EQ(model.index(0, 2).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
              int(Qt::AlignRight));
    EXPECT_EQ(text(0, 0), QString()) << "the check column shows no text";

    // The same amount field with another definition: blankzero empties the cell holding 0.0, and
    // iscount 0 drops the thousands separator from the other.
    GridSetInfo blank = Col(QStringLiteral("amount"), 2, 0);
    blank.blankzero = true;
    model.SetColumn(2, blank);
    EXPECT_EQ(text(1, 2), QString());
    EXPECT_EQ(text(0, 2), QStringLiteral("1234.50"));
}

TEST(MemTableModelDates, DateColumnShowsTheNullDateBlankAndUsesItsFormat)
{
    TQMemTable t;
    t.AddField(QStringLiteral("day"), ftDate);
    t.AddField(QStringLiteral("flag"), ftInteger);
    // Tag 2 on the table's field, not anything in the column definition, makes 1 and 0 show as 是
    // and 否.
    t.FieldByName(QStringLiteral("flag"))->Tag = 2;
    t.Open();
    // 1900-01-01 stands for "no date" and must show as an empty cell, although the field does hold
    // a value.
    t.AppendRecord({QDate(1900, 1, 1), 1});
    t.AppendRecord({QDate(2026, 3, 9), 0});
    TMemTableModel m;
    m.SetTable(&t);
    GridSetInfo day;
    day.field_name = QStringLiteral("day");
    day.showdate = true;
    // Two columns over the same field, one without a format and one with its own. The first falls
    // back to the yyyy-MM-dd form.
    GridSetInfo fmt = day;
    fmt.dateformat = QStringLiteral("yyyy年mm月dd日");
    GridSetInfo flag;
    flag.field_name = QStringLiteral("flag");
    m.SetColumns({day, fmt, flag});
    EXPECT_EQ(m.index(0, 0).data().toString(), QString());
    EXPECT_EQ(m.index(1, 0).data().toString(), QStringLiteral("2026-03-09"));
    EXPECT_EQ(m.index(1, 1).data().toString(), QStringLiteral("2026年03月09日"));
    EXPECT_EQ(m.index(0, 2).data().toString(), QStringLiteral("是"));
    EXPECT_EQ(m.index(1, 2).data().toString(), QStringLiteral("否"));
}

TEST_F(MemTableModelTest, CheckRoleWritesTheCheckedField)
{
    EXPECT_EQ(model.index(2, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
    QSignalSpy ticks(&model, &TMemTableModel::checksChanged);
    ASSERT_TRUE(model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(ticks.count(), 2) << "the row change and the write both tell";
    // Fields read the current record, so the cursor must be on record 1 before the stored tick can
    // be checked. The state check after it shows that the write was posted and no edit was left
    // open.
    t.SetRecNo(1);
    EXPECT_EQ(t.FieldByName(QStringLiteral("checked"))->AsInteger(), 1);
    EXPECT_EQ(t.State(), dsBrowse);
    // Row 0 ticked just now plus row 2, which was ticked from the start.
    EXPECT_EQ(model.CheckedCount(), 2);
    // A plain column is neither checkable nor, outside edit mode, editable.
    EXPECT_FALSE(model.setData(model.index(0, 1), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("x"), Qt::EditRole));
}

TEST_F(MemTableModelTest, EditRoleWritesThroughEditAndPostOnlyInEditableColumns)
{
    GridSetInfo name = Col(QStringLiteral("name"));
    // Both the column's textediting and the model's editable switch are on before the write. With
    // neither set, the same kind of write is refused in the test above.
    name.textediting = true;
    model.SetColumn(1, name);
    model.SetEditable(true);
    ASSERT_TRUE(model.setData(model.index(1, 1), QStringLiteral("新名"), Qt::EditRole));
    // Writing model row 1 leaves the cursor on the record it wrote, number 2.
    EXPECT_EQ(t.RecNo(), 2);
    EXPECT_EQ(t.FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("新名"));
    // A value the field cannot hold is refused and the row stays as it was.
    GridSetInfo id = Col(QStringLiteral("id"));
    id.textediting = true;
    model.SetColumn(2, id);
    // "abc" is no integer. The refusal must also end the edit it began, otherwise the table would
    // stay in edit state with a half-made change.
    EXPECT_FALSE(model.setData(model.index(1, 2), QStringLiteral("abc"), Qt::EditRole));
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(t.FieldByName(QStringLiteral("id"))->AsInteger(), 2);
}

// The two directions differ: a row set through the model moves the table's cursor silently, while
// a move of the table itself is signalled with the row counted from 0. Without the silent
// direction, a view and the model could keep answering each other.
TEST_F(MemTableModelTest, CursorAndCurrentRowFollowEachOther)
{
    QSignalSpy current(&model, &TMemTableModel::currentRowChanged);
    model.SetCurrentRow(2);
    EXPECT_EQ(t.RecNo(), 3);
    EXPECT_EQ(current.count(), 0) << "the view that moved needs no echo";
    t.First();
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.at(0).at(0).toInt(), 0);
    EXPECT_EQ(model.CurrentRow(), 0);
}

// When every selected row is already ticked, all ticks go, including those outside the selection:
// row 2 in the second case. Otherwise the ticks become the selection itself, so row 2 loses its
// tick in the first case too. An empty selection clears everything.
TEST_F(MemTableModelTest, SpaceTicksExactlyTheSelection)
{
    struct Case {
        const char *what;
        QList<int> start; // rows ticked before
        QList<int> selection;
        QList<int> after;
    };
    const Case cases[] = {
        {"selection replaces the ticks", {2}, {0, 1}, {0, 1}},
        {"all selected already ticked: everything unticked", {0, 1, 2}, {0, 1}, {}},
        {"part of the selection ticked: exactly the selection", {0}, {0, 2}, {0, 2}},
        {"no selection unticks every row", {1, 2}, {}, {}},
    };
    for (const Case &c : cases) {
        model.SetAllChecked(false);
        for (int r : c.start)
            model.SetChecked(r, true);
        // The cursor is placed after the starting ticks are set and just before the toggle, so the
        // check at the end concerns the toggle alone.
        t.SetRecNo(2);
        model.ToggleCheckedRows(c.selection);
        QList<int> ticked;
        for (int r = 0; r < model.rowCount(); ++r)
            if (model.IsChecked(r))
                ticked << r;
        EXPECT_EQ(ticked, c.after) << c.what;
        EXPECT_EQ(t.RecNo(), 2) << c.what << ": the cursor stays";
    }
}

TEST_F(MemTableModelTest, TitleSortStartsDescendingAndTogglesOnTheSameColumn)
{
    EXPECT_EQ(model.SortByColumn(2), Qt::DescendingOrder);
    // The direction is written into the table's index text, so the table does the ordering and the
    // largest amount, 1234.5, comes to row 0. The cursor stands on record 1 afterwards.
    EXPECT_EQ(t.IndexFieldNames(), QStringLiteral("amount DESC"));
    EXPECT_EQ(text(0, 2), QStringLiteral("1,234.50"));
    EXPECT_EQ(t.RecNo(), 1);
    EXPECT_EQ(model.SortByColumn(2), Qt::AscendingOrder);
    EXPECT_EQ(text(0, 2), QStringLiteral("0.00"));
    EXPECT_EQ(model.SortByColumn(2), Qt::DescendingOrder);
    // Another column starts descending again, whatever the last direction.
    model.SortByColumn(2);
    // The call before this one left column 2 ascending. A direction carried over would come out
    // ascending here.
    EXPECT_EQ(model.SortByColumn(1), Qt::DescendingOrder);
    EXPECT_EQ(model.SortColumn(), 1);
    // A sort expression replaces the field.
    EXPECT_EQ(model.SortByColumn(2, QStringLiteral("id")), Qt::DescendingOrder);
    // The order is taken from the expression while the column number still decides the direction:
    // column 1 was sorted last, so column 2 starts descending again.
    EXPECT_EQ(t.IndexFieldNames(), QStringLiteral("id DESC"));
}

TEST_F(MemTableModelTest, ColumnSumAddsTheVisibleRows)
{
    // 1234.5 + 0 + 7 = 1241.5. The filter set next hides the record with id 1, and 7 is left.
    EXPECT_DOUBLE_EQ(model.ColumnSum(2), 1241.5);
    t.SetFilter(QStringLiteral("id <> 1"));
    t.SetFiltered(true);
    EXPECT_DOUBLE_EQ(model.ColumnSum(2), 7.0);
    EXPECT_DOUBLE_EQ(model.ColumnSum(1), 0.0) << "text columns have no sum";
}

} // namespace
