#include "core/data/MemTableFilter.h"

#include "core/data/DatabaseError.h"
#include "core/data/QField.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>

namespace
{

enum class Tok { End, Ident, Number, String, LParen, RParen, Comma, Op, Minus };

struct Token {
    Tok kind = Tok::End;
    QString text; // identifier / string / operator (upper-cased keyword for Ident via keyword())
    QVariant number;
    int pos = 0;
    bool doubleQuoted = false; // "x": a field name, or a text when no field has that name
};

bool IsIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool IsIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.');
}

class Lexer
{
public:
    explicit Lexer(const QString &text) : m_s(text) {}

    std::vector<Token> Run()
    {
        std::vector<Token> out;
        for (;;) {
            while (m_i < m_s.size() && m_s[m_i].isSpace())
                ++m_i;
            Token t;
            t.pos = int(m_i) + 1;
            if (m_i >= m_s.size()) {
                out.push_back(t);
                return out;
            }
            const QChar c = m_s[m_i];
            if (c == QLatin1Char('\'')) {
                t.kind = Tok::String;
                t.text = ReadQuoted(QLatin1Char('\''), t.pos);
            } else if (c == QLatin1Char('"')) {
                t.kind = Tok::Ident;
                t.doubleQuoted = true;
                t.text = ReadQuoted(QLatin1Char('"'), t.pos);
            } else if (c == QLatin1Char('[')) {
                const qsizetype end = m_s.indexOf(QLatin1Char(']'), m_i + 1);
                if (end < 0)
                    Fail(QStringLiteral("missing ']'"), t.pos);
                t.kind = Tok::Ident;
                t.text = m_s.mid(m_i + 1, end - m_i - 1).trimmed();
                m_i = end + 1;
            } else if (c.isDigit() ||
                       (c == QLatin1Char('.') && m_i + 1 < m_s.size() && m_s[m_i + 1].isDigit())) {
                t.kind = Tok::Number;
                t.number = ReadNumber(t.pos);
            } else if (IsIdentStart(c)) {
                const qsizetype start = m_i;
                while (m_i < m_s.size() && IsIdentChar(m_s[m_i]))
                    ++m_i;
                t.kind = Tok::Ident;
                t.text = m_s.mid(start, m_i - start);
            } else if (c == QLatin1Char('(')) {
                t.kind = Tok::LParen;
                ++m_i;
            } else if (c == QLatin1Char(')')) {
                t.kind = Tok::RParen;
                ++m_i;
            } else if (c == QLatin1Char(',')) {
                t.kind = Tok::Comma;
                ++m_i;
            } else if (c == QLatin1Char('-')) {
                t.kind = Tok::Minus;
                ++m_i;
            } else if (c == QLatin1Char('=')) {
                t.kind = Tok::Op;
                t.text = QStringLiteral("=");
                ++m_i;
                if (m_i < m_s.size() && m_s[m_i] == QLatin1Char('='))
                    ++m_i;
            } else if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('!')) {
                t.kind = Tok::Op;
                t.text = c;
                ++m_i;
                if (m_i < m_s.size()) {
                    const QChar d = m_s[m_i];
                    if (d == QLatin1Char('=') || (c == QLatin1Char('<') && d == QLatin1Char('>'))) {
                        t.text += d;
                        ++m_i;
                    }
                }
                if (t.text == QLatin1String("!"))
                    Fail(QStringLiteral("unexpected '!'"), t.pos);
                if (t.text == QLatin1String("!="))
                    t.text = QStringLiteral("<>");
            } else {
                Fail(QStringLiteral("unexpected character '%1'").arg(c), t.pos);
            }
            out.push_back(t);
        }
    }

    [[noreturn]] static void Fail(const QString &why, int pos)
    {
        throw EDatabaseError(QStringLiteral("Invalid filter: %1 at position %2").arg(why).arg(pos));
    }

private:
    QString ReadQuoted(QChar quote, int pos)
    {
        QString out;
        ++m_i;
        for (;;) {
            if (m_i >= m_s.size())
                Fail(QStringLiteral("unterminated quoted text"), pos);
            const QChar c = m_s[m_i++];
            if (c == quote) {
                if (m_i < m_s.size() && m_s[m_i] == quote) {
                    out += quote;
                    ++m_i;
                    continue;
                }
                return out;
            }
            out += c;
        }
    }

    QVariant ReadNumber(int pos)
    {
        const qsizetype start = m_i;
        bool isFloat = false;
        while (m_i < m_s.size() && m_s[m_i].isDigit())
            ++m_i;
        if (m_i < m_s.size() && m_s[m_i] == QLatin1Char('.')) {
            isFloat = true;
            ++m_i;
            while (m_i < m_s.size() && m_s[m_i].isDigit())
                ++m_i;
        }
        if (m_i < m_s.size() && (m_s[m_i] == QLatin1Char('e') || m_s[m_i] == QLatin1Char('E'))) {
            qsizetype j = m_i + 1;
            if (j < m_s.size() && (m_s[j] == QLatin1Char('+') || m_s[j] == QLatin1Char('-')))
                ++j;
            if (j < m_s.size() && m_s[j].isDigit()) {
                isFloat = true;
                m_i = j;
                while (m_i < m_s.size() && m_s[m_i].isDigit())
                    ++m_i;
            }
        }
        if (m_i < m_s.size() && IsIdentStart(m_s[m_i]))
            Fail(QStringLiteral("malformed number"), pos);
        const QString text = m_s.mid(start, m_i - start);
        bool ok = false;
        if (!isFloat) {
            const qint64 n = text.toLongLong(&ok);
            if (ok)
                return QVariant::fromValue<qint64>(n);
        }
        const double d = text.toDouble(&ok);
        if (!ok)
            Fail(QStringLiteral("malformed number"), pos);
        return d;
    }

    const QString &m_s;
    qsizetype m_i = 0;
};

enum class CmpOp { Eq, Ne, Lt, Gt, Le, Ge };

bool IsNumberType(int id)
{
    return id == QMetaType::LongLong || id == QMetaType::Int || id == QMetaType::Double ||
           id == QMetaType::ULongLong || id == QMetaType::UInt || id == QMetaType::Float ||
           id == QMetaType::Bool;
}

bool IsDateType(int id)
{
    return id == QMetaType::QDate || id == QMetaType::QTime || id == QMetaType::QDateTime;
}

template <typename T> int Cmp3(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Brings a text to the kind of the other side; false when it does not fit.
bool CoerceText(const QString &text, int otherType, QVariant &out)
{
    const QString s = text.trimmed();
    if (otherType == QMetaType::Bool) {
        const QString l = s.toLower();
        if (l == QLatin1String("true") || l == QLatin1String("1")) {
            out = true;
            return true;
        }
        if (l == QLatin1String("false") || l == QLatin1String("0")) {
            out = false;
            return true;
        }
        return false;
    }
    if (IsNumberType(otherType)) {
        bool ok = false;
        const qint64 n = s.toLongLong(&ok);
        if (ok) {
            out = QVariant::fromValue<qint64>(n);
            return true;
        }
        const double d = s.toDouble(&ok);
        if (ok) {
            out = d;
            return true;
        }
        return false;
    }
    if (IsDateType(otherType)) {
        try {
            const TFieldType t = otherType == QMetaType::QDate   ? ftDate
                                 : otherType == QMetaType::QTime ? ftTime
                                                                 : ftDateTime;
            out = TField::ConvertTo(t, s, QString());
            return out.isValid();
        } catch (const EDatabaseError &) {
            return false;
        }
    }
    return false;
}

int CompareNumbers(const QVariant &a, const QVariant &b)
{
    const int ta = a.typeId(), tb = b.typeId();
    const bool ia = ta != QMetaType::Double && ta != QMetaType::Float;
    const bool ib = tb != QMetaType::Double && tb != QMetaType::Float;
    if (ia && ib)
        return Cmp3(a.toLongLong(), b.toLongLong());
    return Cmp3(a.toDouble(), b.toDouble());
}

int CompareDates(const QVariant &a, const QVariant &b)
{
    if (a.typeId() == QMetaType::QTime && b.typeId() == QMetaType::QTime)
        return Cmp3(a.toTime(), b.toTime());
    if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDate)
        return Cmp3(a.toDate(), b.toDate());
    auto dt = [](const QVariant &v) {
        if (v.typeId() == QMetaType::QDate)
            return QDateTime(v.toDate(), QTime(0, 0));
        if (v.typeId() == QMetaType::QTime)
            return QDateTime(QDate(1899, 12, 30), v.toTime());
        return v.toDateTime();
    };
    return Cmp3(dt(a), dt(b));
}

} // namespace

int CompareMemValues(const QVariant &a, const QVariant &b, bool caseInsensitive)
{
    const int ta = a.typeId(), tb = b.typeId();
    if (ta == QMetaType::QString && tb == QMetaType::QString)
        return a.toString().compare(b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    if (IsNumberType(ta) && IsNumberType(tb))
        return CompareNumbers(a, b);
    if (IsDateType(ta) && IsDateType(tb))
        return CompareDates(a, b);
    if (ta == QMetaType::QByteArray && tb == QMetaType::QByteArray)
        return Cmp3(a.toByteArray(), b.toByteArray());
    QVariant c;
    if (ta == QMetaType::QString && CoerceText(a.toString(), tb, c))
        return CompareMemValues(c, b, caseInsensitive);
    if (tb == QMetaType::QString && CoerceText(b.toString(), ta, c))
        return CompareMemValues(a, c, caseInsensitive);
    return VariantText(a).compare(VariantText(b), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

bool LikeMatch(const QString &text, const QString &pattern, bool caseInsensitive, QChar escape)
{
    const QString t = caseInsensitive ? text.toCaseFolded() : text;
    const QString p = caseInsensitive ? pattern.toCaseFolded() : pattern;
    const bool hasEscape = !escape.isNull();
    const QChar esc = caseInsensitive ? QString(escape).toCaseFolded().at(0) : escape;
    // Iterative wildcard match with backtracking to the last '%'.
    qsizetype ti = 0, pi = 0, starP = -1, starT = 0;
    while (ti < t.size()) {
        if (pi < p.size()) {
            const bool escaped = hasEscape && p[pi] == esc && pi + 1 < p.size();
            const QChar pc = escaped ? p[pi + 1] : p[pi];
            if (escaped ? pc == t[ti] : (pc == QLatin1Char('_') || (pc != QLatin1Char('%') && pc == t[ti]))) {
                ++ti;
                pi += escaped ? 2 : 1;
                continue;
            }
            if (!escaped && pc == QLatin1Char('%')) {
                starP = pi++;
                starT = ti;
                continue;
            }
        }
        if (starP >= 0) {
            pi = starP + 1;
            ti = ++starT;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == QLatin1Char('%'))
        ++pi;
    return pi == p.size();
}

struct TMemTableFilter::Node {
    enum Kind { Or, And, Not, Compare, Like, In, IsNull, Truth, Const } kind;
    std::unique_ptr<Node> left, right;
    // operands: field index >= 0, else the literal
    int field = -1;
    QVariant literal;
    int field2 = -1;
    QVariant literal2;
    CmpOp op = CmpOp::Eq;
    bool negate = false;
    std::vector<QVariant> list;
    bool constant = false;
    QChar escape; // like ... escape 'c'
};

namespace
{

struct Operand {
    int field = -1;
    TFieldType type = ftUnknown;
    QVariant literal;
};

class Parser
{
public:
    Parser(std::vector<Token> tokens, const TMemTableFilter::FieldResolver &resolve)
        : m_t(std::move(tokens)), m_resolve(resolve)
    {
    }

    std::unique_ptr<TMemTableFilter::Node> Parse()
    {
        auto n = ParseOr();
        if (Cur().kind != Tok::End)
            Unexpected();
        return n;
    }

private:
    using NodeP = std::unique_ptr<TMemTableFilter::Node>;
    using N = TMemTableFilter::Node;

    const Token &Cur() const { return m_t[m_p]; }
    bool IsKeyword(const Token &t, const char *kw) const
    {
        return t.kind == Tok::Ident && t.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }
    bool AcceptKeyword(const char *kw)
    {
        if (IsKeyword(Cur(), kw)) {
            ++m_p;
            return true;
        }
        return false;
    }
    [[noreturn]] void Unexpected() const
    {
        const Token &t = Cur();
        if (t.kind == Tok::End)
            Lexer::Fail(QStringLiteral("unexpected end of text"), t.pos);
        QString what = t.text;
        if (t.kind == Tok::Number)
            what = t.number.toString();
        else if (t.kind == Tok::LParen)
            what = QStringLiteral("(");
        else if (t.kind == Tok::RParen)
            what = QStringLiteral(")");
        else if (t.kind == Tok::Comma)
            what = QStringLiteral(",");
        else if (t.kind == Tok::Minus)
            what = QStringLiteral("-");
        Lexer::Fail(QStringLiteral("unexpected '%1'").arg(what), t.pos);
    }
    void Expect(Tok kind)
    {
        if (Cur().kind != kind)
            Unexpected();
        ++m_p;
    }

    static NodeP Make(N::Kind k)
    {
        auto n = std::make_unique<N>();
        n->kind = k;
        return n;
    }

    NodeP ParseOr()
    {
        NodeP left = ParseAnd();
        while (AcceptKeyword("or")) {
            NodeP n = Make(N::Or);
            n->left = std::move(left);
            n->right = ParseAnd();
            left = std::move(n);
        }
        return left;
    }

    NodeP ParseAnd()
    {
        NodeP left = ParseUnary();
        while (AcceptKeyword("and")) {
            NodeP n = Make(N::And);
            n->left = std::move(left);
            n->right = ParseUnary();
            left = std::move(n);
        }
        return left;
    }

    NodeP ParseUnary()
    {
        if (AcceptKeyword("not")) {
            NodeP n = Make(N::Not);
            n->left = ParseUnary();
            return n;
        }
        return ParsePredicate();
    }

    bool IsReserved(const Token &t) const
    {
        for (const char *kw : {"and", "or", "not", "like", "in", "is"})
            if (IsKeyword(t, kw))
                return true;
        return false;
    }

    Operand ParseOperand()
    {
        const Token &t = Cur();
        Operand o;
        if (t.kind == Tok::Minus) {
            ++m_p;
            if (Cur().kind != Tok::Number)
                Unexpected();
            const QVariant v = Cur().number;
            ++m_p;
            o.literal = v.typeId() == QMetaType::Double ? QVariant(-v.toDouble())
                                                        : QVariant::fromValue<qint64>(-v.toLongLong());
            return o;
        }
        if (t.kind == Tok::Number) {
            o.literal = t.number;
            ++m_p;
            return o;
        }
        if (t.kind == Tok::String) {
            o.literal = t.text;
            ++m_p;
            return o;
        }
        if (t.kind == Tok::Ident && t.doubleQuoted) {
            const TMemTableFilter::FieldInfo info = m_resolve(t.text);
            if (info.index < 0) {
                o.literal = t.text;
            } else {
                o.field = info.index;
                o.type = info.type;
            }
            ++m_p;
            return o;
        }
        if (t.kind == Tok::Ident && !IsReserved(t)) {
            if (IsKeyword(t, "true") || IsKeyword(t, "false")) {
                o.literal = IsKeyword(t, "true");
                ++m_p;
                return o;
            }
            if (IsKeyword(t, "null")) {
                ++m_p;
                return o; // null literal
            }
            const TMemTableFilter::FieldInfo info = m_resolve(t.text);
            if (info.index < 0)
                throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(t.text));
            o.field = info.index;
            o.type = info.type;
            ++m_p;
            return o;
        }
        Unexpected();
    }

    // A literal compared with a field is brought to the field's kind once,
    // so rows compare without conversions.
    static QVariant Prepare(const QVariant &literal, const Operand &fieldSide)
    {
        if (fieldSide.field < 0 || !literal.isValid() || literal.typeId() != QMetaType::QString)
            return literal;
        if (IsTextFieldType(fieldSide.type))
            return literal;
        try {
            QVariant v = TField::ConvertTo(fieldSide.type, literal, QString());
            return v.isValid() ? v : literal;
        } catch (const EDatabaseError &) {
            return literal;
        }
    }

    NodeP ParsePredicate()
    {
        if (Cur().kind == Tok::LParen) {
            ++m_p;
            NodeP n = ParseOr();
            Expect(Tok::RParen);
            return n;
        }
        const Operand left = ParseOperand();
        const Token &t = Cur();
        if (t.kind == Tok::Op) {
            NodeP n = Make(N::Compare);
            const QString op = t.text;
            n->op = op == QLatin1String("=")    ? CmpOp::Eq
                    : op == QLatin1String("<>") ? CmpOp::Ne
                    : op == QLatin1String("<")  ? CmpOp::Lt
                    : op == QLatin1String(">")  ? CmpOp::Gt
                    : op == QLatin1String("<=") ? CmpOp::Le
                                                : CmpOp::Ge;
            ++m_p;
            const Operand right = ParseOperand();
            n->field = left.field;
            n->literal = Prepare(left.literal, right);
            n->field2 = right.field;
            n->literal2 = Prepare(right.literal, left);
            return n;
        }
        bool negate = false;
        if (IsKeyword(t, "not")) {
            const Token &next = m_t[m_p + 1];
            if (IsKeyword(next, "like") || IsKeyword(next, "in")) {
                negate = true;
                ++m_p;
            } else {
                Unexpected();
            }
        }
        if (AcceptKeyword("like")) {
            NodeP n = Make(N::Like);
            n->negate = negate;
            n->field = left.field;
            n->literal = left.literal;
            const Operand right = ParseOperand();
            n->field2 = right.field;
            n->literal2 = right.literal;
            if (AcceptKeyword("escape")) {
                const Token &e = Cur();
                if (e.kind != Tok::String || e.text.size() != 1)
                    Lexer::Fail(QStringLiteral("the escape must be one quoted character"), e.pos);
                n->escape = e.text.at(0);
                ++m_p;
            }
            return n;
        }
        if (AcceptKeyword("in")) {
            NodeP n = Make(N::In);
            n->negate = negate;
            n->field = left.field;
            n->literal = left.literal;
            Expect(Tok::LParen);
            for (;;) {
                const Operand item = ParseOperand();
                if (item.field >= 0)
                    Lexer::Fail(QStringLiteral("a list may hold values only"), Cur().pos);
                n->list.push_back(Prepare(item.literal, left));
                if (Cur().kind == Tok::Comma) {
                    ++m_p;
                    continue;
                }
                Expect(Tok::RParen);
                break;
            }
            return n;
        }
        if (AcceptKeyword("is")) {
            NodeP n = Make(N::IsNull);
            n->negate = AcceptKeyword("not");
            if (!AcceptKeyword("null"))
                Unexpected();
            n->field = left.field;
            n->literal = left.literal;
            return n;
        }
        // A lone operand: a boolean field or value
        NodeP n = Make(N::Truth);
        n->field = left.field;
        n->literal = left.literal;
        return n;
    }

    std::vector<Token> m_t;
    size_t m_p = 0;
    const TMemTableFilter::FieldResolver &m_resolve;
};

bool Truthy(const QVariant &v)
{
    if (!v.isValid())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (IsNumberType(v.typeId()))
        return v.toDouble() != 0.0;
    if (v.typeId() == QMetaType::QString) {
        const QString l = v.toString().trimmed().toLower();
        return l == QLatin1String("true") || l == QLatin1String("1");
    }
    return false;
}

} // namespace

TMemTableFilter::TMemTableFilter(const QString &text, const FieldResolver &resolve, bool caseInsensitive)
    : m_caseInsensitive(caseInsensitive)
{
    if (text.trimmed().isEmpty())
        return;
    Lexer lexer(text);
    Parser parser(lexer.Run(), resolve);
    m_root = parser.Parse();
}

TMemTableFilter::~TMemTableFilter() = default;

namespace
{

bool Eval(const TMemTableFilter::Node &n, const std::vector<QVariant> &row, bool ci)
{
    using N = TMemTableFilter::Node;
    auto value = [&row](int field, const QVariant &literal) -> const QVariant & {
        return field >= 0 ? row[size_t(field)] : literal;
    };
    switch (n.kind) {
    case N::Or:
        return Eval(*n.left, row, ci) || Eval(*n.right, row, ci);
    case N::And:
        return Eval(*n.left, row, ci) && Eval(*n.right, row, ci);
    case N::Not:
        return !Eval(*n.left, row, ci);
    case N::Compare: {
        const QVariant &a = value(n.field, n.literal);
        const QVariant &b = value(n.field2, n.literal2);
        if (!a.isValid() || !b.isValid())
            return false;
        const int c = CompareMemValues(a, b, ci);
        switch (n.op) {
        case CmpOp::Eq:
            return c == 0;
        case CmpOp::Ne:
            return c != 0;
        case CmpOp::Lt:
            return c < 0;
        case CmpOp::Gt:
            return c > 0;
        case CmpOp::Le:
            return c <= 0;
        case CmpOp::Ge:
            return c >= 0;
        }
        return false;
    }
    case N::Like: {
        const QVariant &a = value(n.field, n.literal);
        const QVariant &p = value(n.field2, n.literal2);
        if (!a.isValid() || !p.isValid())
            return false;
        return LikeMatch(VariantText(a), VariantText(p), ci, n.escape) != n.negate;
    }
    case N::In: {
        const QVariant &a = value(n.field, n.literal);
        if (!a.isValid())
            return false;
        bool found = false;
        for (const QVariant &item : n.list) {
            if (item.isValid() && CompareMemValues(a, item, ci) == 0) {
                found = true;
                break;
            }
        }
        return found != n.negate;
    }
    case N::IsNull:
        return (!value(n.field, n.literal).isValid()) != n.negate;
    case N::Truth:
        return Truthy(value(n.field, n.literal));
    case N::Const:
        return n.constant;
    }
    return false;
}

} // namespace

bool TMemTableFilter::Matches(const std::vector<QVariant> &row) const
{
    if (!m_root)
        return true;
    return Eval(*m_root, row, m_caseInsensitive);
}
