/*
 * Builds and reads the texts a grid uses for numbers, colours, date formats and blank zeros. The
 * format NumberDisplayFormat composes is what FormatByDisplayFormat takes apart, so a placeholder
 * added to one must be known to the other. The functions share no state.
 */
#include "core/data/GridFormat.h"

#include "core/util/StrUtils.h"

#include <QRegularExpression>

#include <cmath>

// Two decimals with code 3 give "###,###,###,##0.00". No decimals with code 0 or below give an
// empty text, which FormatByDisplayFormat treats as no format.
QString NumberDisplayFormat(int decimals, int code)
{
    if (decimals < 0)
        return {};
    QString base;
    if (code == 2)
        base = QStringLiteral("¥0");
    else if (code == 3 || code == 4)
        base = QStringLiteral("###,###,###,##0");
    else if (code == 1 || code > 4)
        base = QStringLiteral("0");
    else if (decimals > 0)
        base = QStringLiteral("##0");
    if (decimals > 0)
        base += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return base;
}

QString FormatByDisplayFormat(double value, const QString &format)
{
    if (format.isEmpty()) {
        // Whole values below 1e15 print through qint64, which also turns negative zero into "0".
        if (value == std::floor(value) && std::fabs(value) < 1e15)
            return QString::number(qint64(value));
        return QString::number(value, 'g', 15);
    }
    // Literal text around the run of digit placeholders.
    int first = -1;
    int last = -1;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char(',') ||
            c == QLatin1Char('.')) {
            if (first < 0)
                first = i;
            last = i;
        } else if (first >= 0) {
            // Only the first run of placeholders counts; whatever follows it is literal suffix.
            break;
        }
    }
    if (first < 0)
        return format;
    const QString prefix = format.left(first);
    const QString suffix = format.mid(last + 1);
    const QString digits = format.mid(first, last - first + 1);
    const int dot = digits.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? digits : digits.left(dot);
    const QString fracPart = dot < 0 ? QString() : digits.mid(dot + 1);
    const bool thousands = intPart.contains(QLatin1Char(','));
    const int decimals = int(fracPart.count(QLatin1Char('0')));
    const int minInt = int(intPart.count(QLatin1Char('0')));

    const bool negative = value < 0;
    // Rounds the absolute value; the sign is added last, before the prefix, so -1234.5 with
    // "¥0.00" gives "-¥1234.50".
    QString text = QString::number(std::fabs(value), 'f', decimals);
    QString whole = text;
    QString frac;
    const int p = text.indexOf(QLatin1Char('.'));
    if (p >= 0) {
        whole = text.left(p);
        frac = text.mid(p + 1);
    }
    if (whole == QLatin1String("0") && minInt == 0)
        whole.clear();
    while (whole.size() < minInt)
        whole.prepend(QLatin1Char('0'));
    if (thousands) {
        // Working from the right keeps the remaining indexes valid: "1234567" becomes "1234,567",
        // then "1,234,567".
        for (int i = int(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(i, QLatin1Char(','));
    }
    QString out = whole;
    if (decimals > 0)
        out += QLatin1Char('.') + frac;
    // Tested after rounding, so -0.004 with two decimals shows "0.00" without a minus.
    const bool allZero = !out.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return (negative && !allZero ? QStringLiteral("-") : QString()) + prefix + out + suffix;
}

// clRed (0x0000FF) gives "#FF0000". Bits above the low 24 are dropped, so clNone gives "#FFFFFF"
// just as clWhite does.
QString ColorToText(TColor color)
{
    const int r = color & 0xFF;
    const int g = (color >> 8) & 0xFF;
    const int b = (color >> 16) & 0xFF;
    return QStringLiteral("#%1%2%3")
        .arg(r, 2, 16, QLatin1Char('0'))
        .arg(g, 2, 16, QLatin1Char('0'))
        .arg(b, 2, 16, QLatin1Char('0'))
        .toUpper();
}

TColor TextToColor(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    if (!form.match(text).hasMatch())
        return clNone;
    const int r = text.mid(1, 2).toInt(nullptr, 16);
    const int g = text.mid(3, 2).toInt(nullptr, 16);
    const int b = text.mid(5, 2).toInt(nullptr, 16);
    // "#FF8000" gives 0x0080FF, red in the lowest byte.
    return TColor(r | (g << 8) | (b << 16));
}

// One pass over the characters keeps the two changes apart; replacing n first and m second would
// turn minutes into months.
QString DateFormatToQt(const QString &format)
{
    QString out;
    out.reserve(format.size());
    for (const QChar c : format) {
        if (c == QLatin1Char('m'))
            out += QLatin1Char('M');
        else if (c == QLatin1Char('n'))
            out += QLatin1Char('m');
        else
            out += c;
    }
    return out;
}

bool IsBlankZeroText(const QString &text)
{
    if (text.contains(QLatin1String("1900-01-01")))
        return true;
    // "0.00" matches; "00", "-0" and nine zeros after the point do not.
    static const QRegularExpression zero(QStringLiteral("^0(\\.0{1,8})?$"));
    return zero.match(TrimControl(text)).hasMatch();
}

int FindDefinitionKey(const QMap<int, GridSetInfo> &map, const QString &name)
{
    // QMap runs in ascending key order, so of several equal names the lowest key wins.
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (SameTextTrim(it.value().field_name, name))
            return it.key();
    }
    return -1;
}
