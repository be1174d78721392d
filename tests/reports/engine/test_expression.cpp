/*
 * Checks the report expression evaluator against a small table held in memory. ExpressionData ties
 * two class rows, one variable and a function callback into an evaluation context placed on the
 * second row. The tests then either expand a whole text, where expressions stand in square
 * brackets, or evaluate one bare expression without brackets. Success is judged by the resulting
 * text, refusal by the message or its length.
 */
#include "reports/engine/ReportExpression.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace
{
// data.Sources points at master and context.Data at data, so the struct must stay where it was
// built: a copy would still point into the original.
struct ExpressionData {
    TReportTableSource master{
        QStringLiteral("课程表"),
        {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("cell 1"), QStringLiteral("hours")}};
    TReportData data;
    TReportEvalContext context;
    ExpressionData()
    {
        master.AppendRow({1, QStringLiteral("初一(1)班"), QStringLiteral("语文"), 4});
        master.AppendRow({2, QStringLiteral("初一(2)班"), QStringLiteral("数学"), 2.5});
        data.Sources = {&master};
        data.Variables.insert(QStringLiteral("学校名称"), QStringLiteral("演示中学"));
        data.Functions = [](const QString &name, const QVariantList &args, bool &handled) -> QVariant {
            handled = true;
            // The first section call keeps what follows the first start mark, the second what
            // comes before the first end mark. 'a<b>c' with '<' and '>' gives "b>c", then "b".
            if (name.compare(QStringLiteral("GetStr"), Qt::CaseInsensitive) == 0)
                return args.value(0)
                    .toString()
                    .section(args.value(1).toString(), 1)
                    .section(args.value(2).toString(), 0, 0);
            if (name == QStringLiteral("_"))
                return QStringLiteral("译:") + args.value(0).toString();
            // An unmatched name resets handled, which lets the evaluator tell an unknown function
            // from one that returned an empty value.
            handled = false;
            return {};
        };
        context.Data = &data;
        // Row positions count from zero, so 1 selects 初一(2)班 with id 2 and hours 2.5.
        context.Rows.insert(QStringLiteral("课程表"), 1);
    }
};
} // namespace

// hours 2.5 * 2 prints as "5" without decimals, (1 + 2) * 3 - 4 / 2 is 9 - 2 = 7, and -2 + 10 is 8
// because the unary minus takes the id alone. A doubled quote inside a text stands for one quote,
// and brackets inside quotes do not end the expression. A bracket that is never closed is plain
// text, not an error.
TEST(ReportExpression, ExpandsFieldsVariablesFunctionsAndOperators)
{
    ExpressionData d;
    struct Case {
        QString text, expected;
    } cases[] = {
        {QStringLiteral("[课程表.name]"), QStringLiteral("初一(2)班")},
        {QStringLiteral("班级：[课程表.\"name\"]！"), QStringLiteral("班级：初一(2)班！")},
        {QStringLiteral("[\"课程表\".\"cell 1\"]"), QStringLiteral("数学")},
        {QStringLiteral("[学校名称]课程表"), QStringLiteral("演示中学课程表")},
        {QStringLiteral("[课程表.hours * 2]"), QStringLiteral("5")},
        {QStringLiteral("[(1 + 2) * 3 - 4 / 2]"), QStringLiteral("7")},
        {QStringLiteral("[-课程表.id + 10]"), QStringLiteral("8")},
        {QStringLiteral("[课程表.name + '-' + 课程表.id]"), QStringLiteral("初一(2)班-2")},
        {QStringLiteral("[_('周一')]"), QStringLiteral("译:周一")},
        {QStringLiteral("[GetStr('a<b>c', '<', '>')]"), QStringLiteral("b")},
        {QStringLiteral("['it''s [x]']"), QStringLiteral("it's [x]")},
        {QStringLiteral("第[1]节 [2]"), QStringLiteral("第1节 2")},
        {QStringLiteral("没有表达式 [ 未闭合"), QStringLiteral("没有表达式 [ 未闭合")},
        {QString(), QString()},
    };
    for (const Case &c : cases) {
        QString out, error;
        EXPECT_TRUE(ExpandReportText(c.text, d.context, out, error))
            << c.text.toStdString() << error.toStdString();
        EXPECT_EQ(out, c.expected) << c.text.toStdString();
    }
}

// A missing row entry is not an error: the field falls back to row 0, although the fixture had
// placed the context on row 1.
TEST(ReportExpression, ASourceWithoutAPositionReadsItsFirstRow)
{
    ExpressionData d;
    d.context.Rows.clear();
    QString out, error;
    ASSERT_TRUE(ExpandReportText(QStringLiteral("[课程表.name]"), d.context, out, error));
    EXPECT_EQ(out, QStringLiteral("初一(1)班"));
}

// An unknown name is reported by the name alone, while a syntax or type fault quotes the
// expression with its brackets. The quote is cut after 60 characters: 200 opening parentheses come
// back as 60 followed by "…".
TEST(ReportExpression, RefusesWhatItCannotResolveOrRead)
{
    ExpressionData d;
    struct Case {
        QString text, error;
    } cases[] = {
        {QStringLiteral("[课程表.teacher]"), QStringLiteral("模板引用了不存在的字段：课程表.teacher")},
        {QStringLiteral("[成绩表.name]"), QStringLiteral("模板引用了不存在的字段：成绩表.name")},
        {QStringLiteral("[学期名称]"), QStringLiteral("模板引用了不存在的字段：学期名称")},
        {QStringLiteral("[Format('x')]"), QStringLiteral("报表模板调用了不存在的函数：Format")},
        {QStringLiteral("[1 +]"), QStringLiteral("报表表达式[1 +]无法识别")},
        {QStringLiteral("[(1]"), QStringLiteral("报表表达式[(1]无法识别")},
        {QStringLiteral("[课程表.]"), QStringLiteral("报表表达式[课程表.]无法识别")},
        {QStringLiteral("[1 2]"), QStringLiteral("报表表达式[1 2]无法识别")},
        {QStringLiteral("['a' * 2]"), QStringLiteral("报表表达式['a' * 2]无法识别")},
        {QStringLiteral("[4 / (2 - 2)]"), QStringLiteral("报表表达式[4 / (2 - 2)]除数为零")},
        {QStringLiteral("[%1]").arg(QString(200, QLatin1Char('('))),
         QStringLiteral("报表表达式[%1…]无法识别").arg(QString(60, QLatin1Char('(')))},
    };
    for (const Case &c : cases) {
        QString out, error;
        EXPECT_FALSE(ExpandReportText(c.text, d.context, out, error)) << c.text.toStdString();
        EXPECT_EQ(error, c.error) << c.text.toStdString();
    }
}

TEST(ReportExpression, ValuesPrintInTheirPlainForm)
{
    EXPECT_EQ(ReportValueText(QVariant()), QString());
    EXPECT_EQ(ReportValueText(2.50), QStringLiteral("2.5"));
    EXPECT_EQ(ReportValueText(QDate(2026, 9, 1)), QStringLiteral("2026-09-01"));
    EXPECT_EQ(ReportValueText(QDateTime(QDate(2026, 9, 1), QTime(8, 5, 0))),
              QStringLiteral("2026-09-01 08:05:00"));
}

// 100,000 nested parentheses must end in an ordinary refusal, without exhausting the stack.
TEST(ReportExpression, ARefusalQuotesOnlyTheStartOfALongExpression)
{
    ExpressionData d;
    QVariant v;
    QString error;
    const QString expression =
        QStringLiteral("1 + ") + QString(100000, QLatin1Char('(')) + QStringLiteral("x");
    ASSERT_FALSE(EvaluateReportExpression(expression, d.context, v, error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("报表表达式[1 + ((("))) << error.left(80).toStdString();
    EXPECT_LT(error.size(), 100);
    const QString name = QString(100000, QChar(0x540D));
    // A long name can be refused as a bare name, as a source with a field and as a function call.
    // The message has to stay short in each of the three.
    ASSERT_FALSE(EvaluateReportExpression(name, d.context, v, error));
    EXPECT_LT(error.size(), 100);
    ASSERT_FALSE(EvaluateReportExpression(name + QStringLiteral(".x"), d.context, v, error));
    EXPECT_LT(error.size(), 100);
    ASSERT_FALSE(EvaluateReportExpression(name + QStringLiteral("()"), d.context, v, error));
    EXPECT_LT(error.size(), 100);
}

TEST(ReportExpression, ALongChainOfTextJoinsGrowsInPlace)
{
    ExpressionData d;
    // 600,000 joins: copying the text per join would move terabytes.
    QString expression = QStringLiteral("'ab'");
    for (int i = 0; i < 600000; ++i)
        expression += QStringLiteral("+'abcdefgh'");
    expression += QStringLiteral("+1+课程表.hours");
    QVariant v;
    QString error;
    ASSERT_TRUE(EvaluateReportExpression(expression, d.context, v, error)) << error.left(80).toStdString();
    const QString text = v.toString();
    // 2 for 'ab', 8 for each join, 1 for "1" and 3 for "2.5": 4,800,006 characters.
    EXPECT_EQ(text.size(), 2 + 600000 * 8 + 1 + 3);
    EXPECT_TRUE(text.startsWith(QStringLiteral("ababcdefghabcdefgh")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("abcdefgh12.5")));
    // Numbers still add before any text joins, and text never subtracts.
    ASSERT_TRUE(EvaluateReportExpression(QStringLiteral("1+2+'x'+3"), d.context, v, error));
    // Evaluated left to right: 1+2 is 3, joining 'x' gives "3x", and the last 3 is appended as
    // text.
    EXPECT_EQ(v.toString(), QStringLiteral("3x3"));
    // 'x'+1 is already the text "x1", so the minus has no number to work on.
    EXPECT_FALSE(EvaluateReportExpression(QStringLiteral("'x'+1-1"), d.context, v, error));
}
