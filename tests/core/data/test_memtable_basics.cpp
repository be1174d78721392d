/*
 * Exercises TQMemTable through its life: typed field access, the rules for building a structure,
 * cursor movement, editing, change signals, and which settings survive replaced fields. Fields are
 * added while the table is closed, Open lets rows be browsed, Edit, Insert or Append starts a
 * pending row, and Post or Cancel ends it. Tests that need people rows take them from MakePeople
 * and AddPerson, and several read the visible ids back in order through Ids.
 */
#include "MemTableFixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(MemTableFields, TypedValuesNullsAndConversions)
{
    auto t = MakePeople();
    t->Append();
    EXPECT_TRUE(t->FieldByName("NAME")->IsNull()); // names are case-insensitive
    // Text is converted when it is assigned: the blanks are dropped, and the field later reads as
    // the number 42 and as the text "42".
    t->FieldByName("id")->SetAsString(" 42 ");
    t->FieldByName("name")->SetValue(QStringLiteral("张三"));
    t->FieldByName("score")->SetAsString("1.5");
    // The field keeps its own kind whatever is assigned: the integer 1 reads back as true and as
    // the text "True".
    t->FieldByName("active")->SetAsInteger(1);
    t->FieldByName("birthday")->SetAsString("2010-03-04");
    t->Post();

    EXPECT_EQ(t->FieldByName("id")->AsInteger(), 42);
    EXPECT_EQ(t->FieldByName("id")->AsString(), "42");
    EXPECT_EQ(t->FieldByName("name")->AsString(), QStringLiteral("张三"));
    EXPECT_DOUBLE_EQ(t->FieldByName("score")->AsFloat(), 1.5);
    EXPECT_EQ(t->FieldByName("score")->AsString(), "1.5");
    EXPECT_TRUE(t->FieldByName("active")->AsBoolean());
    EXPECT_EQ(t->FieldByName("active")->AsString(), "True");
    EXPECT_EQ(t->FieldByName("birthday")->AsString(), "2010-03-04");
    EXPECT_EQ(t->FieldByName("birthday")->AsDateTime().date(), QDate(2010, 3, 4));

    // null reads as 0 / "" / false but stays null
    EXPECT_TRUE(t->FieldByName("age")->IsNull());
    EXPECT_EQ(t->FieldByName("age")->AsInteger(), 0);
    EXPECT_EQ(t->FieldByName("age")->AsString(), "");

    t->Edit();
    // The error comes at the assignment, not at Post, and the edit stays open, so the next line
    // can still write to the field.
    EXPECT_THROW(t->FieldByName("age")->SetAsString("abc"), EDatabaseError);
    t->FieldByName("age")->SetAsString(""); // empty text clears a number
    EXPECT_TRUE(t->FieldByName("age")->IsNull());
    t->Cancel();
}

TEST(MemTableFields, StructureRules)
{
    TQMemTable t;
    TField *f = t.AddField("id", ftInteger);
    f->Tag = 2;
    f->SetDisplayLabel(QStringLiteral("编号"));
    EXPECT_EQ(t.FieldByName("ID")->DisplayLabel(), QStringLiteral("编号"));
    EXPECT_THROW(t.AddField("Id", ftString), EDatabaseError); // duplicate
    EXPECT_THROW(t.AddField("x", ftUnknown), EDatabaseError);
    EXPECT_THROW(t.FieldByName("nope"), EDatabaseError);
    EXPECT_EQ(t.FindField("nope"), nullptr);
    t.Open();
    EXPECT_THROW(t.AddField("y", ftString), EDatabaseError);            // open
    EXPECT_THROW(t.FieldByName("id")->SetAsInteger(1), EDatabaseError); // browse state
}

TEST(MemTableFields, FloatDisplayFormat)
{
    TQMemTable t;
    TField *f = t.AddField("v", ftCurrency);
    t.Open();
    struct Case {
        const char *fmt;
        double v;
        const char *text;
    };
    // A 0 in the pattern always shows a digit and a # only a needed one, so 2.0 under "0.##" gives
    // "2" while 3.14159 under "0.00" is rounded to "3.14". The comma groups thousands, and text
    // after the digits is copied, as in "7.00元".
    const Case cases[] = {
        {"0.00", 3.14159, "3.14"},    {"#,##0.00", 1234567.5, "1,234,567.50"},
        {"0.##", 2.5, "2.5"},         {"0.##", 2.0, "2"},
        {"#,##0", -1234.4, "-1,234"}, {"0.00元", 7, "7.00元"},
    };
    for (const Case &c : cases) {
        f->DisplayFormat = c.fmt;
        // Emptying first makes the appended row the only one, so DisplayText reads this case's
        // value.
        t.EmptyDataSet();
        t.AppendRecord({c.v});
        EXPECT_EQ(f->DisplayText(), QString::fromUtf8(c.text)) << c.fmt;
    }
}

TEST(MemTableCursor, NavigationFlags)
{
    auto t = MakePeople();
    // An empty table is at its start and its end at once. Record numbers count from 1, which
    // leaves 0 to mean no row.
    EXPECT_TRUE(t->Eof());
    EXPECT_TRUE(t->Bof());
    EXPECT_EQ(t->RecNo(), 0);
    for (int i = 1; i <= 3; ++i)
        AddPerson(*t, i, QString("p%1").arg(i), 10 + i);

    QList<int> seen;
    for (t->First(); !t->Eof(); t->Next())
        seen << t->FieldByName("id")->AsInteger();
    EXPECT_EQ(seen, (QList<int>{1, 2, 3}));
    EXPECT_EQ(t->RecNo(), 3); // Next at the end stays on the last row

    t->Prior();
    EXPECT_EQ(t->RecNo(), 2);
    EXPECT_FALSE(t->Eof());
    t->First();
    t->Prior();
    EXPECT_TRUE(t->Bof());
    // A number past the end is brought back to the last row instead of raising.
    t->SetRecNo(99);
    EXPECT_EQ(t->RecNo(), 3);
    // From row 3 only two steps back are possible, so the answer is the distance really moved, -2,
    // and not the -5 asked for.
    EXPECT_EQ(t->MoveBy(-5), -2);
    EXPECT_EQ(t->RecNo(), 1);

    // The comma expression first moves to row 2 and then takes the bookmark, so the mark belongs
    // to id 2 and not to the row that was current before.
    const auto mark = (t->SetRecNo(2), t->GetBookmark());
    t->Last();
    t->GotoBookmark(mark);
    EXPECT_EQ(t->FieldByName("id")->AsInteger(), 2);
}

TEST(MemTableEditing, PostCancelInsertDelete)
{
    auto t = MakePeople();
    AddPerson(*t, 1, "a", 1);
    AddPerson(*t, 2, "b", 2);

    t->First();
    t->Edit();
    t->FieldByName("name")->SetAsString("changed");
    EXPECT_EQ(t->FieldByName("name")->AsString(), "changed"); // buffer is read while editing
    t->Cancel();
    EXPECT_EQ(t->FieldByName("name")->AsString(), "a");

    // Insert places the row before the current one
    t->SetRecNo(2);
    t->Insert();
    t->FieldByName("id")->SetAsInteger(9);
    t->Post();
    EXPECT_EQ(Ids(*t), (QList<int>{1, 9, 2}));
    EXPECT_EQ(t->RecNo(), 2);

    // Moving away posts a pending edit; an untouched append is dropped
    t->Edit();
    t->FieldByName("age")->SetAsInteger(77);
    // Leaving row 2 stores the 77, and coming back by number reads it from the row itself, no
    // longer from the edit buffer.
    t->Next();
    t->SetRecNo(2);
    EXPECT_EQ(t->FieldByName("age")->AsInteger(), 77);
    t->Append();
    t->First();
    EXPECT_EQ(t->RecordCount(), 3);

    // Required fields are checked on post and the edit stays pending
    t->Close();
    // The row appended below never gets a name, and that alone makes its Post fail. The failed row
    // must be cancelled before the test goes on.
    t->FieldByName("name")->Required = true;
    t->Open();
    t->Append();
    EXPECT_THROW(t->Post(), EDatabaseError);
    EXPECT_EQ(t->State(), dsInsert);
    t->Cancel();

    // Deleting the last row sets Eof so that a walk ends there
    t->Last();
    t->Delete();
    EXPECT_TRUE(t->Eof());
    EXPECT_EQ(Ids(*t), (QList<int>{1, 9}));
    // Deleting a row that has a successor makes the successor current: id 1 goes and id 9 is read
    // without any move.
    t->First();
    t->Delete();
    EXPECT_EQ(t->FieldByName("id")->AsInteger(), 9);
    t->Delete();
    EXPECT_TRUE(t->IsEmpty());
    EXPECT_THROW(t->Delete(), EDatabaseError);

    // Edit on an empty table starts an insert
    t->Edit();
    EXPECT_EQ(t->State(), dsInsert);
    t->Cancel();
}

TEST(MemTableEditing, DeleteWhileWalkingAndEmpty)
{
    auto t = MakePeople();
    for (int i = 1; i <= 2000; ++i)
        AddPerson(*t, i, "x", i % 3);
    t->First();
    // Next is called only when nothing was deleted, because Delete already brings the following
    // row under the cursor and a further Next would skip it. The loop still ends when the last row
    // is deleted, since that sets Eof.
    while (!t->Eof()) {
        if (t->FieldByName("age")->AsInteger() == 0)
            t->Delete();
        else
            t->Next();
    }
    // Of the ids 1 to 2000, 666 are multiples of 3 and have age 0, which leaves 1334.
    EXPECT_EQ(t->RecordCount(), 1334);
    EXPECT_EQ(t->TotalRecordCount(), 1334);
    t->Close();
    t->Open(); // closing keeps the rows
    EXPECT_EQ(t->RecordCount(), 1334);
    t->SetFilter("age = 1");
    t->SetFiltered(true);
    t->EmptyDataSet(); // hidden rows too
    // If the rows of age 2 had only been hidden, they would come back here and the count would not
    // be 0.
    t->SetFiltered(false);
    EXPECT_EQ(t->RecordCount(), 0);
}

TEST(MemTableSignals, ControlsDisabledSendOneReset)
{
    auto t = MakePeople();
    QSignalSpy inserted(t.get(), &TQMemTable::rowInserted);
    QSignalSpy reset(t.get(), &TQMemTable::dataReset);
    AddPerson(*t, 1, "a", 1);
    EXPECT_EQ(inserted.count(), 1);
    // The calls nest: two disables need two enables, and only the last enable sends the reset. The
    // row added in between sends no rowInserted of its own, so that count stays at 1.
    t->DisableControls();
    t->DisableControls();
    AddPerson(*t, 2, "b", 2);
    t->EnableControls();
    EXPECT_EQ(reset.count(), 0);
    t->EnableControls();
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(reset.count(), 1);
}

TEST(MemTableStructure, SettingsSurviveReplacedFieldsOnlyWhenTheyStillFit)
{
    TQMemTable t;
    t.SetIndexFieldNames("name DESC"); // before the fields exist
    t.AddField("id", ftInteger);
    t.AddField("name", ftWideString, 16);
    t.SetFilter("name <> 'a'");
    t.SetFiltered(true);
    t.Open();
    t.AppendRecord({1, "a"});
    t.AppendRecord({2, "b"});
    t.AppendRecord({3, "c"});
    // Id 1 is filtered out by its name "a", and the others run by name downwards, "c" before "b".
    EXPECT_EQ(Ids(t), (QList<int>{3, 2}));

    // reloaded with other columns: the filter and the sort no longer apply
    t.Close();
    // Both the filter and the sort refer to the column "name", which the new structure lacks, so
    // both are gone once the table is open again.
    t.ClearFields();
    t.AddField("id", ftInteger);
    t.AddField("code", ftWideString, 8);
    t.Open();
    EXPECT_FALSE(t.Filtered());
    EXPECT_TRUE(t.IndexFieldNames().isEmpty());
    t.AppendRecord({1, "x"});
    EXPECT_EQ(t.RecordCount(), 1);

    // a column added to a closed table with rows gets nulls
    t.Close();
    t.AddField("extra", ftInteger);
    t.Open();
    EXPECT_EQ(t.RecordCount(), 1);
    EXPECT_TRUE(t.FieldByName("extra")->IsNull());
}
