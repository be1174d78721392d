/*
 * Checks the binary form of a table, saved to bytes or a stream and loaded back. A source with
 * nine columns of different types, one filled row and one all-null row goes into an empty table,
 * which must then match in types, values and field settings. Damaged bytes must raise
 * EDatabaseError and leave the loading table's rows and fields in place.
 */
#include "MemTableFixture.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace
{

std::unique_ptr<TQMemTable> AllTypes()
{
    auto t = std::make_unique<TQMemTable>();
    t->AddField("s", ftWideString, 32)->Tag = 1;
    t->AddField("i", ftInteger)->SetDisplayLabel(QStringLiteral("整数"));
    t->AddField("big", ftLargeint);
    t->AddField("b", ftBoolean)->Visible = false;
    t->AddField("f", ftFloat)->DisplayFormat = "0.00";
    t->AddField("d", ftDate);
    t->AddField("tm", ftTime);
    t->AddField("dt", ftDateTime);
    t->AddField("blob", ftBlob);
    // Indexes count from 0, so this is column "f", whose width is checked after loading.
    t->Field(4)->DisplayWidth = 80;
    t->Open();
    // 1 << 40 does not fit in 32 bits and the time carries 5 milliseconds. The blob's explicit
    // length of 3 keeps its zero byte, which would otherwise end it after one byte.
    t->AppendRecord({QStringLiteral("中文'\"x"), -7, qint64(1) << 40, true, 0.1, QDate(2024, 2, 29),
                     QTime(23, 59, 58, 5), QDateTime(QDate(1999, 12, 31), QTime(1, 2, 3)),
                     QByteArray("a\0b", 3)});
    t->AppendRecord({}); // all null
    return t;
}

} // namespace

TEST(MemTableBytes, RoundTripKeepsTypesNullsAndMarkers)
{
    auto src = AllTypes();
    const QByteArray bytes = src->SaveToBytes();
    TQMemTable dst;
    dst.LoadFromBytes(bytes);
    ASSERT_TRUE(dst.Active());
    ASSERT_EQ(dst.FieldCount(), src->FieldCount());
    ASSERT_EQ(dst.RecordCount(), 2);
    // Field values come from the current row, so both tables go to their first row before they are
    // compared.
    src->First();
    dst.First();
    for (int i = 0; i < src->FieldCount(); ++i) {
        EXPECT_EQ(dst.Field(i)->DataType(), src->Field(i)->DataType());
        EXPECT_EQ(dst.Field(i)->Value(), src->Field(i)->Value()) << i;
    }
    EXPECT_EQ(dst.FieldByName("s")->Tag, 1);
    EXPECT_EQ(dst.FieldByName("s")->Size(), 32);
    EXPECT_EQ(dst.FieldByName("i")->DisplayLabel(), QStringLiteral("整数"));
    EXPECT_FALSE(dst.FieldByName("b")->Visible);
    EXPECT_EQ(dst.FieldByName("f")->DisplayFormat, "0.00");
    EXPECT_EQ(dst.FieldByName("f")->DisplayWidth, 80);
    EXPECT_EQ(dst.FieldByName("blob")->AsBytes(), QByteArray("a\0b", 3));
    dst.Next();
    for (int i = 0; i < dst.FieldCount(); ++i)
        EXPECT_TRUE(dst.Field(i)->IsNull()) << i;

    // through a stream as well
    QBuffer buf;
    buf.open(QIODevice::ReadWrite);
    src->SaveToStream(buf);
    // Writing leaves the buffer's position at the end, so it must go back to 0 before loading.
    buf.seek(0);
    TQMemTable again;
    again.LoadFromStream(buf);
    // Saving what was loaded gives the very same bytes, so nothing saved is lost or reordered on
    // the way.
    EXPECT_EQ(again.SaveToBytes(), bytes);
}

TEST(MemTableBytes, CorruptBytesRaiseAndChangeNothing)
{
    const QByteArray good = AllTypes()->SaveToBytes();
    QByteArray flipped = good;
    // One bit changes and the length stays right, so a check of the size alone would not notice
    // it.
    flipped[good.size() - 3] = char(flipped[good.size() - 3] ^ 0x40);
    QByteArray badVersion = good;
    badVersion[4] = 9;
    const QByteArray cases[] = {QByteArray(), QByteArray("QMTB"), good.left(good.size() - 1),      good + "x",
                                flipped,      badVersion,         QByteArray("XXXX") + good.mid(4)};
    for (const QByteArray &bytes : cases) {
        auto t = MakePeople();
        AddPerson(*t, 1, "keep", 1);
        EXPECT_THROW(t->LoadFromBytes(bytes), EDatabaseError) << bytes.size();
        EXPECT_EQ(t->FieldCount(), 6);
        EXPECT_EQ(t->RecordCount(), 1);
    }
}
