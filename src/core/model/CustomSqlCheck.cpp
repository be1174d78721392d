/*
 * Scans the text once from left to right and decides whether it holds a single query. Comments,
 * white space and quoted parts are stepped over, so a ';' inside them counts for nothing; the rest
 * gives the first word and shows whether anything follows the closing ';'. An unclosed quote or
 * block comment ends the scan with false.
 */
#include "core/model/CustomSqlCheck.h"

bool IsSingleQueryText(const QString &sql)
{
    const int n = int(sql.size());
    QString firstWord;
    bool wordDone = false;
    bool ended = false; // a ';' was met outside quotes and comments
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const int end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            if (end < 0)
                return false;
            i = end + 2;
            continue;
        }
        if (c.isSpace()) {
            if (!firstWord.isEmpty())
                wordDone = true;
            ++i;
            continue;
        }
        // Blanks and comments were handled above, so "select 1; -- end" passes, while "select 1;
        // select 2" and also "select 1;;" stop here.
        if (ended)
            return false; // something after the end of the statement
        if (c == QLatin1Char(';')) {
            ended = true;
            ++i;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') ||
            c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            wordDone = wordDone || !firstWord.isEmpty();
            int j = i + 1;
            for (;;) {
                j = int(sql.indexOf(close, j));
                if (j < 0)
                    return false; // unbalanced
                if (close != QLatin1Char(']') && j + 1 < n && sql.at(j + 1) == close) {
                    j += 2; // doubled quote
                    continue;
                }
                break;
            }
            i = j + 1;
            continue;
        }
        // Letters are gathered until another character ends the word; a leading "(" adds nothing,
        // so "(select 1)" yields "select".
        if (!wordDone && (c.isLetter() || c == QLatin1Char('_')))
            firstWord += c.toLower();
        else if (!firstWord.isEmpty())
            wordDone = true;
        ++i;
    }
    return firstWord == QLatin1String("select") || firstWord == QLatin1String("with");
}
