/*
 * Reads SQL text with a small tokenizer and builds three things on it: cutting a text into
 * statements, removing comments for display and finding the first keyword. Each function walks the
 * bytes token by token, continuing at the End of the last one, and keeps nothing between calls.
 * Because quotes and comments are whole tokens, a ';' or a keyword inside them is never taken for
 * SQL structure.
 */
#include "core/parser/SqlStatements.h"

#include <sqlite3.h>

namespace
{

// Blank and Comment count as gaps between tokens. Mark is a single byte that fits no other kind,
// ';' included.
enum class TTokenKind { Blank, Comment, Word, Quoted, Mark };

// Byte offsets into the text, End exclusive. End is always greater than Begin, which is what lets
// the loops advance.
struct TToken {
    TTokenKind Kind;
    qsizetype Begin;
    qsizetype End;
};

// A superset of SQLite's blanks: a byte SQLite skips must never start a word here.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == '\v';
}

bool isWordByte(char c)
{
    // char may be signed; without the cast, bytes from 0x80 up would compare as negative and UTF-8
    // names would break into marks.
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
           c == '_' || c == '$';
}

// The token that starts at i (i < n). Unclosed quotes and comments run to the end.
TToken tokenAt(const char *s, qsizetype n, qsizetype i)
{
    const char c = s[i];
    qsizetype j = i + 1;
    if (isBlank(c)) {
        while (j < n && isBlank(s[j]))
            ++j;
        return {TTokenKind::Blank, i, j};
    }
    // The newline is left out of the comment and starts the next blank token, so
    // SqlWithoutComments still sees the line break.
    if (c == '-' && j < n && s[j] == '-') {
        while (j < n && s[j] != '\n')
            ++j;
        return {TTokenKind::Comment, i, j};
    }
    if (c == '/' && j < n && s[j] == '*') {
        j = i + 2;
        while (j < n && !(s[j] == '*' && j + 1 < n && s[j + 1] == '/'))
            ++j;
        return {TTokenKind::Comment, i, j < n ? j + 2 : n};
    }
    if (c == '\'' || c == '"' || c == '`') {
        while (j < n) {
            if (s[j] == c) {
                // So 'it''s' is one token of seven bytes, not two strings.
                if (j + 1 < n && s[j + 1] == c) {
                    j += 2; // a doubled quote stays inside
                    continue;
                }
                return {TTokenKind::Quoted, i, j + 1};
            }
            ++j;
        }
        return {TTokenKind::Quoted, i, n};
    }
    if (c == '[') {
        while (j < n && s[j] != ']')
            ++j;
        return {TTokenKind::Quoted, i, j < n ? j + 1 : n};
    }
    if (isWordByte(c)) {
        while (j < n && isWordByte(s[j]))
            ++j;
        return {TTokenKind::Word, i, j};
    }
    return {TTokenKind::Mark, i, j};
}

bool isGap(const TToken &t)
{
    return t.Kind == TTokenKind::Blank || t.Kind == TTokenKind::Comment;
}

QByteArray lowerWord(const char *s, const TToken &t)
{
    return QByteArray(s + t.Begin, t.End - t.Begin).toLower();
}

// True when the first words make a CREATE TRIGGER, whose body holds ';'.
bool startsTrigger(const QList<QByteArray> &words)
{
    // Needs at most four words, as in "explain create temp trigger"; that is why the splitter
    // collects only four.
    qsizetype i = 0;
    if (i < words.size() && words.at(i) == "explain")
        ++i;
    if (i >= words.size() || words.at(i) != "create")
        return false;
    ++i;
    if (i < words.size() && (words.at(i) == "temp" || words.at(i) == "temporary"))
        ++i;
    return i < words.size() && words.at(i) == "trigger";
}

} // namespace

QList<QByteArray> SplitSqlStatements(const QByteArray &text)
{
    const char *s = text.constData();
    const qsizetype n = text.size();
    QList<QByteArray> statements;
    qsizetype start = 0;
    bool hasContent = false;
    bool trigger = false;
    bool afterEnd = false;
    QList<QByteArray> leadWords;
    // Ends the current piece at end and resets the state for the next. A piece without content is
    // dropped, but start still moves past it.
    auto cut = [&](qsizetype end) {
        if (hasContent)
            statements << QByteArray(s + start, end - start).trimmed();
        start = end;
        hasContent = trigger = afterEnd = false;
        leadWords.clear();
    };
    qsizetype i = 0;
    while (i < n) {
        const TToken t = tokenAt(s, n, i);
        i = t.End;
        if (isGap(t))
            continue;
        // "select 1; ; update t set a=2" gives two pieces, "select 1;" and "update t set a=2"; the
        // lone ';' is cut off without content. The flags are tested first, so a trigger body is
        // not copied and rescanned at each ';'. The copy gives sqlite3_complete its terminating
        // zero.
        if (t.Kind == TTokenKind::Mark && s[t.Begin] == ';') {
            // Only an END; can close a trigger; SQLite has the last word.
            if (!hasContent || ((!trigger || afterEnd) &&
                                sqlite3_complete(QByteArray(s + start, t.End - start).constData())))
                cut(t.End);
            afterEnd = false;
            continue;
        }
        hasContent = true;
        afterEnd = false;
        if (t.Kind == TTokenKind::Word) {
            const QByteArray word = lowerWord(s, t);
            // The end of a "case" inside a trigger body sets this too; sqlite3_complete then
            // refuses the cut, since it wants END directly after a ';'.
            afterEnd = word == "end";
            if (leadWords.size() < 4) {
                leadWords << word;
                trigger = startsTrigger(leadWords);
            }
        } else if (leadWords.size() < 4) {
            leadWords << QByteArray(); // a mark or a quoted name ends the lead
        }
    }
    // The last statement may lack its ';', so whatever remains is cut here.
    cut(n);
    return statements;
}

QString SqlWithoutComments(const QByteArray &statement)
{
    const char *s = statement.constData();
    const qsizetype n = statement.size();
    QByteArray out;
    out.reserve(n);
    bool inGap = false, lineBreak = false;
    QByteArray indent;
    qsizetype i = 0;
    while (i < n) {
        const TToken t = tokenAt(s, n, i);
        i = t.End;
        if (isGap(t)) {
            inGap = true;
            if (t.Kind == TTokenKind::Blank) {
                const QByteArray blank(s + t.Begin, t.End - t.Begin);
                // Only what follows the last newline is kept as indent, so blank lines collapse:
                // two newlines and four spaces become one newline and four spaces. Newlines inside
                // a block comment do not count.
                const qsizetype nl = blank.lastIndexOf('\n');
                if (nl >= 0) {
                    lineBreak = true;
                    indent = blank.mid(nl + 1);
                    indent.replace('\r', QByteArray());
                }
            }
            continue;
        }
        if (inGap && !out.isEmpty())
            out += lineBreak ? QByteArray("\n") + indent : QByteArray(" ");
        inGap = lineBreak = false;
        indent.clear();
        out.append(s + t.Begin, t.End - t.Begin);
    }
    return QString::fromUtf8(out);
}

QString SqlFirstKeyword(const QByteArray &statement)
{
    const char *s = statement.constData();
    const qsizetype n = statement.size();
    qsizetype i = 0;
    while (i < n) {
        const TToken t = tokenAt(s, n, i);
        i = t.End;
        if (isGap(t))
            continue;
        // Only the first token counts: a text starting with "(" or a quoted name gives an empty
        // result.
        return t.Kind == TTokenKind::Word ? QString::fromUtf8(lowerWord(s, t)) : QString();
    }
    return QString();
}
