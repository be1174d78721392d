/*
 * Checks how values held in TQMsgPack nodes become SQL text; no database is involved. The helpers
 * textValue and exprValue make the two kinds of value: the first must end up as a literal whatever
 * it looks like, the second may turn into SQL. Results are compared as whole texts, so column
 * order, spacing and letter case count.
 */
#include "core/api/QMsgPack.h"
#include "core/parser/StatementText.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <limits>

namespace
{

// Reads the literal as UTF-8, which keeps Chinese text intact, and lets the case tables below hold
// plain char pointers.
QString s(const char *t)
{
    return QString::fromUtf8(t);
}

// A values node with one text value.
TQMsgPack textValue(const QString &column, const QString &text)
{
    TQMsgPack v;
    v.SetString(column, text);
    return v;
}

// Like textValue, but stored through SetExprValue, which marks the value so that IsExprValue and
// the statement builders can tell it from plain text.
TQMsgPack exprValue(const QString &column, const QString &expr)
{
    TQMsgPack v;
    SetExprValue(v, column, expr);
    return v;
}

} // namespace

TEST(StatementText, InsertUpdateDeleteTexts)
{
    TQMsgPack data;
    data.SetString(QStringLiteral("name"), s("1班"));
    data.SetInteger(QStringLiteral("grade_id"), 12);
    EXPECT_EQ(BuildInsertSQL(data, QStringLiteral("school_class"), QStringLiteral("id"), 1001),
              s("insert into school_class (id,name,grade_id) Values (1001,'1班',12);"));
    // The extra column pairs come after the id and before the data columns, in the order they are
    // passed.
    EXPECT_EQ(BuildInsertSQL(data, QStringLiteral("School_Class"), QStringLiteral("id"), 1001,
                             QStringLiteral("order_id"), 7, QStringLiteral("line_id"), 8),
              s("insert into school_class (id,order_id,line_id,name,grade_id) Values (1001,7,8,'1班',12);"));
    // The last argument is appended to the set list as it stands, without quoting, so it has to be
    // finished SQL.
    EXPECT_EQ(BuildUpdateSQL(data, QStringLiteral("SCHOOL_CLASS"), QStringLiteral("id=1001"),
                             QStringLiteral("x=1")),
              s("update school_class set name='1班',grade_id=12,x=1 where id=1001;"));
    // Insert and update turn the table name into lower case; delete keeps the case it is given.
    EXPECT_EQ(BuildDeleteSQL(QStringLiteral("SCHOOL_CLASS"), QStringLiteral("id=1")),
              s("delete from SCHOOL_CLASS where id=1;"));
    // A schema prefix of another server goes from the table, never from a value.
    EXPECT_EQ(BuildUpdateSQL(textValue(QStringLiteral("name"), QStringLiteral("dbo.x")),
                             QStringLiteral("dbo.t"), QStringLiteral("id=1")),
              s("update t set name='dbo.x' where id=1;"));
}

TEST(StatementText, PlainValuesAreAlwaysLiterals)
{
    struct Case {
        const char *text;
        const char *sql;
    };
    const Case cases[] = {
        {"O'Brien", "'O''Brien'"},
        {"50%_off", "'50%_off'"},
        {"select id from res_users", "'select id from res_users'"},
        {"count+1", "'count+1'"}, // looks like an increment of "count"
        {"(assignment)now()", "'(assignment)now()'"},
        {"GetServersDateTime", "'GetServersDateTime'"},
        {"x'); drop table school_class; --", "'x''); drop table school_class; --'"},
        {"GetSequence(a.b:name)", "('Get'||'Sequence(a.b:name)')"}, // never taken for a placeholder
    };
    for (const Case &c : cases) {
        const TQMsgPack v = textValue(QStringLiteral("count"), s(c.text));
        // The column is called count and the update flag is true, the very setting in which an
        // expression such as count+1 would be rewritten, so the literals show that plain text is
        // exempt. The split 'Get'||'Sequence(a.b:name)' yields the same text once the database
        // joins it, but the statement itself no longer contains the token.
        EXPECT_EQ(SqlValueText(*v.Items(0), QStringLiteral("count"), QStringLiteral("t"), true), s(c.sql))
            << c.text;
    }
    // Covers the types other than text: true becomes 1, a NaN becomes NULL, and bytes become hex,
    // with 61 for the letter a and 27 for the apostrophe. ForcePath makes a node without a value,
    // which is also written as NULL.
    TQMsgPack other;
    other.SetBoolean(QStringLiteral("b"), true);
    other.SetFloat(QStringLiteral("f"), 2.5);
    other.SetFloat(QStringLiteral("n"), std::numeric_limits<double>::quiet_NaN());
    other.SetBytes(QStringLiteral("x"), QByteArray("a'"));
    other.ForcePath(QStringLiteral("z"));
    EXPECT_EQ(BuildUpdateSQL(other, QStringLiteral("t"), QStringLiteral("id=1")),
              s("update t set b=1,f=2.5,n=NULL,x=X'6127',z=NULL where id=1;"));
    EXPECT_EQ(QuotedStr(s("O'Brien"), QStringLiteral("N")), s("N'O''Brien'"));
    // Appended to a text, a literal is the one QuotedStr gives.
    for (const char *text : {"12,3,5", "O'Brien", "GetSequence(x)", ""}) {
        // The opening bracket shows that the literal is added to the text already there and does
        // not replace it.
        QString out = s("(");
        AppendQuotedStr(out, s(text), QStringLiteral("N"));
        EXPECT_EQ(out, s("(") + QuotedStr(s(text), QStringLiteral("N"))) << text;
    }
    // The wildcards in the search text are escaped and the apostrophe doubled before the outer %
    // signs are put on. Without the C++ escapes the result reads name like '%50\%\_o''ff%' escape
    // '\'.
    EXPECT_EQ(LikeContains(QStringLiteral("name"), s("50%_o'ff")),
              s("name like '%50\\%\\_o''ff%' escape '\\'"));
}

TEST(StatementText, ExpressionValuesTakeTheirRewriteForms)
{
    struct Case {
        const char *table, *column, *expr;
        // Chooses the statement that is checked: true compares the full assignment of an update,
        // false just the value in an insert.
        bool update;
        const char *sql;
    };
    // An increment needs an old value, so qty+2 becomes qty=qty+2 in an update but only 2 in an
    // insert. The (assignment) prefix is removed and a bracketed select passes through, while
    // custom_sql1 and domain keep a select as quoted text.
    const Case cases[] = {
        {"t", "qty", "qty+2", true, "qty=qty+2"},
        {"t", "qty", "qty+2", false, "2"},
        {"t", "d", "(assignment)now()", true, "d=now()"},
        {"t", "c", "(select max(id) from t2)", true, "c=(select max(id) from t2)"},
        {"ir_model", "custom_sql1", "select 1", true, "custom_sql1='select 1'"},
        {"ir_model_fields", "domain", "select 1", true, "domain='select 1'"},
        {"t", "name", "plain", true, "name='plain'"},
    };
    for (const Case &c : cases) {
        const QString sql =
            BuildUpdateSQL(exprValue(s(c.column), s(c.expr)), s(c.table), QStringLiteral("id=1"));
        if (c.update) {
            EXPECT_EQ(sql, QStringLiteral("update %1 set %2 where id=1;").arg(s(c.table), s(c.sql)))
                << c.expr;
        }
        if (!c.update) {
            EXPECT_EQ(BuildInsertSQL(exprValue(s(c.column), s(c.expr)), s(c.table), QStringLiteral("id"), 5),
                      QStringLiteral("insert into %1 (id,%2) Values (5,%3);")
                          .arg(s(c.table), s(c.column), s(c.sql)));
        }
    }
    const QDateTime now = QDateTime::currentDateTime();
    const QString week = now.addDays(7).toString(QStringLiteral("yyyy-MM-dd"));
    const QString back = now.addDays(-3).toString(QStringLiteral("yyyy-MM-dd"));
    TQMsgPack v = exprValue(QStringLiteral("d"), QStringLiteral("GetServersDateTime(+7)"));
    // Only the date is compared, since the time of day moves on between the two clock readings. On
    // 2031-03-02 the offset +7 gives a text starting with '2031-03-09 and -3 one starting with
    // '2031-02-27.
    EXPECT_TRUE(SqlValueText(*v.Items(0), QStringLiteral("d"), QStringLiteral("t"), false)
                    .startsWith(QLatin1Char('\'') + week + QLatin1Char(' ')));
    v = exprValue(QStringLiteral("d"), QStringLiteral("GetServersDateTime(-3)"));
    EXPECT_TRUE(SqlValueText(*v.Items(0), QStringLiteral("d"), QStringLiteral("t"), false)
                    .startsWith(QLatin1Char('\'') + back + QLatin1Char(' ')));
    EXPECT_FALSE(IsExprValue(*textValue(QStringLiteral("d"), QStringLiteral("x")).Items(0)));
}
