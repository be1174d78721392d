/*
 * Stateless text helpers: cutting text at delimiters or markers, trimming and comparing, and
 * turning numbers to text and back. The richer ones build on the plain ones: SplitToList on
 * SplitString, GetTextBetween on SplitAtMarkers, SameTextTrim on TrimControl. Letter case is
 * handled for A to Z only, by code unit, so the results do not depend on the locale.
 */
#include "core/util/StrUtils.h"

#include <algorithm>

#include <QUuid>

#include <cmath>

int BoolToInt(bool b)
{
    return b ? 1 : 0;
}

bool IntToBool(int i)
{
    return i == 1;
}

QString NewGUIDString()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

void SplitString(QStringList *list, const QString &text, const QString &delimiter, bool clear, bool keepEmpty)
{
    if (!list)
        return;
    if (clear)
        list->clear();
    auto add = [&](const QString &piece) {
        if (!piece.isEmpty() || keepEmpty)
            list->append(piece);
    };
    // An empty delimiter is found at every position without moving forward, so the loop below
    // would not end.
    if (delimiter.isEmpty()) {
        add(text);
        return;
    }
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(delimiter, from);
        if (at < 0)
            break;
        add(text.mid(from, at - from));
        from = at + delimiter.size();
    }
    // What follows the last delimiter is a piece too: "a,,b" cut at "," gives "a", "" and "b", the
    // middle one only with keepEmpty.
    add(text.mid(from));
}

QStringList SplitToList(const QString &text, const QString &delimiter, bool keepEmpty)
{
    QStringList list;
    SplitString(&list, text, delimiter, true, keepEmpty);
    return list;
}

bool SplitAtMarkers(const QString &text, const QString &startMark, const QString &endMark, QString &rest,
                    QString &between)
{
    // Cleared before the inputs are read, so rest and between must not be the same strings as text
    // or the marks.
    rest.clear();
    between.clear();
    if (text.isEmpty() || startMark.isEmpty() || endMark.isEmpty())
        return false;
    const qsizetype s = text.indexOf(startMark);
    if (s < 0)
        return false;
    // The end mark is sought only behind the start mark. For "x[ab]yz" with "[" and "]", s is 1, p
    // is 2 and e is 4: between is "ab" and rest is "yz".
    const qsizetype p = s + startMark.size();
    const qsizetype e = text.indexOf(endMark, p);
    if (e >= 0) {
        between = text.mid(p, e - p);
        rest = text.mid(e + endMark.size());
    } else {
        between = text.mid(p);
    }
    return true;
}

QString GetTextBetween(const QString &text, const QString &startMark, const QString &endMark)
{
    QString rest, between;
    // An empty result may mean no start mark or nothing between the marks; SplitAtMarkers tells
    // the two apart.
    return SplitAtMarkers(text, startMark, endMark, rest, between) ? between : QString();
}

QString TrimControl(const QString &s)
{
    // The test is on the code unit, 32 and below, so a no-break space or an ideographic space
    // stays. Text of blanks alone leaves b equal to e and gives an empty string.
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= ' ')
        ++b;
    while (e > b && s.at(e - 1).unicode() <= ' ')
        --e;
    return s.mid(b, e - b);
}

QString AsciiLower(const QString &s)
{
    const auto upper = [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); };
    const qsizetype first = std::find_if(s.cbegin(), s.cend(), upper) - s.cbegin();
    // Names are mostly lower case already: those share the caller's text.
    if (first == s.size())
        return s;
    QString r = s;
    // data() detaches r from the shared text, so the caller's string is not changed.
    QChar *c = r.data();
    for (qsizetype i = first; i < r.size(); ++i)
        if (upper(c[i]))
            c[i] = QChar(c[i].unicode() + ('a' - 'A'));
    return r;
}

bool SameTextTrim(const QString &a, const QString &b)
{
    const QString x = TrimControl(a), y = TrimControl(b);
    // Folding the case does not alter the length, so different sizes settle it at once.
    if (x.size() != y.size())
        return false;
    for (qsizetype i = 0; i < x.size(); ++i) {
        ushort c = x.at(i).unicode(), d = y.at(i).unicode();
        if (c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        if (d >= 'a' && d <= 'z')
            d -= 'a' - 'A';
        if (c != d)
            return false;
    }
    return true;
}

QString FirstChar(const QString &text)
{
    if (text.isEmpty())
        return {};
    // A surrogate pair is kept whole; half a pair on its own counts as one character.
    const int len = (text.size() > 1 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate()) ? 2 : 1;
    return text.left(len);
}

QString MakeVerticalText(const QString &text)
{
    QString out;
    // Three units for each character: itself, CR and LF. A surrogate pair needs four and has six
    // reserved.
    out.reserve(text.size() * 3);
    for (qsizetype i = 0; i < text.size(); ++i) {
        out += text.at(i);
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            out += text.at(++i);
        out += QLatin1String("\r\n");
    }
    return out;
}

double ParseSignedAmount(const QString &text)
{
    QString s = text;
    s.remove(QLatin1Char(','));
    bool negative = false;
    // Both brackets are needed: "(1,234.50)" gives -1234.5, while a lone bracket stays in the
    // text, fails to parse and gives 0.
    if (s.contains(QLatin1Char('(')) && s.contains(QLatin1Char(')'))) {
        s.remove(QLatin1Char('('));
        s.remove(QLatin1Char(')'));
        negative = true;
    }
    bool ok = false;
    // QString::toDouble reads the C form ('.' decimal point) whatever the locale.
    const double v = s.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) // "nan"/"inf" are no amounts
        return 0.0;
    return negative ? -v : v;
}

QString PadNumber(qint64 value, int width, QChar padChar)
{
    if (width > 15)
        width = 4;
    QString s = QString::number(value);
    // Only ever lengthens: 7 at width 3 with '0' gives "007", and 12345 at width 3 stays whole.
    if (s.size() < width)
        s.prepend(QString(width - s.size(), padChar));
    return s;
}
