/*
 * Evaluates bracketed expressions by recursive descent, computing values while parsing instead of
 * building a tree. Text expansion cuts out each bracketed part and hands it to a parser, where
 * sums call products, products call factors, and factors read literals, variables, fields and
 * function calls from the evaluation context. The parser methods share one read position and one
 * error message, and a false return unwinds the whole parse. Field lookup and value formatting are
 * also callable on their own.
 */
#include "reports/engine/ReportExpression.h"

#include "reports/engine/ReportLayout.h"

#include <QDate>
#include <QDateTime>

#include <cmath>

namespace
{
// Bounds the recursion, so an expression nested deeper than this ends in a syntax error instead of
// exhausting the stack.
constexpr int kMaxDepth = 64;

// Decides between adding and joining by type, not by content: '1' + 2 has a text operand and gives
// "12".
bool IsNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A refusal quotes the start of a long expression or name only.
QString Cut(const QString &text)
{
    constexpr int kQuoted = 60;
    return text.size() <= kQuoted ? text : text.left(kQuoted) + QStringLiteral("…");
}

class TParser
{
public:
    TParser(const QString &text, const TReportEvalContext &context) : m_text(text), m_context(context) {}

    bool Run(QVariant &value, QString &error)
    {
        if (!Expr(value, 0)) {
            error = m_error;
            return false;
        }
        // Expr stops at the first character it cannot use, so anything left over is an error: "1
        // 2" reads 1 and is then refused.
        SkipSpace();
        if (m_pos < m_text.size()) {
            error = Syntax();
            return false;
        }
        return true;
    }

private:
    QString Syntax() const { return QStringLiteral("报表表达式[%1]无法识别").arg(Cut(m_text)); }
    bool Fail(const QString &text)
    {
        // The first message wins, as it is set closest to the cause.
        if (m_error.isEmpty())
            m_error = text;
        return false;
    }
    void SkipSpace()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }
    bool Peek(QChar c)
    {
        SkipSpace();
        return m_pos < m_text.size() && m_text[m_pos] == c;
    }

    // Works from left to right, so the point where text first appears matters: 1 + 2 + 'a' + 3
    // adds to 3 first and then joins to "3a3", while 'a' + 1 + 2 gives "a12".
    bool Expr(QVariant &v, int depth)
    {
        if (depth > kMaxDepth)
            return Fail(Syntax());
        if (!Term(v, depth))
            return false;
        // Once the sum is text it grows in place: copying it per join would
        // make a long chain quadratic.
        QString text;
        bool isText = false;
        for (;;) {
            SkipSpace();
            if (m_pos >= m_text.size() ||
                (m_text[m_pos] != QLatin1Char('+') && m_text[m_pos] != QLatin1Char('-')))
                break;
            const QChar op = m_text[m_pos];
            ++m_pos;
            QVariant r;
            if (!Term(r, depth))
                return false;
            if (isText) {
                // Once the sum is text only further joins are possible; 'a' + 'b' - 1 is refused.
                if (op != QLatin1Char('+'))
                    return Fail(Syntax());
                text += ReportValueText(r);
            } else if (op == QLatin1Char('+') && !(IsNumber(v) && IsNumber(r))) {
                // An invalid value is not a number, so an empty field + 5 takes this branch and
                // gives the text "5".
                text = ReportValueText(v) + ReportValueText(r);
                isText = true;
            } else if (IsNumber(v) && IsNumber(r))
                v = op == QLatin1Char('+') ? v.toDouble() + r.toDouble() : v.toDouble() - r.toDouble();
            else
                return Fail(Syntax());
        }
        // While text is being built, v still holds the old left operand; it is replaced only here,
        // which is why the loop tests isText before looking at v.
        if (isText)
            v = text;
        return true;
    }

    // Binds tighter than Expr: in 1 + 2 * 3 the sum receives 6 as its right operand. Operators of
    // equal rank apply from left to right, so 8 / 4 * 2 is 4.
    bool Term(QVariant &v, int depth)
    {
        if (!Factor(v, depth))
            return false;
        for (;;) {
            SkipSpace();
            if (m_pos >= m_text.size())
                return true;
            const QChar op = m_text[m_pos];
            if (op != QLatin1Char('*') && op != QLatin1Char('/'))
                return true;
            ++m_pos;
            QVariant r;
            if (!Factor(r, depth))
                return false;
            // Empty values do not count as zero; a product or quotient with one is refused.
            if (!IsNumber(v) || !IsNumber(r))
                return Fail(Syntax());
            // Tested before dividing, since a floating-point division by zero would yield an
            // infinity or NaN that prints as text.
            if (op == QLatin1Char('/') && r.toDouble() == 0)
                return Fail(QStringLiteral("报表表达式[%1]除数为零").arg(Cut(m_text)));
            v = op == QLatin1Char('*') ? v.toDouble() * r.toDouble() : v.toDouble() / r.toDouble();
        }
    }

    // Picks the case from the next character. On success the position is just behind the factor,
    // where Term looks for its operator.
    bool Factor(QVariant &v, int depth)
    {
        if (depth > kMaxDepth)
            return Fail(Syntax());
        SkipSpace();
        if (m_pos >= m_text.size())
            return Fail(Syntax());
        const QChar c = m_text[m_pos];
        if (c == QLatin1Char('(')) {
            ++m_pos;
            if (!Expr(v, depth + 1))
                return false;
            if (!Peek(QLatin1Char(')')))
                return Fail(Syntax());
            ++m_pos;
            return true;
        }
        if (c == QLatin1Char('-')) {
            ++m_pos;
            // Recurses with a greater depth, so a long run of minus signs is limited like nested
            // parentheses. The sign applies to the factor alone: -2 * 3 is (-2) * 3.
            if (!Factor(v, depth + 1))
                return false;
            if (!IsNumber(v))
                return Fail(Syntax());
            v = -v.toDouble();
            return true;
        }
        if (c == QLatin1Char('\''))
            return Quoted(QLatin1Char('\''), v);
        // Digits are tested before names, so a name starting with a digit must be in double
        // quotes. A "." starts a number only when a digit follows, as in ".5".
        if (c.isDigit() ||
            (c == QLatin1Char('.') && m_pos + 1 < m_text.size() && m_text[m_pos + 1].isDigit()))
            return Number(v);
        QString first;
        if (!Name(first))
            return Fail(Syntax());
        // What follows the name decides its meaning: "(" makes it a function, "." a source, and
        // anything else a variable. Peek skips spaces, so "a . b" is also a field.
        if (Peek(QLatin1Char('(')))
            return Call(first, v, depth);
        if (Peek(QLatin1Char('.'))) {
            ++m_pos;
            QString field;
            if (!Name(field))
                return Fail(Syntax());
            return ReportFieldValue(first, field, m_context, v, m_error);
        }
        const TReportData *data = m_context.Data;
        if (data) {
            // Variable names must match exactly, including case, unlike source names.
            const auto it = data->Variables.constFind(first);
            if (it != data->Variables.constEnd()) {
                v = it.value();
                return true;
            }
            if (data->AnyName) {
                v = QVariant();
                return true;
            }
        }
        return Fail(ReportUnknownFieldText(Cut(first)));
    }

    // Expects the position on the opening quote and leaves it behind the closing one: 'it''s'
    // gives it's. Reaching the end of the text without a closing quote is an error.
    bool Quoted(QChar quote, QVariant &v)
    {
        QString s;
        ++m_pos;
        while (m_pos < m_text.size()) {
            const QChar ch = m_text[m_pos++];
            if (ch == quote) {
                // A doubled quote stands for one.
                if (m_pos < m_text.size() && m_text[m_pos] == quote) {
                    s += quote;
                    ++m_pos;
                    continue;
                }
                v = s;
                return true;
            }
            s += ch;
        }
        return Fail(Syntax());
    }

    bool Number(QVariant &v)
    {
        const int start = m_pos;
        while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == QLatin1Char('.')))
            ++m_pos;
        bool ok = false;
        const double d = m_text.mid(start, m_pos - start).toDouble(&ok);
        if (!ok)
            return Fail(Syntax());
        // Whole values become integers, so "2.0" is stored as 2. The limit keeps to a range where
        // doubles hold whole numbers exactly and the conversion cannot overflow.
        if (d == std::floor(d) && std::fabs(d) < 1e15)
            v = qlonglong(d);
        else
            v = d;
        return true;
    }

    // A name: a run of characters that are not operators, or "quoted".
    bool Name(QString &out)
    {
        SkipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('"')) {
            QVariant v;
            if (!Quoted(QLatin1Char('"'), v))
                return false;
            out = v.toString();
            return true;
        }
        // Comparison signs and brackets end a name although no operator uses them, so "a<b" fails
        // as a syntax error instead of being taken for one name.
        static const QString stops = QStringLiteral("+-*/().,'\"[]<>=");
        const int start = m_pos;
        while (m_pos < m_text.size() && !m_text[m_pos].isSpace() && !stops.contains(m_text[m_pos]))
            ++m_pos;
        out = m_text.mid(start, m_pos - start);
        return !out.isEmpty();
    }

    // Entered with the position on "(", where Peek left it. Arguments are evaluated in order
    // before the function runs, and after a comma another one must follow, so "F(1,)" is refused.
    bool Call(const QString &name, QVariant &v, int depth)
    {
        ++m_pos; // '('
        QVariantList args;
        if (!Peek(QLatin1Char(')'))) {
            for (;;) {
                QVariant a;
                if (!Expr(a, depth + 1))
                    return false;
                args.append(a);
                if (Peek(QLatin1Char(','))) {
                    ++m_pos;
                    continue;
                }
                break;
            }
        }
        if (!Peek(QLatin1Char(')')))
            return Fail(Syntax());
        ++m_pos;
        bool handled = false;
        const TReportData *data = m_context.Data;
        if (data && data->Functions)
            v = data->Functions(name, args, handled);
        // The empty answer applies only when the functions have not handled the name.
        if (!handled && data && data->AnyName) {
            v = QVariant();
            handled = true;
        }
        if (!handled)
            return Fail(QStringLiteral("报表模板调用了不存在的函数：%1").arg(Cut(name)));
        return true;
    }

    const QString &m_text;
    const TReportEvalContext &m_context;
    int m_pos = 0;
    QString m_error;
};

// The end of the bracket opened at `open`, skipping quoted parts; -1 when none.
int ClosingBracket(const QString &text, int open)
{
    QChar quote;
    for (int i = open + 1; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (!quote.isNull()) {
            // A doubled quote closes and at once reopens the quoted part, so it needs no case of
            // its own. In "['a]b']" the first "]" is skipped and the last one is returned.
            if (ch == quote)
                quote = QChar();
        } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
        } else if (ch == QLatin1Char(']')) {
            return i;
        }
    }
    return -1;
}
} // namespace

QString ReportValueText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as "0.3".
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default:
        return value.toString();
    }
}

bool ReportFieldValue(const QString &source, const QString &field, const TReportEvalContext &context,
                      QVariant &value, QString &error)
{
    const TReportDataSource *s = context.Data ? context.Data->Source(source) : nullptr;
    // Fields that do exist are still read from their source even when any name is accepted.
    if ((!s || !s->HasField(field)) && context.Data && context.Data->AnyName) {
        value = QVariant();
        return true;
    }
    if (!s || !s->HasField(field)) {
        error = ReportUnknownFieldText(Cut(source + QLatin1Char('.') + field));
        return false;
    }
    // Rows is keyed by the lower-case name, so this must use the same form; a key in another case
    // would go unnoticed and read row 0.
    const int row = context.Rows.value(s->Name().toLower(), 0);
    // A row past the end, including row 0 of a source without rows, gives an empty value and not
    // an error.
    value = row < s->RowCount() ? s->Value(row, field) : QVariant();
    return true;
}

bool EvaluateReportExpression(const QString &expression, const TReportEvalContext &context, QVariant &value,
                              QString &error)
{
    // The parser keeps references to both arguments, so it must not outlive this call.
    TParser parser(expression, context);
    return parser.Run(value, error);
}

bool ExpandReportText(const QString &text, const TReportEvalContext &context, QString &out, QString &error)
{
    // Cleared before text is read, so out must not be the same string as text. After a failure it
    // holds the part expanded so far.
    out.clear();
    int pos = 0;
    for (;;) {
        const int open = text.indexOf(QLatin1Char('['), pos);
        if (open < 0)
            break;
        const int close = ClosingBracket(text, open);
        if (close < 0)
            break;
        out += text.mid(pos, open - pos);
        QVariant v;
        if (!EvaluateReportExpression(text.mid(open + 1, close - open - 1), context, v, error))
            return false;
        out += ReportValueText(v);
        pos = close + 1;
    }
    // Copies what follows the last replaced bracket: for "A[1+2]B" the loop leaves "A3" and this
    // adds "B". After an unclosed "[" the whole remainder is copied unevaluated, later brackets
    // included.
    out += text.mid(pos);
    return true;
}
