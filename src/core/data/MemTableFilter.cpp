// The filter texts of an in-memory table: parsed once into a tree of
// comparisons, then evaluated per row.
#include "core/data/MemTableFilter.h"

#include "core/data/DatabaseError.h"
#include "core/data/MemTableFilterLexer.h"
#include "core/data/QField.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>

using namespace memfilter;

namespace
{

// The six comparisons; Eval applies each to the sign of one CompareMemValues result.
enum class CmpOp { Eq, Ne, Lt, Gt, Le, Ge };

} // namespace

// One node of the parsed condition. Or and And own two children, Not only the left one; the
// comparing kinds have no children and use the operand pairs field/literal and field2/literal2
// instead. Fields are kept as indexes into the row, so a filter is valid only for the field order
// it was compiled with.
struct TMemTableFilter::Node {
    enum Kind { Or, And, Not, Compare, Like, In, IsNull, Truth, Const } kind;
    std::unique_ptr<Node> left, right;
    // operands: field index >= 0, else the literal
    int field = -1;
    // Used only while field is below 0; an invalid QVariant here is the null literal.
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

// What ParseOperand read: a field with its type, or a literal when field is -1. The type lets
// Prepare convert the literal on the other side.
struct Operand {
    int field = -1;
    TFieldType type = ftUnknown;
    QVariant literal;
};

// Recursive descent over the token list, one method per level of binding: ParseOr calls ParseAnd,
// that calls ParseUnary, and that ParsePredicate. All share the position m_p, which moves only
// past tokens already recognised and so stops at the closing End token.
class Parser
{
public:
    Parser(std::vector<Token> tokens, const TMemTableFilter::FieldResolver &resolve)
        : m_t(std::move(tokens)), m_resolve(resolve)
    {
    }

    // Tokens left over after a complete condition are an error: "a = 1 b" fails at b.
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
    // Reports the current token. Kinds that carry no text are spelled out here so the message can
    // show them. It leaves by exception, which is why callers need no return after it.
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

    // Chains group to the left, and "and" binds tighter: "a or b and c" becomes Or(a, And(b, c)).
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

    // "not" covers just the next predicate: "not a = 1 and b = 2" reads as (not a = 1) and b = 2.
    // The recursion allows repeated "not".
    NodeP ParseUnary()
    {
        if (AcceptKeyword("not")) {
            NodeP n = Make(N::Not);
            n->left = ParseUnary();
            return n;
        }
        return ParsePredicate();
    }

    // These words cannot begin an operand as bare names, so "a = and" fails at "and" instead of
    // looking for a field.
    bool IsReserved(const Token &t) const
    {
        for (const char *kw : {"and", "or", "not", "like", "in", "is"})
            if (IsKeyword(t, kw))
                return true;
        return false;
    }

    // Reads one field or literal and steps past it. The reference t stays valid while m_p moves,
    // because the token list is not changed during parsing.
    Operand ParseOperand()
    {
        const Token &t = Cur();
        Operand o;
        if (t.kind == Tok::Minus) {
            ++m_p;
            // A sign is accepted only before a number; a negated field such as "-price" is an
            // error.
            if (Cur().kind != Tok::Number)
                Unexpected();
            const QVariant v = Cur().number;
            ++m_p;
            // Integers stay qint64 and are not passed through double, which would lose digits
            // above 2^53.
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
                // A double-quoted name that no field has becomes a text value, whereas an unknown
                // bare name throws below.
                o.literal = t.text;
            } else {
                o.field = info.index;
                o.type = info.type;
            }
            ++m_p;
            return o;
        }
        if (t.kind == Tok::Ident && !IsReserved(t)) {
            // true, false and null are tested before the field names, so a field called by one of
            // these words can be reached only in double quotes.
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
        // Only text literals facing a non-text field are converted; two fields, null and number
        // literals pass through as they are.
        if (fieldSide.field < 0 || !literal.isValid() || literal.typeId() != QMetaType::QString)
            return literal;
        if (IsTextFieldType(fieldSide.type))
            return literal;
        try {
            QVariant v = TField::ConvertTo(fieldSide.type, literal, QString());
            return v.isValid() ? v : literal;
        } catch (const EDatabaseError &) {
            // A text that does not convert is kept as text, so the filter still compiles.
            return literal;
        }
    }

    // A parenthesis always opens a whole condition, never an operand, so "(a) = 1" fails at "=".
    // Otherwise one operand is read and the token after it decides the kind of node.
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
            // The lexer delivers "!=" as "<>" and "==" as "=", so what remains for the last branch
            // is ">=".
            n->op = op == QLatin1String("=")    ? CmpOp::Eq
                    : op == QLatin1String("<>") ? CmpOp::Ne
                    : op == QLatin1String("<")  ? CmpOp::Lt
                    : op == QLatin1String(">")  ? CmpOp::Gt
                    : op == QLatin1String("<=") ? CmpOp::Le
                                                : CmpOp::Ge;
            ++m_p;
            const Operand right = ParseOperand();
            n->field = left.field;
            // Each literal is prepared against the opposite operand, so the field may stand on
            // either side.
            n->literal = Prepare(left.literal, right);
            n->field2 = right.field;
            n->literal2 = Prepare(right.literal, left);
            return n;
        }
        bool negate = false;
        if (IsKeyword(t, "not")) {
            // Looking one token ahead stays inside the list, since "not" is not the End token and
            // End comes last.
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
            // Left unprepared, because Like compares the texts of both sides.
            n->literal = left.literal;
            const Operand right = ParseOperand();
            n->field2 = right.field;
            n->literal2 = right.literal;
            if (AcceptKeyword("escape")) {
                const Token &e = Cur();
                // Without this clause escape stays a null QChar, and that is what LikeMatch
                // receives.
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
                // At least one value is required: "in ()" fails at the closing parenthesis.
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
            // Takes the optional "not" of "is not null"; the result is the negate flag itself.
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
    // Held by reference, so the resolver must outlive the parser; the filter's constructor uses
    // both within one call.
    const TMemTableFilter::FieldResolver &m_resolve;
};

// Truth of a lone operand. Null is false, numbers are true unless 0, texts only as "true" or "1"
// (trimmed, any case), and other kinds such as dates are false.
bool Truthy(const QVariant &v)
{
    if (!v.isValid())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (IsMemNumberType(v.typeId()))
        return v.toDouble() != 0.0;
    if (v.typeId() == QMetaType::QString) {
        const QString l = v.toString().trimmed().toLower();
        return l == QLatin1String("true") || l == QLatin1String("1");
    }
    return false;
}

} // namespace

// A blank text leaves m_root null, the mark for "every row". Otherwise lexer, parser and resolver
// are needed only here; the finished tree does not refer back to them.
TMemTableFilter::TMemTableFilter(const QString &text, const FieldResolver &resolve, bool caseInsensitive)
    : m_caseInsensitive(caseInsensitive)
{
    if (text.trimmed().isEmpty())
        return;
    Lexer lexer(text);
    Parser parser(lexer.Run(), resolve);
    m_root = parser.Parse();
}

// Defined here because unique_ptr needs the complete Node to delete it, and the header only
// declares that type.
TMemTableFilter::~TMemTableFilter() = default;

namespace
{

// Evaluates with plain true and false, without an "unknown" for nulls. A comparison with null is
// false even for "<>", but Not reverses that: for a null a, "a <> 1" rejects the row while "not (a
// = 1)" accepts it.
bool Eval(const TMemTableFilter::Node &n, const std::vector<QVariant> &row, bool ci)
{
    using N = TMemTableFilter::Node;
    // Returns a reference to avoid copying values per row. The index is not checked, so the row
    // must hold a value for each field the filter names.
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
        // Nulls are rejected before negate is applied, so "not like" does not match them either.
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
            // Null items are skipped: 2 satisfies "not in (1, null)".
            if (item.isValid() && CompareMemValues(a, item, ci) == 0) {
                found = true;
                break;
            }
        }
        // Comparing with negate flips the result only for "not in".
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
