/*
 * Reads and edits the text of desktop entry files and converts program paths to and from their
 * Exec form. The functions work on strings alone, so loading and saving the file is left to the
 * caller. Exec text carries two layers: quoting of the argument inside, value escaping outside;
 * QuoteExecArgument applies them in that order and ExecProgram undoes them in reverse. ReadValue
 * and SetValue pass values through without escaping or unescaping them.
 */
#include "core/desktop/DesktopEntry.h"

#include <QStringList>

namespace DesktopEntry
{

namespace
{
QString escapeValue(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Reverses escapeValue and also accepts \s for a space. An unknown escape keeps its backslash, so
// the quoting layer's \$ survives, and a lone backslash at the end is kept as it is.
QString unescapeValue(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != QLatin1Char('\\') || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const QChar n = s[++i];
        switch (n.unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case '\\':
            out += QLatin1Char('\\');
            break;
        default:
            out += QLatin1Char('\\');
            out += n;
        }
    }
    return out;
}

bool isGroupLine(const QString &line)
{
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'));
}

QString groupName(const QString &line)
{
    const QString t = line.trimmed();
    return t.mid(1, t.size() - 2);
}

// The key of a "key=value" line, blanks around it dropped; empty otherwise.
QString lineKey(const QString &line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // An index of 0 means the line has an empty key, which is treated like a line without '='.
    if (eq <= 0 || line.trimmed().startsWith(QLatin1Char('#')))
        return QString();
    return line.left(eq).trimmed();
}
} // namespace

// A dollar sign becomes \$ by quoting and then \\$ by escaping; one backslash ends up as four. A
// percent sign is doubled because a single one starts a field code in Exec.
QString QuoteExecArgument(const QString &arg)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : arg) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return escapeValue(quoted);
}

// Returns the first word of the command, without its arguments; empty when an opening quote is
// never closed.
QString ExecProgram(const QString &execValue)
{
    const QString v = unescapeValue(execValue).trimmed();
    QString prog;
    qsizetype i = 0;
    if (v.startsWith(QLatin1Char('"'))) {
        for (i = 1; i < v.size(); ++i) {
            const QChar c = v[i];
            if (c == QLatin1Char('\\') && i + 1 < v.size()) {
                prog += v[++i];
            } else if (c == QLatin1Char('"')) {
                break;
            } else {
                prog += c;
            }
        }
        // The loop leaves i on the closing quote, so reaching the end means there was none.
        if (i >= v.size())
            return QString(); // no closing quote
    } else {
        const qsizetype end = v.indexOf(QLatin1Char(' '));
        prog = end < 0 ? v : v.left(end);
    }
    return prog.replace(QLatin1String("%%"), QLatin1String("%"));
}

QString ReadValue(const QString &text, const QString &group, const QString &key)
{
    bool inGroup = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (isGroupLine(line)) {
            inGroup = groupName(line) == group;
            continue;
        }
        if (inGroup && lineKey(line) == key)
            return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    }
    return QString();
}

QString SetValue(const QString &text, const QString &group, const QString &key, const QString &value)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final newline leaves an empty last element; dropping it keeps the newline added on return
    // from doubling.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QString entry = key + QLatin1Char('=') + value;
    qsizetype groupAt = -1, lastInGroup = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (isGroupLine(lines[i])) {
            // The next group header ends the search, so a same-named key further down stays
            // untouched.
            if (groupAt >= 0)
                break;
            if (groupName(lines[i]) == group)
                groupAt = lastInGroup = i;
            continue;
        }
        if (groupAt < 0)
            continue;
        if (lineKey(lines[i]) == key) {
            lines[i] = entry;
            return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
        }
        // Remembering the last non-blank line puts a new key before the blank lines that separate
        // groups: with [A], x=1, blank, [B], it goes in at index 2, right after x=1.
        if (!lines[i].trimmed().isEmpty())
            lastInGroup = i;
    }
    if (groupAt >= 0) {
        lines.insert(lastInGroup + 1, entry);
    } else {
        // A new group is set off by one blank line, except in an empty text or after an existing
        // blank.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << QLatin1Char('[') + group + QLatin1Char(']') << entry;
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace DesktopEntry
