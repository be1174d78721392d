/*
 * Checks the built-in model metadata: the line models of a master, the SQL tokens of relation
 * fields and the period terms in two languages. The register functions for models and fields
 * append rows to a list the caller owns, and repeated names go out through a message handler
 * instead of stopping the work. That handler is global, so a MessageCatcher has to exist before
 * the calls it is to record.
 */
#include "core/lang/LangText.h"
#include "core/model/ModelMetadata.h"

#include <gtest/gtest.h>

namespace
{

// Collects the repeated-name messages for one test.
struct MessageCatcher {
    MessageCatcher()
    {
        // The lambda keeps this object's address, so the destructor must take the handler out
        // before messages is gone.
        SetMetadataMessageHandler([this](const QString &m) { messages << m; });
    }
    ~MessageCatcher() { SetMetadataMessageHandler({}); }
    QStringList messages;
};

} // namespace

TEST(ModelMetadata, MasterLineRows)
{
    MessageCatcher catcher;
    QList<TExceptModelRow> rows;
    RegisterMasterLineModels(rows);
    ASSERT_EQ(rows.size(), 10);
    EXPECT_EQ(rows[0].model, QStringLiteral("course.class.merge"));
    EXPECT_EQ(rows[2].model, QStringLiteral("course.teacher.mutex"));
    EXPECT_EQ(rows[2].except_model, QStringLiteral("course.teacher.mutex.teacher,course.teacher.mutex.line"));
    EXPECT_EQ(rows[9].except_model, QStringLiteral("course.teacher.course.limit.line"));
    EXPECT_TRUE(catcher.messages.isEmpty());

    // A repeated line model is reported and still written.
    AddExceptModel(rows, QStringLiteral("m"),
                   {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")});
    EXPECT_EQ(rows.last().except_model, QStringLiteral("a,b,a"));
    EXPECT_EQ(catcher.messages, QStringList{QStringLiteral("m-a")});
}

TEST(ModelMetadata, RelationFieldRows)
{
    MessageCatcher catcher;
    QList<TModelFieldSQLRow> rows;
    RegisterModelFieldJoins(rows);
    ASSERT_EQ(rows.size(), 35);
    EXPECT_TRUE(catcher.messages.isEmpty()) << catcher.messages.join(QLatin1Char('\n')).toStdString();

    int tokens = 0;
    for (const auto &r : rows) {
        // A token opens with one bracket, so counting brackets gives the number of tokens over the
        // 35 rows.
        tokens += int(r.domain.count(QLatin1Char('[')));
        EXPECT_EQ(r.sqltype, 2);
    }
    EXPECT_EQ(tokens, 176);

    EXPECT_EQ(
        rows[0].domain,
        QStringLiteral("[coalesce((case when course_class_hours_line.week_num =1 then  '单周' when "
                       "course_class_hours_line.week_num =2 then '双周' else ''  end),'') as week_name]"));
    // The where text picks one field name in the listed models, which are joined with or when
    // there are several, as in row 3.
    EXPECT_EQ(rows[0].wheresql, QStringLiteral(" name='id' and (  model='course.class.hours.line'  ) "));
    EXPECT_EQ(
        rows[3].wheresql,
        QStringLiteral(" name='order_id' and (  model='ir.exports.macros'  or model='ir.exports.config' ) "));
    EXPECT_EQ(rows[3].domain, QStringLiteral("[coalesce(order_id.res_name,'') as "
                                             "res_name],[coalesce(order_id.sheet_index,0) as sheet_index]"));
    EXPECT_EQ(rows[3].stop, 0);
    EXPECT_EQ(rows[6].stop, 1);
    EXPECT_TRUE(rows[26].domain.contains(
        QLatin1String("[coalesce(class_hours_id.weekly_class_hours,0.00) as weekly_class_hours]")));
    EXPECT_TRUE(
        rows[4].domain.contains(QLatin1String("[coalesce(macros_id.col_index,0) as default_col_index]")));

    // Entries 14 and 22: same models, same tokens in another order, both kept.
    EXPECT_EQ(rows[13].wheresql, rows[21].wheresql);
    EXPECT_NE(rows[13].domain, rows[21].domain);
}

TEST(ModelMetadata, RepeatedTokensAreReportedAndKept)
{
    MessageCatcher catcher;
    QList<TModelFieldSQLRow> rows;
    const QString t1 = QStringLiteral("[coalesce(f.a,'') as x]");
    const QString t2 = QStringLiteral("[coalesce(f.b,'') as x]");
    // The second t1 repeats a whole token and its alias x, which makes two messages; t2 differs as
    // a token but repeats x, which makes the third. Nothing is dropped from domain.
    AddModelFieldSQL(rows, QStringLiteral("f"), {QStringLiteral("m")}, {t1, t1, t2}, true, 2);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].domain, t1 + QLatin1Char(',') + t1 + QLatin1Char(',') + t2);
    EXPECT_EQ(rows[0].stop, 1);
    EXPECT_EQ(catcher.messages,
              (QStringList{QStringLiteral("f- model='m' -") + t1, QStringLiteral("f- model='m' -x"),
                           QStringLiteral("f- model='m' -x")}));
}

TEST(ModelMetadata, PeriodTermsBothWays)
{
    const auto pairs = PeriodTermPairs();
    // Three terms, each listed in both directions, give 3 * 2 = 6 pairs, a term and its reverse
    // side by side.
    ASSERT_EQ(pairs.size(), 6);
    EXPECT_EQ(pairs[0], qMakePair(QStringLiteral("任意"), QStringLiteral("anyperiod")));
    EXPECT_EQ(pairs[1], qMakePair(QStringLiteral("anyperiod"), QStringLiteral("任意")));
    EXPECT_EQ(pairs[5], qMakePair(QStringLiteral("afternoon"), QStringLiteral("下午")));

    // The pairs go into the dictionary that GetLangText reads, so a key of either language finds
    // the other.
    RegisterPeriodTerms();
    EXPECT_EQ(GetLangText(QStringLiteral("上午")), QStringLiteral("morning"));
    EXPECT_EQ(GetLangText(QStringLiteral("morning")), QStringLiteral("上午"));
    EXPECT_EQ(GetLangText(QStringLiteral("anyperiod")), QStringLiteral("任意"));
}
