/*
 * Splits a filter text into a flat token list in one pass from left to right. Run looks at the
 * first character of each token and hands quoted texts and numbers to ReadQuoted and ReadNumber,
 * all moving the shared position m_i. The list closes with an End token, which the parser relies
 * on to stop. Malformed text leaves through Fail as an EDatabaseError, so no partial list is
 * returned.
 */
#pragma once
// The tokens of a filter text of an in-memory table; used by the filter's
// parser only.
#include "core/data/DatabaseError.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace memfilter
{

// Minus is a kind of its own and not part of a number; the parser joins the two.
enum class Tok { End, Ident, Number, String, LParen, RParen, Comma, Op, Minus };

// One token. Only Ident, String and Op fill text, only Number fills number. Identifiers keep the
// case they were written in, so keywords must be compared without case.
struct Token {
    Tok kind = Tok::End;
    QString text; // identifier / string / operator (upper-cased keyword for Ident via keyword())
    QVariant number;
    // Position of the token's first character, counted from 1, for error messages.
    int pos = 0;
    bool doubleQuoted = false; // "x": a field name, or a text when no field has that name
};

inline bool IsIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

// The dot is allowed after the first character, so "t.name" is a single identifier.
inline bool IsIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.');
}

// Serves one text: m_i is not reset, so a second Run would return only the End token.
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
                // An untouched Token has kind End; its position is one past the last character.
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
                // Brackets allow names with spaces. There is no escape for "]", so the name ends
                // at the first one, and blanks around it are trimmed.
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
                // "==" is accepted and means the same as "=".
                if (m_i < m_s.size() && m_s[m_i] == QLatin1Char('='))
                    ++m_i;
            } else if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('!')) {
                t.kind = Tok::Op;
                t.text = c;
                ++m_i;
                if (m_i < m_s.size()) {
                    const QChar d = m_s[m_i];
                    // Extends to "<=", ">=", "!=" or "<>"; other pairs remain two tokens.
                    if (d == QLatin1Char('=') || (c == QLatin1Char('<') && d == QLatin1Char('>'))) {
                        t.text += d;
                        ++m_i;
                    }
                }
                if (t.text == QLatin1String("!"))
                    Fail(QStringLiteral("unexpected '!'"), t.pos);
                // Both spellings of "not equal" reach the parser as "<>".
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
    // Starts on the opening quote and ends just past the closing one. A doubled quote stands for
    // one quote character: 'it''s' gives it's. The pos passed in is that of the opening quote, so
    // an unterminated text is reported where it begins.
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

    // Returns a qint64 for plain digits and a double once a point or an exponent appears: 12 stays
    // an integer, 12.0 and 12e0 do not.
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
            // Looks ahead with j and moves m_i only when digits follow the "e" and its optional
            // sign. For "1e" the position stays on the "e", which the check below then rejects.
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
        // Stops "12abc" from being read as a number followed by a name.
        if (m_i < m_s.size() && IsIdentStart(m_s[m_i]))
            Fail(QStringLiteral("malformed number"), pos);
        const QString text = m_s.mid(start, m_i - start);
        bool ok = false;
        if (!isFloat) {
            const qint64 n = text.toLongLong(&ok);
            if (ok)
                return QVariant::fromValue<qint64>(n);
        }
        // Also reached by whole numbers too large for qint64, which continue as doubles.
        const double d = text.toDouble(&ok);
        if (!ok)
            Fail(QStringLiteral("malformed number"), pos);
        return d;
    }

    // A reference, not a copy: the text must outlive the lexer, so do not construct it from a
    // temporary.
    const QString &m_s;
    qsizetype m_i = 0;
};

} // namespace memfilter
