/*
 * Checks the functions that turn picked items into SQL text: conditions from a check list, comma
 * lists edited in place and conditions from tree nodes. Expected strings are compared to the
 * blank, because callers append the result to a query. An empty result means no restriction.
 */
#include "controls/PickerCondition.h"

#include <gtest/gtest.h>

// Item 0 does not count, ticked or not, so ticking it alone gives an empty condition. Unequal list
// lengths give an empty one too. A key stays unquoted only if isInt is set and it really is an
// integer; otherwise it is quoted with inner quotes doubled, which keeps "1 or 1=1" a plain value.
// A format replaces the whole term, field name included.
TEST(PickerCondition, CheckListConditions)
{
    struct Case {
        const char *name;
        QList<bool> checked;
        QStringList keys;
        bool isInt;
        QString format;
        bool withAnd;
        QString expected;
    } cases[] = {
        {"two integer keys",
         {false, true, false, true},
         {"", "1", "2", "3"},
         true,
         {},
         true,
         " and ( weekly_id = 1  or weekly_id = 3  ) "},
        {"without and",
         {false, true, true},
         {"", "1", "2"},
         true,
         {},
         false,
         " weekly_id = 1  or weekly_id = 2 "},
        {"text keys are quoted", {false, true}, {"", "a'b"}, false, {}, false, " weekly_id = 'a''b' "},
        {"a non-integer key is quoted even with isInt",
         {false, true},
         {"", "1 or 1=1"},
         true,
         {},
         false,
         " weekly_id = '1 or 1=1' "},
        {"SQLFormat replaces field = key",
         {false, true, true},
         {"", "2", "5"},
         true,
         "x in (%s)",
         true,
         " and ( x in (2) or x in (5) ) "},
        {"nothing ticked", {true, false}, {"", "1"}, true, {}, true, ""},
        {"only item 0", {true}, {""}, true, {}, true, ""},
        {"lengths differ", {false, true}, {""}, true, {}, true, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(
            BuildCheckCondition(c.checked, c.keys, QStringLiteral("weekly_id"), c.isInt, c.format, c.withAnd),
            c.expected)
            << c.name;
}

TEST(PickerCondition, CommaLists)
{
    QString list;
    EXPECT_TRUE(AddToCommaList(QStringLiteral("一"), list));
    EXPECT_TRUE(AddToCommaList(QStringLiteral("二"), list));
    // An entry already present is refused and the list stays as it was, without a duplicate.
    EXPECT_FALSE(AddToCommaList(QStringLiteral("一"), list));
    EXPECT_TRUE(AddToCommaList(QStringLiteral("三"), list));
    EXPECT_EQ(list, QStringLiteral("一,二,三"));
    // Removing the first, the last and the sole entry in turn shows that no stray comma is left at
    // either end.
    EXPECT_TRUE(RemoveFromCommaList(QStringLiteral("一"), list));
    EXPECT_EQ(list, QStringLiteral("二,三"));
    EXPECT_TRUE(RemoveFromCommaList(QStringLiteral("三"), list));
    EXPECT_EQ(list, QStringLiteral("二"));
    EXPECT_FALSE(RemoveFromCommaList(QStringLiteral("四"), list));
    EXPECT_TRUE(RemoveFromCommaList(QStringLiteral("二"), list));
    EXPECT_TRUE(list.isEmpty());
    EXPECT_FALSE(RemoveFromCommaList(QStringLiteral("二"), list));
}

TEST(PickerCondition, TreeConditions)
{
    // The flag says whether the node's key was found. An empty second value gives "field = key"; a
    // filled one gives a range over two fields.
    const QList<TTreeConditionValue> two{{true, "3", ""}, {true, "5", ""}};
    EXPECT_EQ(BuildTreeCondition(two, "teacher_id", "", false), " teacher_id = 3  or  teacher_id = 5 ");
    EXPECT_EQ(BuildTreeCondition(two, "teacher_id", "", true), " and ( teacher_id = 3  or  teacher_id = 5 )");
    EXPECT_EQ(BuildTreeCondition({}, "teacher_id", "", true), "");
    const QString range = BuildTreeCondition({{true, "2", "9"}}, "lft", "rgt", true);
    EXPECT_EQ(range, " and ((  lft >= 2 and  rgt <= 9 ) )");
    EXPECT_EQ(range.count('('), 2);
    EXPECT_EQ(range.count(')'), 2);
    // A node whose key was not found contributes nothing, also not the one before it again.
    EXPECT_EQ(BuildTreeCondition({{true, "3", ""}, {false, "", ""}}, "id", "", false), " id = 3 ");
    EXPECT_EQ(BuildTreeCondition({{false, "", ""}}, "id", "", true), "");
}
