/*
 * Exercises free functions that work on in-memory tables: filtering, locating, copying, moving,
 * saving and building SQL conditions from rows. Most tests start from the people table of the
 * fixture header and compare the visible ids in order, together with the cursor and the open
 * state. Those two are checked because the functions move cursors, close tables and switch
 * controls off as a side effect. Null, closed and empty tables are tried throughout, since the
 * functions are expected to take them without raising.
 */
#include "MemTableFixture.h"

#include "core/data/DatasetHelpers.h"

#include <gtest/gtest.h>

namespace
{

std::unique_ptr<TQMemTable> IdTable(const QString &field, const QList<int> &values)
{
    auto t = std::make_unique<TQMemTable>();
    t->AddField(field, ftInteger);
    t->Open();
    // Values are added as given, repeats included, which the list test further down relies on.
    for (int v : values)
        t->AppendRecord({v});
    return t;
}

} // namespace

TEST(DatasetHelpers, HasRecordsFilterAndClear)
{
    EXPECT_FALSE(HasRecords(nullptr));
    auto t = MakePeople();
    // Open but without rows also counts as having no records.
    EXPECT_FALSE(HasRecords(t.get()));
    AddPerson(*t, 1, "a", 10);
    AddPerson(*t, 2, "b", 20);
    EXPECT_TRUE(HasRecords(t.get()));
    t->Close();
    EXPECT_FALSE(HasRecords(t.get())); // rows are there, but the table is closed

    EXPECT_FALSE(FilterDataSet("id = 1", t.get()));
    EXPECT_TRUE(t->Filter().isEmpty()); // a closed table is not touched
    // Closing kept both rows, so reopening is enough to go on without adding them again.
    t->Open();
    EXPECT_TRUE(FilterDataSet("id = 1", t.get()));
    EXPECT_EQ(t->RecordCount(), 1);
    // The result tells whether rows are left under the filter, not whether the filter was
    // accepted.
    EXPECT_FALSE(FilterDataSet("id = 3", t.get()));
    ClearDataSetFilter(t.get());
    // Clearing leaves filtering switched on with a condition that is true for each row, so code
    // that looks at Filtered still sees it set.
    EXPECT_TRUE(t->Filtered());
    EXPECT_EQ(t->Filter(), "1=1");
    EXPECT_EQ(t->RecordCount(), 2);
    EXPECT_TRUE(FilterDataSet("age = 20", t.get()));
    EXPECT_EQ(t->Filter(), "age = 20");
    // The earlier filter age = 20 showed one row. After the broken expression both are visible
    // again, so a failed filter does not leave the old one in force.
    EXPECT_THROW(FilterDataSet("age = ", t.get()), EDatabaseError);
    EXPECT_EQ(t->RecordCount(), 2);
}

TEST(DatasetHelpers, LocateRoutinesAndClosing)
{
    auto t = MakePeople();
    EXPECT_FALSE(LocateRecord("id", 1, t.get()));
    AddPerson(*t, 1, "Abc", 10);
    AddPerson(*t, 2, "abc", 20);
    AddPerson(*t, 3, "x", 30);
    EXPECT_TRUE(LocateRecord("name", "abc", t.get())); // case counts
    EXPECT_EQ(t->RecNo(), 2);
    // Field names are joined by semicolons and the values follow in the same order.
    EXPECT_TRUE(LocateRecord("name;age", QVariantList{"x", 30}, t.get()));
    EXPECT_EQ(t->RecNo(), 3);

    LocateById(t.get(), 1);
    EXPECT_EQ(t->RecNo(), 1);
    LocateById(t.get(), 99); // not there: stays
    EXPECT_EQ(t->RecNo(), 1);
    t->SetRecNo(3);
    // An id of 0 matches nothing and leaves the cursor at row 3.
    LocateById(t.get(), 0);
    EXPECT_EQ(t->RecNo(), 3);

    CloseIfEmpty(t.get());
    EXPECT_TRUE(t->Active());
    t->SetIndexFieldNames("age DESC");
    // The reset is called in the middle of an edit and with a sort order set, so it has to drop
    // the pending change and the order as well as the rows before the table is closed.
    t->Edit();
    t->FieldByName("name")->SetAsString("pending");
    ResetMemTable(t.get());
    EXPECT_FALSE(t->Active());
    EXPECT_TRUE(t->IndexFieldNames().isEmpty());
    t->Open();
    EXPECT_EQ(t->RecordCount(), 0);
    // The table is open and empty now, the opposite of the first call, which left three rows open.
    CloseIfEmpty(t.get());
    EXPECT_FALSE(t->Active());
}

TEST(DatasetHelpers, CopyDataSetTakesVisibleRowsAndMarkers)
{
    auto src = MakePeople();
    for (int i = 1; i <= 4; ++i)
        AddPerson(*src, i, QString("n%1").arg(i), i * 10, i * 1.5);
    src->FieldByName("active")->Tag = 2;
    src->FieldByName("name")->SetDisplayLabel(QStringLiteral("姓名"));
    src->FieldByName("age")->Visible = false;
    src->FieldByName("score")->DisplayFormat = "0.0";
    src->FieldByName("score")->DisplayWidth = 60;
    src->SetFilter("id > 1");
    src->SetFiltered(true);
    src->SetIndexFieldNames("id DESC");
    // The filter leaves 2, 3 and 4 and the order turns them into 4, 3, 2, so row 2 is id 3. The
    // copy walks all the rows and has to come back here.
    src->SetRecNo(2);

    TQMemTable dst;
    EXPECT_TRUE(CopyDataSet(src.get(), &dst));
    EXPECT_EQ(Ids(dst), (QList<int>{4, 3, 2}));
    EXPECT_EQ(dst.FieldByName("active")->Tag, 2);
    EXPECT_EQ(dst.FieldByName("name")->DisplayLabel(), QStringLiteral("姓名"));
    EXPECT_FALSE(dst.FieldByName("age")->Visible);
    EXPECT_EQ(dst.FieldByName("score")->DisplayFormat, "0.0");
    EXPECT_EQ(dst.FieldByName("score")->DisplayWidth, 60);
    EXPECT_EQ(src->FieldByName("id")->AsInteger(), 3); // source keeps its place

    // This source has a field but was never opened, so the copy must report failure.
    TQMemTable closedSource, fresh;
    closedSource.AddField("id", ftInteger);
    EXPECT_FALSE(CopyDataSet(&closedSource, &fresh));
    EXPECT_FALSE(CopyDataSet(src.get(), nullptr));
}

TEST(DatasetHelpers, CopyRecordFieldsMarkersTypesAndClearing)
{
    TQMemTable src;
    src.AddField("flag", ftInteger);
    src.AddField("num", ftWideString, 16);
    src.Open();

    TQMemTable dst;
    // The tag on the target field is what turns numbers into words during the copy.
    dst.AddField("flag", ftWideString, 8)->Tag = 2;
    dst.AddField("num", ftInteger);
    dst.AddField("text", ftWideString, 8);
    dst.AddField("count", ftSmallint);
    dst.AddField("amount", ftFloat);
    dst.AddField("day", ftDate);
    dst.Open();

    struct Case {
        int flag;
        const char *expect;
    };
    // 1 becomes 是 and 0 becomes 否; 2 is neither, so the text already in the target stays.
    const Case cases[] = {{1, "是"}, {0, "否"}, {2, "old"}};
    for (const Case &c : cases) {
        src.EmptyDataSet();
        src.AppendRecord({c.flag, "5"});
        dst.EmptyDataSet();
        dst.AppendRecord({"old", 1, "t", 3, 2.5, QDate(2020, 1, 1)});
        // The last argument of 1 writes into the current row, so the count stays at 1, while 0
        // further down adds a row. The flag before it clears fields the source lacks: texts become
        // empty, numbers 0 and the date null.
        CopyRecordFields(&src, &dst, true, 1);
        EXPECT_EQ(dst.FieldByName("flag")->AsString(), QString::fromUtf8(c.expect)) << c.flag;
        EXPECT_EQ(dst.FieldByName("num")->AsInteger(), 5);
        EXPECT_EQ(dst.FieldByName("text")->AsString(), "");
        EXPECT_EQ(dst.FieldByName("count")->Value(), QVariant::fromValue<qint64>(0));
        EXPECT_EQ(dst.FieldByName("amount")->Value(), QVariant(0.0));
        EXPECT_TRUE(dst.FieldByName("day")->IsNull());
        EXPECT_EQ(dst.RecordCount(), 1);
    }
    CopyRecordFields(&src, &dst, false, 0); // without clearing the missing stay null
    EXPECT_EQ(dst.RecordCount(), 2);
    EXPECT_TRUE(dst.FieldByName("text")->IsNull());

    // a failed post cancels the new row and passes the error on
    dst.Close();
    // The source has no text column, so the new row cannot meet this requirement and its post
    // fails.
    dst.FieldByName("text")->Required = true;
    dst.Open();
    EXPECT_THROW(CopyRecordFields(&src, &dst, false, 0), EDatabaseError);
    EXPECT_EQ(dst.State(), dsBrowse);
    EXPECT_EQ(dst.RecordCount(), 2);
    CopyRecordFields(nullptr, &dst, true, 0); // no source: nothing
    EXPECT_EQ(dst.RecordCount(), 2);
}

TEST(DatasetHelpers, CopyRecordsAndMoveToDataSet)
{
    auto src = MakePeople();
    for (int i = 1; i <= 3; ++i)
        AddPerson(*src, i, "n", i);
    auto dst = MakePeople();
    AddPerson(*dst, 9, "old", 9);
    // The copy must start from the first row wherever the source stands; from here it would
    // otherwise take id 3 alone.
    src->Last();
    CopyRecords(dst.get(), src.get(), true, true);
    EXPECT_EQ(Ids(*dst), (QList<int>{9, 1, 2, 3}));
    EXPECT_EQ(src->RecNo(), 1);
    EXPECT_EQ(dst->RecNo(), 1);
    // With false as the last argument the target is emptied first, so id 9 and the earlier copies
    // are gone.
    CopyRecords(dst.get(), src.get(), true, false);
    EXPECT_EQ(Ids(*dst), (QList<int>{1, 2, 3}));

    TQMemTable target;
    target.CopyStructure(*src);
    // Taking row 2 leaves the cursor on id 3, and taking that leaves it on id 1, which is why the
    // target ends as 2, 3, 1.
    src->SetRecNo(2);
    MoveRecordToDataSet(src.get(), &target);
    EXPECT_TRUE(target.Active());
    EXPECT_EQ(Ids(target), (QList<int>{2}));
    EXPECT_EQ(Ids(*src), (QList<int>{1, 3}));
    MoveRecordToDataSet(src.get(), &target);
    MoveRecordToDataSet(src.get(), &target);
    EXPECT_EQ(Ids(target), (QList<int>{2, 3, 1}));
    EXPECT_FALSE(src->Active()); // closed when its last row left
    // The source is closed by now, so a further move changes nothing.
    MoveRecordToDataSet(src.get(), &target);
    EXPECT_EQ(target.RecordCount(), 3);
}

TEST(DatasetHelpers, FailedCopyRaisesAndLeavesControlsEnabled)
{
    auto src = MakePeople();
    AddPerson(*src, 1, "a", 1);
    TQMemTable dst;
    dst.AddField(QStringLiteral("id"), ftInteger);
    dst.AddField(QStringLiteral("need"), ftInteger, 0, true); // no source column: the post fails
    dst.Open();
    EXPECT_THROW(CopyRecords(&dst, src.get(), false, true), EDatabaseError);
    // Controls are switched off during a copy. They must be switched on again when it raises too,
    // or views bound to the tables would stop updating.
    EXPECT_FALSE(dst.ControlsDisabled());
    EXPECT_FALSE(src->ControlsDisabled());
    EXPECT_EQ(dst.State(), dsBrowse);
    EXPECT_EQ(dst.RecordCount(), 0);
}

TEST(DatasetHelpers, MoveRecordSwapsWithNeighbour)
{
    auto t = MakePeople();
    for (int i = 1; i <= 3; ++i)
        AddPerson(*t, i, QString("n%1").arg(i), i * 10);
    t->First();
    // false moves the row up and true moves it down; at either end nothing happens.
    MoveRecord(t.get(), false); // up from the first row
    EXPECT_EQ(Ids(*t), (QList<int>{1, 2, 3}));
    t->Last();
    MoveRecord(t.get(), true); // down from the last row
    EXPECT_EQ(Ids(*t), (QList<int>{1, 2, 3}));

    t->First();
    MoveRecord(t.get(), true);
    // Values are exchanged between neighbouring rows and the cursor goes with the moved one, from
    // row 1 to row 2.
    EXPECT_EQ(Ids(*t), (QList<int>{2, 1, 3})); // every field moves, the key too
    EXPECT_EQ(t->RecNo(), 2);
    EXPECT_EQ(t->FieldByName("name")->AsString(), "n1");
    EXPECT_EQ(t->FieldByName("age")->AsInteger(), 10);
    t->Last();
    MoveRecord(t.get(), false);
    EXPECT_EQ(Ids(*t), (QList<int>{2, 3, 1}));
    EXPECT_EQ(t->RecNo(), 2);
    MoveRecord(nullptr, true);
}

TEST(DatasetHelpers, SaveAndLoadString)
{
    auto t = MakePeople();
    AddPerson(*t, 7, QStringLiteral("甲"), 1);
    QByteArray bytes;
    SaveMemTableToString(t.get(), bytes);
    EXPECT_FALSE(bytes.isEmpty());

    // No fields are defined here, so the structure has to come from the saved bytes along with the
    // rows.
    TQMemTable back;
    LoadMemTableFromString(QByteArray(), &back); // empty: nothing changes
    EXPECT_FALSE(back.Active());
    LoadMemTableFromString(bytes, &back);
    EXPECT_TRUE(back.Active());
    EXPECT_EQ(back.FieldByName("name")->AsString(), QStringLiteral("甲"));
    // Unreadable input raises before the old contents are lost, so the row loaded earlier is still
    // there.
    EXPECT_THROW(LoadMemTableFromString(QByteArray("junk"), &back), EDatabaseError);
    EXPECT_EQ(back.RecordCount(), 1);
}

TEST(DatasetHelpers, BuildKeyConditionSQL)
{
    auto t = std::make_unique<TQMemTable>();
    t->AddField("a", ftInteger);
    t->AddField("b", ftInteger);
    t->Open();
    // The old text must be cleared even when there are no rows to build from, or a caller could
    // run a leftover condition.
    QString sql = "stale";
    EXPECT_FALSE(BuildKeyConditionSQL(t.get(), {"a", "b"}, sql));
    EXPECT_TRUE(sql.isEmpty());
    t->AppendRecord({1, 2});
    t->AppendRecord({3, 4});
    // Each row gives one bracket with its keys joined by and; the brackets are joined by or.
    // Reading the rows leaves the cursor at the end.
    EXPECT_TRUE(BuildKeyConditionSQL(t.get(), {"a", "b"}, sql));
    EXPECT_EQ(sql, "(a =1  and b =2 ) or (a =3  and b =4 )");
    EXPECT_TRUE(t->Eof());

    auto ids = IdTable("id", {5});
    EXPECT_TRUE(BuildKeyConditionSQL(ids.get(), {"id"}, sql));
    EXPECT_EQ(sql, "(id =5 )");
}

TEST(DatasetHelpers, BuildInListSQL)
{
    // 12 occurs twice and must be listed once, so four rows give three values.
    auto t = IdTable("class_id", {12, 15, 12, 20});
    QString sql;
    EXPECT_TRUE(BuildInListSQL(t.get(), "class_id", sql));
    EXPECT_EQ(sql, "class_id in(12,15,20)");

    auto one = IdTable("class_id", {8});
    EXPECT_TRUE(BuildInListSQL(one.get(), "class_id", sql));
    EXPECT_EQ(sql, "class_id in(8)");

    // The row with 8 is still in the table, but a closed table gives no list and the earlier text
    // is cleared.
    one->Close();
    EXPECT_FALSE(BuildInListSQL(one.get(), "class_id", sql));
    EXPECT_TRUE(sql.isEmpty());
}
