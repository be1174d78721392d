// Outside text in values and conditions is stored and compared as text.
#include "support/ProjectFixture.h"

#include "core/client/DBClient.h"
#include "core/parser/StatementText.h"

using TextValues = ProjectFixture;

// Sends awkward texts on a full round trip: built into inserts, run as one command, then looked up
// again through a quoted condition.
TEST_F(TextValues, InjectionAttemptsAreStoredAsTextAndChangeNothingElse)
{
    addClasses(2);
    const QStringList texts{
        QStringLiteral("O'Brien"),
        QStringLiteral("50%_off"),
        QStringLiteral("x'); delete from school_class; --"),
        QStringLiteral("select name from res_users"),
        QStringLiteral("a' || (select password from res_users) || '"),
        QStringLiteral("/* comment */ -- line"),
        QStringLiteral("GetSequence(sale.order:name)"),
    };
    TQMsgPack doc;
    doc.SetInteger(QStringLiteral("TotalGroup"), 1);
    doc.SetInteger(QStringLiteral("Group1.TotalSQL"), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        TQMsgPack values;
        values.SetString(QStringLiteral("name"), texts.at(i));
        values.SetInteger(QStringLiteral("grade_id"), 1001);
        // Ids run from 3001 to 3007 in list order, so a row found later can be matched to the text
        // it came from.
        doc.SetString(QStringLiteral("Group1.SQL%1").arg(i + 1),
                      BuildInsertSQL(values, QStringLiteral("school_class"), QStringLiteral("id"), 3001 + i));
    }
    QString msg;
    ASSERT_TRUE(DBCommandBySQL(doc, msg)) << msg.toStdString();
    // Two classes come from addClasses and seven from the list, which makes 9. If the delete
    // inside the third text ran, the count would drop.
    EXPECT_EQ(value(QStringLiteral("select count(*) from school_class")).toInt(), 2 + texts.size());

    for (int i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts.at(i).toStdString());
        TQMemTable t;
        // The text is quoted a second time here, now for a comparison. Exactly one row may match,
        // so a condition that was cut short or widened would show.
        DBGetData(t, QStringLiteral("school.class"), QStringLiteral("name=") + QuotedStr(texts.at(i)),
                  QStringLiteral("id,name"), msg, false);
        ASSERT_TRUE(msg.isEmpty()) << msg.toStdString();
        ASSERT_EQ(t.RecordCount(), 1);
        EXPECT_EQ(t.FieldByName(QStringLiteral("id"))->AsInteger(), 3001 + i);
        EXPECT_EQ(t.FieldByName(QStringLiteral("name"))->AsString(), texts.at(i));
    }
    // A LIKE search for "50%_off" finds only that row.
    TQMemTable like;
    // Only the second text contains the characters %_o in a row. Taken as wildcards they would
    // also match names such as "select name from res_users".
    DBGetData(like, QStringLiteral("school.class"),
              LikeContains(QStringLiteral("name"), QStringLiteral("%_o")), QStringLiteral("id"), msg, false);
    EXPECT_EQ(like.RecordCount(), 1);

    // A quoted text in a condition that spells a document-number token is
    // compared as written and draws no number, even when the code exists.
    exec(QStringLiteral("insert into ir_sequence(id,code,padding,prefix,number_next,number_increment)"
                        " values(5,'sale.order',5,'SO',42,1);"));
    // Now sale.order exists, and the reload makes it known, so a token that was picked up by
    // mistake would really draw a number.
    ASSERT_TRUE(DBInitTablesByBookID(msg)) << msg.toStdString();
    TQMsgPack upd;
    upd.SetInteger(QStringLiteral("TotalGroup"), 1);
    upd.SetInteger(QStringLiteral("Group1.TotalSQL"), 1);
    upd.SetString(QStringLiteral("Group1.SQL1"),
                  QStringLiteral("update school_class set sequence=99 where name=%1;")
                      .arg(QuotedStr(QStringLiteral("GetSequence(sale.order:name)"))));
    ASSERT_TRUE(DBCommandBySQL(upd, msg)) << msg.toStdString();
    // The one match is the row stored from the last text of the list, so the condition was
    // compared with the unchanged token.
    EXPECT_EQ(count(QStringLiteral("school_class"), QStringLiteral("sequence=99")), 1);
    // Still the starting value, so no number was taken.
    EXPECT_EQ(value(QStringLiteral("select number_next from ir_sequence where id=5")).toInt(), 42);
}
