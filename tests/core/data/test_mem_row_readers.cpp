/*
 * Checks the free readers that turn a cell of a TQMemTable into an int or a text, addressed either
 * by row and field or by the table's current row. Every test builds its own three-row table, so
 * edits, sorting, filtering and closing in one test do not reach another. The readers by row
 * answer 0 or a null QString for what they cannot read, while a current-row reader lets the
 * field's own conversion error through.
 */
#include "MemTableFixture.h"

#include "core/data/MemRowReaders.h"

#include <gtest/gtest.h>

namespace
{

// One text column "code" beside the people fields, to read numbers from text.
std::unique_ptr<TQMemTable> PeopleWithCodes()
{
    auto t = std::make_unique<TQMemTable>();
    t->AddField(QStringLiteral("id"), ftInteger);
    t->AddField(QStringLiteral("name"), ftWideString, 32);
    t->AddField(QStringLiteral("code"), ftWideString, 16);
    t->AddField(QStringLiteral("score"), ftFloat);
    t->Open();
    t->AppendRecord({1, QStringLiteral("甲"), QStringLiteral("12"), 2.6});
    // Name and score are null and the code has blanks around its digit, so this row feeds both the
    // null cases and the trimming case.
    t->AppendRecord({2, QVariant(), QStringLiteral(" 7 "), QVariant()});
    t->AppendRecord({3, QStringLiteral("丙"), QStringLiteral("x9"), -1.5});
    return t;
}

} // namespace

TEST(MemRowReaders, ReadsCellsByNameAndIndex)
{
    auto t = PeopleWithCodes();
    EXPECT_EQ(IntAt(*t, 0, "id"), 1);
    EXPECT_EQ(IntAt(*t, 2, "ID"), 3); // names are case-insensitive
    EXPECT_EQ(TextAt(*t, 0, "name"), "甲");
    EXPECT_EQ(IntAt(*t, 2, 0), 3);
    EXPECT_EQ(TextAt(*t, 2, 1), "丙");
    EXPECT_EQ(TextAt(*t, 0, "id"), "1");
}

TEST(MemRowReaders, IntFromTextAndFractions)
{
    auto t = PeopleWithCodes();
    EXPECT_EQ(IntAt(*t, 0, "code"), 12);
    EXPECT_EQ(IntAt(*t, 1, "code"), 7); // blanks around the number are ignored
    EXPECT_EQ(IntAt(*t, 2, "code"), 0); // not a number
    // Fractions are rounded, not cut: 2.6 gives 3 and -1.5 gives -2, where cutting would give 2
    // and -1.
    EXPECT_EQ(IntAt(*t, 0, "score"), 3);
    EXPECT_EQ(IntAt(*t, 2, "score"), -2);
}

TEST(MemRowReaders, MissingFieldNullAndRowOutOfRangeReadEmpty)
{
    auto t = PeopleWithCodes();
    struct Case {
        int row;
        const char *field;
    };
    // Rows 0 to 2 exist, so row 3 is the first one past the end.
    for (const Case &c : {Case{1, "name"}, Case{1, "score"}, Case{0, "no_such"}, Case{-1, "id"},
                          Case{3, "id"}, Case{100, "name"}}) {
        SCOPED_TRACE(std::string(c.field) + " row " + std::to_string(c.row));
        EXPECT_EQ(IntAt(*t, c.row, c.field), 0);
        EXPECT_TRUE(TextAt(*t, c.row, c.field).isNull());
    }
    EXPECT_EQ(IntAt(*t, 0, -1), 0);
    EXPECT_TRUE(TextAt(*t, 0, -1).isNull());
    // The four fields have indexes 0 to 3, so 4 is just past the last.
    EXPECT_EQ(IntAt(*t, 0, 4), 0);

    t->Close(); // the rows stay, but a closed table reads nothing
    EXPECT_EQ(IntAt(*t, 0, "id"), 0);
    EXPECT_TRUE(TextAt(*t, 0, "name").isNull());
}

TEST(MemRowReaders, RowsCountAfterFilterAndSort)
{
    auto t = PeopleWithCodes();
    t->SetIndexFieldNames(QStringLiteral("id DESC"));
    EXPECT_EQ(IntAt(*t, 0, "id"), 3);
    t->SetFilter(QStringLiteral("id < 3"));
    t->SetFiltered(true);
    EXPECT_EQ(IntAt(*t, 0, "id"), 2);
    // Ids 2 and 1 remain as rows 0 and 1, though three rows are still stored.
    EXPECT_EQ(IntAt(*t, 2, "id"), 0); // the filtered-out row is out of range
}

TEST(MemRowReaders, CurrentRowReaders)
{
    auto t = PeopleWithCodes();
    t->Last();
    EXPECT_EQ(CurrentIntOf(*t, "id"), 3);
    EXPECT_EQ(CurrentTextOf(*t, "name"), "丙");
    EXPECT_EQ(CurrentIntOf(*t, "no_such"), 0);
    EXPECT_TRUE(CurrentTextOf(*t, "no_such").isNull());
    EXPECT_THROW(CurrentIntOf(*t, "code"), EDatabaseError); // "x9" as the field converts it

    t->Edit();
    t->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("丁"));
    EXPECT_EQ(CurrentTextOf(*t, "name"), "丁"); // the row being edited
    // The reader by row sees the unposted edit too, not just the current-row reader.
    EXPECT_EQ(TextAt(*t, 2, "name"), "丁");
    t->Cancel();

    // Cancel leaves the cursor on the third row, so this lands on the second, whose name and score
    // are null.
    t->Prior();
    EXPECT_EQ(CurrentIntOf(*t, "score"), 0); // null
    EXPECT_TRUE(CurrentTextOf(*t, "name").isEmpty());

    t->EmptyDataSet();
    EXPECT_EQ(CurrentIntOf(*t, "id"), 0);
    t->Close();
    EXPECT_EQ(CurrentIntOf(*t, "id"), 0);
}
