/*
 * Writes a number as Chinese capital numerals by way of an integer count of ten-thousandths. The
 * whole part is read from the right in groups of four digits, each group built by prepending and
 * then given its group word. The decimals are appended from the left, and the sign and 整 come
 * last. Zero flags carried from digit to digit and from group to group keep a run of zeros down to
 * one 零.
 */
#include "core/util/ChineseAmount.h"

#include <QStringList>

#include <cmath>

namespace
{

const QChar kDigits[] = {u'零', u'壹', u'贰', u'叁', u'肆', u'伍', u'陆', u'柒', u'捌', u'玖'};
const QChar kZero = u'零';

QString placeWord(int k)
{
    switch (k) {
    case 2:
        return QStringLiteral("拾");
    case 3:
        return QStringLiteral("佰");
    case 4:
        return QStringLiteral("仟");
    default:
        return {};
    }
}

QString groupWord(int g)
{
    switch (g) {
    case 1:
        return QStringLiteral("万");
    case 2:
        return QStringLiteral("亿");
    case 3:
        return QStringLiteral("兆");
    default:
        return {};
    }
}

QString capital(double amount, bool addWhole)
{
    if (!std::isfinite(amount))
        return {};
    // Four decimals as a whole number, so the decimal text is exact.
    // Beyond the currency range (about 9.2e14) the groups end at 兆 anyway.
    const long double scaledF = std::fabs(static_cast<long double>(amount)) * 10000.0L;
    // Keeps the rounded value within a signed 64-bit integer; larger amounts answer an empty
    // string, as infinities and NaN do.
    if (scaledF >= 9.2e18L)
        return {};
    // An amount that rounds to nothing gets no sign: -0.00004 scales to 0.4 and becomes 0.
    const bool negative = amount < 0 && scaledF >= 0.5L;
    const unsigned long long ten4 = static_cast<unsigned long long>(std::llroundl(scaledF));
    const QString intDigits = QString::number(ten4 / 10000);
    // Padding to four digits keeps leading zeros: 12.05 is 120500, so the decimals are "0500", cut
    // to "05" below.
    QString frac = QStringLiteral("%1").arg(ten4 % 10000, 4, 10, QLatin1Char('0'));
    while (frac.endsWith(QLatin1Char('0')))
        frac.chop(1);

    // Starts true so that zeros at the right end of the number write nothing.
    bool previousZero = true;
    bool unitsZero = false;
    QString r;
    const int n = static_cast<int>(intDigits.size());
    for (int g = 0; g * 4 < n; ++g) {
        QString t;
        for (int k = 1; k <= 4; ++k) {
            const int pos = n - 1 - (g * 4 + k - 1);
            if (pos < 0)
                break;
            const int d = intDigits.at(pos).digitValue();
            if (d == 0) {
                if (g == 0 && k == 1)
                    unitsZero = true;
                // Only the first zero left of a written digit adds 零: 1005 gives 壹仟零伍. A zero in a
                // group's lowest place adds none, as the group word follows it.
                if (!previousZero && k != 1)
                    t.prepend(kZero);
                previousZero = true;
            } else {
                t.prepend(kDigits[d] + placeWord(k));
                previousZero = false;
            }
        }
        // A group of four zeros drops its group word but must leave a 零 between its neighbours:
        // 100001000 gives 壹亿零壹仟.
        if (t.isEmpty()) {
            if (!r.isEmpty() && !r.startsWith(kZero))
                r.prepend(kZero);
        } else {
            r = t + groupWord(g) + r;
        }
    }
    // A whole part of zero writes neither digit nor 元, so 0.05 reads 伍分.
    if (!r.isEmpty())
        r += QStringLiteral("元");

    if (!frac.isEmpty()) {
        // A zero in the units place is spoken before the decimals: 10.5 gives 壹拾元零伍角整.
        if (unitsZero && !r.isEmpty())
            r += kZero;
        for (int j = 0; j < frac.size(); ++j) {
            const int d = frac.at(j).digitValue();
            // Never two 零 in a row: a zero decimal after a 零 adds none.
            if (!(d == 0 && (unitsZero || r.endsWith(kZero))))
                r += kDigits[d];
            if (j == 0 && d > 0)
                r += QStringLiteral("角");
            else if (j == 1)
                r += QStringLiteral("分");
            else if (j == 2)
                r += QStringLiteral("厘");
        }
    }
    if (r.isEmpty())
        r = kZero;
    if (negative)
        r.prepend(QStringLiteral("负"));
    if (addWhole) {
        // 整 depends on the amount rounded to hundredths: 12.5 gives 1250, ending in 0, and gets
        // it; 12.05 gives 1205 and does not.
        const unsigned long long hundredths = (ten4 + 50) / 100;
        if (hundredths % 10 == 0)
            r += QStringLiteral("整");
    }
    return r;
}

} // namespace

QString AmountToChineseCapital(double amount)
{
    return capital(amount, true);
}
