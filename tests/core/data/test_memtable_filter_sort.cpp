/*
 * Checks how TQMemTable chooses, orders and finds rows: filter texts, sorting by index fields, and
 * searches with Locate and Lookup. Filter and sort results are mainly compared as the list of
 * visible ids, while the searches are checked by where the cursor lands. Setting a filter text and
 * switching filtering on are separate steps. With filtering on, RecordCount covers the visible
 * rows and TotalRecordCount all stored ones.
 */
#include "MemTableFixture.h"

#include <gtest/gtest.h>

namespace
{

// Five rows with one null each in score (id 2), age (id 3) and active (id 4), so a filter on any
// of these shows what becomes of a null. The names "abc" and "ABD" share their first two letters
// only when case is ignored.
std::unique_ptr<TQMemTable> FilterRows()
{
    auto t = MakePeople();
    AddPerson(*t, 1, QStringLiteral("张三"), 10, 1.5, true);
    AddPerson(*t, 2, QStringLiteral("李四"), 20, QVariant(), false);
    AddPerson(*t, 3, QStringLiteral("O'Brien"), QVariant(), 3, true);
    AddPerson(*t, 4, QStringLiteral("abc"), 30, 2.25, QVariant());
    AddPerson(*t, 5, QStringLiteral("ABD"), 10, 0, false);
    return t;
}

struct FilterCase {
    const char *text;
    QList<int> ids;
    bool caseInsensitive = false;
};

} // namespace

TEST(MemTableFilter, Grammar)
{
    // The null rows explain several lists. Id 4 has no active value, so it shows neither for
    // "active = true" (1 and 3) nor for "active = 0" (2 and 5), and id 2 has no score, so "score >
    // -1" leaves it out. A doubled single quote inside a text stands for one quote, which is how
    // 'O''Brien' finds id 3.
    const FilterCase cases[] = {
        {"", {1, 2, 3, 4, 5}},
        {" 1=1 ", {1, 2, 3, 4, 5}},
        {"id = 2", {2}},
        {"id<>2", {1, 3, 4, 5}},
        {"id != 2", {1, 3, 4, 5}},
        {"age > 10", {2, 4}}, // a null never compares
        {"age >= 10 and age <= 20", {1, 2, 5}},
        {"age = 10 or id = 4", {1, 4, 5}},
        {"id = 1 or id = 2 and age = 10", {1}}, // and binds tighter
        {"(id = 1 or id = 2) and age = 20", {2}},
        {"not (age = 10) and age is not null", {2, 4}},
        {"name = 'O''Brien'", {3}},
        {"name like '%三'", {1}},
        {"name like 'ab_'", {4}},
        {"name like '%'", {1, 2, 3, 4, 5}},
        {"name not like 'a%'", {1, 2, 3, 5}},
        {"id in (1, 3,5)", {1, 3, 5}},
        {"id not in (1)", {2, 3, 4, 5}},
        {"age is null", {3}},
        {"active", {1, 3}},
        {"active = true", {1, 3}},
        {"active = 0", {2, 5}},
        {"score = 1.5", {1}},
        {"score > -1", {1, 3, 4, 5}},
        {"ID = '2'", {2}},
        {"[name] = 'abc'", {4}},
        {"\"name\" = \"abc\"", {4}}, // double quotes: a field, else a text
        {"name = 'ABC'", {4}, true},
        {"name like 'ab%'", {4, 5}, true},
    };
    for (const FilterCase &c : cases) {
        auto t = FilterRows();
        t->SetFilterOptions(c.caseInsensitive ? TFilterOptions(foCaseInsensitive) : TFilterOptions());
        t->SetFilter(QString::fromUtf8(c.text));
        t->SetFiltered(true);
        EXPECT_EQ(Ids(*t), c.ids) << c.text;
    }
}

TEST(MemTableFilter, BadTextsRaiseAndLeaveFilteringOff)
{
    const char *bad[] = {"id =",       "id = 'abc", "(id = 1", "nosuch = 1", "id = 1 )",  "id in ()",
                         "id = 1 and", "id @ 1",    "id 1",    "name like",  "12abc = 1", "[id = 1"};
    for (const char *text : bad) {
        auto t = FilterRows();
        // A good filter is on before the bad text arrives. After the error all five rows must
        // show, not the one row the earlier filter left.
        t->SetFilter("id = 1");
        t->SetFiltered(true);
        EXPECT_EQ(t->RecordCount(), 1);
        // Caught by hand and not with EXPECT_THROW because the message is checked as well.
        try {
            t->SetFilter(QString::fromUtf8(text));
            ADD_FAILURE() << "accepted: " << text;
        } catch (const EDatabaseError &e) {
            EXPECT_FALSE(e.message().isEmpty());
        }
        EXPECT_FALSE(t->Filtered()) << text;
        EXPECT_EQ(t->RecordCount(), 5) << text;
        // CheckFilter hands its complaint back as text, so a non-empty answer means the filter is
        // bad.
        EXPECT_FALSE(t->CheckFilter(QString::fromUtf8(text)).isEmpty());
    }
}

TEST(MemTableFilter, PostedRowsFollowTheFilter)
{
    auto t = FilterRows();
    t->SetFilter("age = 10");
    t->SetFiltered(true);
    EXPECT_EQ(Ids(*t), (QList<int>{1, 5}));
    t->First();
    t->Edit();
    t->FieldByName("age")->SetAsInteger(11);
    t->Post(); // leaves the visible rows, the next one becomes current
    EXPECT_EQ(Ids(*t), (QList<int>{5}));
    EXPECT_EQ(t->FieldByName("id")->AsInteger(), 5);
    AddPerson(*t, 6, "new", 99); // appended outside the filter: stored, not shown
    EXPECT_EQ(t->RecordCount(), 1);
    // The five first rows and id 6 are all stored, although ids 2, 3, 4 and 6 and the edited id 1
    // are hidden.
    EXPECT_EQ(t->TotalRecordCount(), 6);
}

TEST(MemTableIndex, SortsByFieldsStably)
{
    auto t = MakePeople();
    AddPerson(*t, 1, QStringLiteral("张三"), 20);
    AddPerson(*t, 2, QStringLiteral("李四"), 10);
    AddPerson(*t, 3, QStringLiteral("王五"), 20);
    AddPerson(*t, 4, QStringLiteral("安"), QVariant());
    AddPerson(*t, 5, QStringLiteral("李四"), 20);

    t->SetIndexFieldNames("name"); // pinyin: an, li, wang, zhang
    EXPECT_EQ(Ids(*t), (QList<int>{4, 2, 5, 3, 1}));
    t->SetIndexFieldNames("age"); // nulls first, ties keep their order
    EXPECT_EQ(Ids(*t), (QList<int>{4, 2, 1, 3, 5}));
    // Age 20 comes first, ordered by name as li, wang, zhang (5, 3, 1), then age 10 (2). The null
    // age (4) is now last, since DESC turns its place round too.
    t->SetIndexFieldNames("age DESC;name");
    EXPECT_EQ(Ids(*t), (QList<int>{5, 3, 1, 2, 4}));
    // Commas separate fields as well as semicolons, and the case of names and of "desc" does not
    // matter.
    t->SetIndexFieldNames("AGE desc, id desc");
    EXPECT_EQ(Ids(*t), (QList<int>{5, 3, 1, 2, 4}));
    EXPECT_THROW(t->SetIndexFieldNames("nosuch"), EDatabaseError);
    // The refused order left the earlier one in force, with its text kept as it was written.
    EXPECT_EQ(t->IndexFieldNames(), "AGE desc, id desc");

    // A posted row moves to its place and the cursor goes with it
    t->SetIndexFieldNames("age");
    t->Locate("id", 4);
    t->Edit();
    // Age 15 falls between the 10 of id 2 and the 20s, so id 4 moves from the first place to the
    // second.
    t->FieldByName("age")->SetAsInteger(15);
    t->Post();
    EXPECT_EQ(Ids(*t), (QList<int>{2, 4, 1, 3, 5}));
    EXPECT_EQ(t->RecNo(), 2);
    AddPerson(*t, 6, "z", 12);
    EXPECT_EQ(Ids(*t), (QList<int>{2, 6, 4, 1, 3, 5}));
    t->Locate("id", 1); // equal keys keep their order when another field changes
    t->Edit();
    t->FieldByName("name")->SetAsString("renamed");
    t->Post();
    EXPECT_EQ(Ids(*t), (QList<int>{2, 6, 4, 1, 3, 5}));
    // Sorting never disturbed the order in which the rows were added, so an empty order brings it
    // back.
    t->SetIndexFieldNames("");
    EXPECT_EQ(Ids(*t), (QList<int>{1, 2, 3, 4, 5, 6}));
}

TEST(MemTableLocate, SeveralKeysAndOptions)
{
    auto t = FilterRows();
    t->Last();
    // The values pair up with the field names in order. A list of another length raises, as the
    // "id;age" search with one value shows.
    EXPECT_TRUE(t->Locate("age;name", QVariantList{10, "ABD"}));
    EXPECT_EQ(t->FieldByName("id")->AsInteger(), 5);
    EXPECT_FALSE(t->Locate("name", "abd"));
    EXPECT_EQ(t->RecNo(), 5); // a miss keeps the position
    EXPECT_TRUE(t->Locate("name", "abd", loCaseInsensitive));
    EXPECT_EQ(t->FieldByName("id")->AsInteger(), 5);
    // Both "abc" (id 4) and "ABD" (id 5) begin with these letters when case is ignored. The cursor
    // stands on id 5, yet id 4 is found, so the search takes the first match in the table and does
    // not start from the current row.
    EXPECT_TRUE(t->Locate("NAME", "AB", loCaseInsensitive | loPartialKey));
    EXPECT_EQ(t->FieldByName("id")->AsInteger(), 4);
    EXPECT_TRUE(t->Locate("id", "3")); // text brought to the key's kind
    EXPECT_EQ(t->RecNo(), 3);
    EXPECT_FALSE(t->Locate("id", "abc"));
    EXPECT_TRUE(t->Locate("age", QVariant())); // null finds null
    EXPECT_EQ(t->FieldByName("id")->AsInteger(), 3);
    EXPECT_THROW(t->Locate("id;age", QVariantList{1}), EDatabaseError);
    EXPECT_THROW(t->Locate("nosuch", 1), EDatabaseError);
    EXPECT_EQ(t->Lookup("id", {2}, "name").toString(), QStringLiteral("李四"));

    t->SetFilter("age = 10");
    t->SetFiltered(true);
    EXPECT_FALSE(t->Locate("id", 2)); // hidden rows are not found
}

TEST(MemTableLocate, RepeatedSearchesAgreeWithAScanAcrossChanges)
{
    auto t = MakePeople();
    // 37 and 11 have no common factor, so the first 407 rows hold every pair of name and age once
    // and the later rows repeat some of them. In the first round a search therefore fails only for
    // ages 11 and 12, and for repeated pairs the first match has to win.
    for (int i = 0; i < 600; ++i)
        AddPerson(*t, i, QString("n%1").arg(i % 37), i % 11, (i % 7) * 0.5);
    // The plain walk the searches are compared with: the number of the first matching row counted
    // from 1, as RecNo counts, or 0 for no match. Columns 1 and 2 are name and age.
    auto scan = [&t](int age, const QString &name) {
        for (int r = 0; r < t->RecordCount(); ++r)
            if (t->RowValue(r, 2).toInt() == age && t->RowValue(r, 1).toString() == name)
                return r + 1;
        return 0;
    };
    for (int round = 0; round < 3; ++round) {
        for (int q = 0; q < 200; ++q) {
            const int age = (q * 7) % 13; // 11 and 12 never occur
            const QString name = QString("n%1").arg((q * 5) % 40);
            const int expect = scan(age, name);
            const bool found = t->Locate("age;name", QVariantList{age, name});
            EXPECT_EQ(found, expect > 0) << round << " " << q;
            if (found) {
                EXPECT_EQ(t->RecNo(), expect) << round << " " << q;
            }
        }
        // change the rows between rounds: the searches must see it
        t->SetRecNo(5);
        t->Delete();
        t->First();
        t->Edit();
        t->FieldByName("name")->SetAsString("n3");
        t->FieldByName("age")->SetAsInteger(0);
        t->Post();
        // After the first round the rows are sorted by score and after the second they return to
        // stored order, so a row number remembered from an earlier round would be wrong.
        t->SetIndexFieldNames(round == 0 ? "score" : "");
    }
    EXPECT_TRUE(t->Locate("score", 1.5));
    // A text that is no number simply finds nothing in a number field and does not raise.
    EXPECT_FALSE(t->Locate("score", "x"));
}
