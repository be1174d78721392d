// Comparing the stored values of an in-memory table: sorting, searching and
// the filter's comparisons and LIKE.
#include "core/data/MemValueCompare.h"

#include "core/data/DatabaseError.h"
#include "core/data/QField.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

// Booleans count as numbers, so true and 1 compare as equal.
bool IsMemNumberType(int id)
{
    return id == QMetaType::LongLong || id == QMetaType::Int || id == QMetaType::Double ||
           id == QMetaType::ULongLong || id == QMetaType::UInt || id == QMetaType::Float ||
           id == QMetaType::Bool;
}

namespace
{

bool IsDateType(int id)
{
    return id == QMetaType::QDate || id == QMetaType::QTime || id == QMetaType::QDateTime;
}

template <typename T> int Cmp3(const T &a, const T &b)
{
    // Needs only operator< of T; two values of which neither is less answer 0.
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Brings a text to the kind of the other side; false when it does not fit.
bool CoerceText(const QString &text, int otherType, QVariant &out)
{
    const QString s = text.trimmed();
    // Must come before the number test, which also accepts Bool and would refuse the text "true".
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
    if (IsMemNumberType(otherType)) {
        bool ok = false;
        // Whole numbers are tried first to keep all 64 bits; "12" stays an integer, while "1.5"
        // goes on to the double.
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
            // Text that cannot be read throws and blank text gives an invalid value. Both end as
            // false, and the caller then compares as text.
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
    // Whatever is not Double or Float counts as whole here, booleans included.
    const bool ia = ta != QMetaType::Double && ta != QMetaType::Float;
    const bool ib = tb != QMetaType::Double && tb != QMetaType::Float;
    // Two whole numbers are compared as 64-bit integers, because as doubles 9007199254740993 and
    // 9007199254740992 would be equal.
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
    // Mixed kinds meet as date-times: a date stands for its midnight, a time for that time on
    // 1899-12-30. A bare time therefore sorts before any later date.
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

// Pairs of one kind are compared directly. A text facing another kind is converted and the
// function calls itself once more; the converted value is then of the other side's kind, so the
// second call ends in a typed branch.
int CompareMemValues(const QVariant &a, const QVariant &b, bool caseInsensitive)
{
    const int ta = a.typeId(), tb = b.typeId();
    if (ta == QMetaType::QString && tb == QMetaType::QString)
        return a.toString().compare(b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    if (IsMemNumberType(ta) && IsMemNumberType(tb))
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
    // Whatever is left is compared as displayed: "abc" against 5 becomes "abc" against "5", which
    // is greater.
    return VariantText(a).compare(VariantText(b), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

bool LikeMatch(const QString &text, const QString &pattern, bool caseInsensitive, QChar escape)
{
    // Folding both texts once lets the loop below compare characters exactly.
    const QString t = caseInsensitive ? text.toCaseFolded() : text;
    const QString p = caseInsensitive ? pattern.toCaseFolded() : pattern;
    const bool hasEscape = !escape.isNull();
    // The escape is folded too, or it would not be found in the folded pattern. A null escape
    // still makes a one-character string, so at(0) holds.
    const QChar esc = caseInsensitive ? QString(escape).toCaseFolded().at(0) : escape;
    // Iterative wildcard match with backtracking to the last '%'.
    qsizetype ti = 0, pi = 0, starP = -1, starT = 0;
    while (ti < t.size()) {
        if (pi < p.size()) {
            // An escape character that ends the pattern has nothing to escape and is matched as an
            // ordinary pattern character.
            const bool escaped = hasEscape && p[pi] == esc && pi + 1 < p.size();
            const QChar pc = escaped ? p[pi + 1] : p[pi];
            if (escaped ? pc == t[ti] : (pc == QLatin1Char('_') || (pc != QLatin1Char('%') && pc == t[ti]))) {
                ++ti;
                pi += escaped ? 2 : 1;
                continue;
            }
            if (!escaped && pc == QLatin1Char('%')) {
                // The '%' first matches nothing; its place and the text position are kept for a
                // retry.
                starP = pi++;
                starT = ti;
                continue;
            }
        }
        if (starP >= 0) {
            // After a mismatch the last '%' takes one more character and the rest is tried again.
            // For "abcbd" and "a%bd", starT goes from 1 to 3 before "bd" fits.
            pi = starP + 1;
            ti = ++starT;
        } else {
            return false;
        }
    }
    // With the text used up, trailing '%' may match nothing, but any other pattern character left
    // over means no match.
    while (pi < p.size() && p[pi] == QLatin1Char('%'))
        ++pi;
    return pi == p.size();
}
