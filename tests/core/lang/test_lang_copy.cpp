/*
 * Copies records between two in-memory tables whose fields are paired by name without regard to
 * case, and checks what is changed on the way. Field tags steer the copy: 4 on a source field asks
 * for a sum, and 2 on a target field turns numbers into yes/no texts. Sums gathered over the rows
 * end up in one extra row at the end. Messages raised during a copy go into a list held by the
 * fixture, so the tests can check both their text and their absence.
 */
#include "core/data/QMemTable.h"
#include "core/lang/LangCopy.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"

#include <gtest/gtest.h>

namespace
{

// Captures the plain messages instead of showing them.
class LangCopy : public ::testing::Test
{
protected:
    // The handler answers OK at once, so a copy that reports a problem carries on without waiting
    // for a window.
    void SetUp() override
    {
        SetMessageWindows({[this](const QString &t, const QString &, int) {
                               messages << t;
                               return ID::OK;
                           },
                           {}});
    }
    // The handler holds a pointer to this fixture, so it has to be replaced before the fixture is
    // destroyed.
    void TearDown() override { SetMessageWindows({}); }
    QStringList messages;
};

// Source: name (text), grade (text), active (integer 0/1/2/null), hours (integer, summed),
// weight (float, summed), code (large integer, marked 4 but not summable).
void MakeSource(TQMemTable &s)
{
    // The active values cover 1, 0, a number that is neither, and null, so each way of turning
    // them into text is met once. Code carries tag 4 like the summed fields but is a 64-bit
    // integer.
    s.AddField(QStringLiteral("name"), ftString, 20);
    s.AddField(QStringLiteral("active"), ftInteger);
    s.AddField(QStringLiteral("Hours"), ftInteger)->Tag = 4;
    s.AddField(QStringLiteral("weight"), ftFloat)->Tag = 4;
    s.AddField(QStringLiteral("code"), ftLargeint)->Tag = 4;
    s.AddField(QStringLiteral("align"), ftString)->Tag = 12;
    s.Open();
    s.AppendRecord({QStringLiteral("语文"), 1, 5, 1.5, 7, QStringLiteral("a")});
    s.AppendRecord({QStringLiteral("数学"), 0, 6, 2.0, 7, QStringLiteral("b")});
    s.AppendRecord({QStringLiteral("英语"), 2, 4, 0.25, 7, QStringLiteral("c")});
    s.AppendRecord({QStringLiteral("体育"), QVariant(), 1, 0.0, 7, QStringLiteral("d")});
}

// Differs from the source on purpose: NAME and hours are spelt in another case, active is text
// with tag 2, align has no tag yet, and extra has no source field at all.
void MakeDest(TQMemTable &d)
{
    d.AddField(QStringLiteral("NAME"), ftWideString, 20)->Tag = 1;
    d.AddField(QStringLiteral("active"), ftString, 4)->Tag = 2;
    d.AddField(QStringLiteral("hours"), ftInteger);
    d.AddField(QStringLiteral("weight"), ftFloat);
    d.AddField(QStringLiteral("code"), ftLargeint);
    d.AddField(QStringLiteral("align"), ftString);
    d.AddField(QStringLiteral("extra"), ftString);
    d.Open();
}

} // namespace

TEST_F(LangCopy, RowsTranslatedYesNoAndTotals)
{
    SetLangText(QStringLiteral("语文"), QStringLiteral("语文(必修)"));
    TQMemTable s, d;
    MakeSource(s);
    MakeDest(d);
    CopyRecordsWithTotals(&d, &s, true, false, QStringLiteral("name"), true);
    // Four copied rows and the totals row.
    ASSERT_EQ(d.RecordCount(), 5);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();

    const QStringList names{QStringLiteral("语文(必修)"), QStringLiteral("数学"), QStringLiteral("英语"),
                            QStringLiteral("体育"), QStringLiteral("合计")};
    // 1 becomes 是, 0 and null become 否, and any other number keeps its digits. The totals row has
    // no value here.
    const QStringList yesNo{QStringLiteral("是"), QStringLiteral("否"), QStringLiteral("2"),
                            QStringLiteral("否"), QString()};
    d.First();
    for (int i = 0; i < 5; ++i, d.Next()) {
        EXPECT_EQ(d.FieldByName(QStringLiteral("name"))->AsString(), names[i]) << i;
        EXPECT_EQ(d.FieldByName(QStringLiteral("active"))->AsString(), yesNo[i]) << i;
    }
    d.Last();
    // 5 + 6 + 4 + 1 = 16, and the weights give 1.5 + 2.0 + 0.25 + 0.0 = 3.75.
    EXPECT_EQ(d.FieldByName(QStringLiteral("hours"))->AsInteger(), 16);
    EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("weight"))->AsFloat(), 3.75);
    EXPECT_TRUE(d.FieldByName(QStringLiteral("code"))->IsNull()); // 64-bit: not summed
    EXPECT_TRUE(d.FieldByName(QStringLiteral("align"))->IsNull());
    EXPECT_TRUE(d.FieldByName(QStringLiteral("extra"))->IsNull());
    EXPECT_EQ(d.FieldByName(QStringLiteral("align"))->Tag, 12); // alignment code carried over
    EXPECT_EQ(d.RecNo(), 5);
    d.First();
    // A target field without a source is an empty text in copied rows, whereas in the totals row
    // it is null.
    EXPECT_EQ(d.FieldByName(QStringLiteral("extra"))->AsString(), QString()); // cleared, not null
    EXPECT_FALSE(d.FieldByName(QStringLiteral("extra"))->IsNull());
    EXPECT_EQ(s.RecNo(), 1);
}

TEST_F(LangCopy, TotalsOnlyWithSummedColumnsAndTextLabelColumn)
{
    TQMemTable s, d;
    MakeSource(s);
    MakeDest(d);
    // The label column named is an integer column in the source: no "合计".
    CopyRecordsWithTotals(&d, &s, false, false, QStringLiteral("active"), true);
    // The totals row is still added when its label cannot be written; the label cell just stays
    // empty.
    ASSERT_EQ(d.RecordCount(), 5);
    d.Last();
    EXPECT_EQ(d.FieldByName(QStringLiteral("active"))->AsString(), QString());

    // Nothing marked 4: no totals row even when asked; kept rows stay.
    for (int i = 0; i < s.FieldCount(); ++i)
        s.Field(i)->Tag = 0;
    CopyRecordsWithTotals(&d, &s, false, true, QStringLiteral("name"), true);
    // This time the target is not emptied first: the five rows from the first copy stay and four
    // are added, with no totals row.
    EXPECT_EQ(d.RecordCount(), 9);
}

TEST_F(LangCopy, FailuresAreShownAndTheRowCancelled)
{
    TQMemTable s, d;
    s.AddField(QStringLiteral("name"), ftString);
    s.Open();
    s.AppendRecord({QStringLiteral("一个很长很长的名字")});
    d.AddField(QStringLiteral("name"), ftWideString, 4);
    // This field has no counterpart in the source, so the copy brings no value for it.
    d.AddField(QStringLiteral("must"), ftString, 0, true);
    d.Open();
    TColumnSums sums;
    s.First();
    Lang_CopyFields(&s, &d, false, sums, 0);
    // The text too long for its column is shown; the row then fails its post.
    ASSERT_EQ(messages.size(), 2);
    // The message gives the column's size, 4, then the text's length, 9, then the text itself.
    EXPECT_EQ(messages[0], QStringLiteral("4,9,一个很长很长的名字"));
    EXPECT_TRUE(messages[1].endsWith(QStringLiteral("Lang_CopyFields,Cancel")));
    EXPECT_EQ(d.RecordCount(), 0);
    // The failed row must be cancelled and not left half inserted, so the table is back in browse
    // state with no record.
    EXPECT_EQ(d.State(), dsBrowse);

    // A null source is accepted and adds nothing.
    Lang_CopyFields(nullptr, &d, false, sums, 0);
    EXPECT_EQ(d.RecordCount(), 0);
}
