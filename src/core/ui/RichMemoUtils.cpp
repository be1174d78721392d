/*
 * Finds text in a memo's plain text and formats the matches in its document, using the same
 * offsets for both. HighlightBetween cuts out marked passages one by one and passes each to
 * ColorOccurrences, which keeps the matches that IsWholeWordMatch accepts.
 */
#include "core/ui/RichMemoUtils.h"

#include "core/util/StrUtils.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

namespace
{

bool IsIdeograph(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || c.isSurrogate();
}

// Characters that join into one word with their neighbours.
bool IsWordChar(QChar c)
{
    return (c.isLetterOrNumber() || c == QLatin1Char('_')) && !IsIdeograph(c);
}

} // namespace

// An edge fails when the characters on both sides of it are word characters: "cat" in "concat"
// fails at the n|c edge, while "cat" in "a cat," passes. The length test comes first because end -
// 1 needs a match of at least one character.
bool IsWholeWordMatch(const QString &text, qsizetype start, qsizetype length)
{
    if (length <= 0)
        return false;
    const qsizetype end = start + length;
    if (start > 0 && IsWordChar(text.at(start - 1)) && IsWordChar(text.at(start)))
        return false;
    if (end < text.size() && IsWordChar(text.at(end - 1)) && IsWordChar(text.at(end)))
        return false;
    return true;
}

void ColorOccurrences(QTextEdit *memo, const QString &text, const QColor &color, int maxCount)
{
    if (!memo || text.isEmpty())
        return;
    const QString all = memo->toPlainText();
    const qsizetype len = text.size();
    qsizetype position = 0;
    int count = 0;
    // A cursor of its own, so the user's cursor and selection in the memo stay put.
    QTextCursor cursor(memo->document());
    for (;;) {
        qsizetype found = all.indexOf(text, position, Qt::CaseSensitive);
        while (found >= 0 && !IsWholeWordMatch(all, found, len))
            found = all.indexOf(text, found + 1, Qt::CaseSensitive);
        if (found < 0)
            break;
        cursor.setPosition(static_cast<int>(found));
        cursor.setPosition(static_cast<int>(found + len), QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setForeground(color);
        format.setFontWeight(QFont::Bold);
        cursor.mergeCharFormat(format);
        // The search resumes behind the match, so coloured matches do not overlap; a rejected
        // candidate moves on by one character instead.
        position = found + len;
        ++count;
        if (count == maxCount)
            break;
    }
}

void HighlightBetween(QTextEdit *memo, const QString &openMark, const QString &closeMark, const QColor &color)
{
    if (!memo)
        return;
    QString rest = memo->toPlainText();
    QString passage;
    QString after;
    while (SplitAtMarkers(rest, openMark, closeMark, after, passage)) {
        // An unclosed passage must be searched without closeMark, since the memo does not contain
        // it there: with marks [ and ], "a [b" looks for "[b".
        const bool closed = rest.indexOf(closeMark, rest.indexOf(openMark) + openMark.size()) >= 0;
        ColorOccurrences(memo, openMark + passage + (closed ? closeMark : QString()), color, -1);
        rest = after;
    }
}

void FocusMemoStart(QTextEdit *memo)
{
    if (!memo)
        return;
    // textCursor returns a copy, so the moved cursor has to be set back.
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(0);
    memo->setTextCursor(cursor);
    memo->setFocus();
}

void ClearMemo(QTextEdit *memo)
{
    if (!memo)
        return;
    memo->clear();
    memo->setCurrentCharFormat(QTextCharFormat());
}
