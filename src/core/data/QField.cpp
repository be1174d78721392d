/*
 * Converts loosely typed variants to a field's stored form and back, and reads and writes the
 * current row's cell through the owning table. The setters go through SetValue, which runs
 * ConvertTo and only then hands the result to the table, so a refused value throws before the row
 * is touched. The getters fetch the cell and pass it to the Variant helpers. Null is an invalid
 * QVariant, which the helpers turn into zero, false or an empty value.
 */
#include "core/data/QField.h"

#include "core/data/DatabaseError.h"
#include "core/data/QMemTable.h"
#include "core/startup/Formats.h"

#include <QRegularExpression>

#include <cmath>

namespace
{

// Day 0 of the serial date numbers and the day given to a time without a date. CompareDates in
// MemValueCompare.cpp spells out the same day, so the two must change together.
const QDate kDelphiEpoch(1899, 12, 30);

QString FloatToText(double v)
{
    // Also true for negative zero, which would otherwise read "-0".
    if (v == 0.0)
        return QStringLiteral("0");
    // 15 digits hide binary rounding: 0.1 + 0.2 reads "0.3".
    return QString::number(v, 'g', 15);
}

QString InvalidValue(const QString &text, const char *kind)
{
    return QStringLiteral("'%1' is not a valid %2 value").arg(text, QLatin1String(kind));
}

// Ignores case and outer spaces; out is written only when the answer is true.
bool ParseBool(const QString &raw, bool &out)
{
    const QString s = raw.trimmed().toLower();
    if (s == QLatin1String("true") || s == QLatin1String("t") || s == QLatin1String("yes") ||
        s == QLatin1String("y") || s == QLatin1String("1") || s == QStringLiteral("是")) {
        out = true;
        return true;
    }
    if (s == QLatin1String("false") || s == QLatin1String("f") || s == QLatin1String("no") ||
        s == QLatin1String("n") || s == QLatin1String("0") || s == QStringLiteral("否")) {
        out = false;
        return true;
    }
    return false;
}

// Lenient: the forms people type and other programs write, besides ours.
QDateTime ReadDateTime(const QString &raw)
{
    const QString s = raw.trimmed();
    static const char *const formats[] = {
        "yyyy-MM-dd hh:mm:ss",
        "yyyy-MM-dd hh:mm:ss.zzz",
        "yyyy-MM-dd hh:mm",
        "yyyy-MM-dd",
        "yyyy/MM/dd hh:mm:ss",
        "yyyy/MM/dd",
        "yyyy-M-d",
        "yyyy/M/d",
    };
    // The first form that fits the whole text wins. ISO comes last, for texts such as
    // "2024-03-05T10:30:00", and its result may be invalid, so callers must check it.
    for (const char *f : formats) {
        QDateTime dt = QDateTime::fromString(s, QLatin1String(f));
        if (dt.isValid())
            return dt;
    }
    QDateTime iso = QDateTime::fromString(s, Qt::ISODate);
    return iso;
}

QTime ParseTime(const QString &raw)
{
    const QString s = raw.trimmed();
    // The first fitting form wins, so "9:05" is read as 09:05:00. A null time means that none
    // fitted.
    for (const char *f : {"hh:mm:ss", "h:mm:ss", "hh:mm", "h:mm", "hh:mm:ss.zzz"}) {
        QTime t = QTime::fromString(s, QLatin1String(f));
        if (t.isValid())
            return t;
    }
    return {};
}

QDateTime FromSerial(double serial)
{
    // Rounding down, not towards zero, keeps the time part positive: -0.25 is day -1 plus 0.75, or
    // 1899-12-29 18:00. A time part that rounds up to a full day is carried over by addMSecs.
    const double days = std::floor(serial);
    const qint64 ms = qint64(std::llround((serial - days) * 86400000.0));
    return QDateTime(kDelphiEpoch.addDays(qint64(days)), QTime(0, 0)).addMSecs(ms);
}

double ToSerial(const QDateTime &dt)
{
    // The reverse of FromSerial: 1899-12-31 12:00 is 1 + 43200000 / 86400000 = 1.5.
    const qint64 days = kDelphiEpoch.daysTo(dt.date());
    return double(days) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

// Booleans are not counted. The number helpers deal with them beforehand, while VariantDateTime
// goes on to read them as text and refuses them.
bool IsNumberVariant(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool IsFloatVariant(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

} // namespace

QString VariantText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToText(v.toDouble());
    case QMetaType::QDate:
        return FormatDate(v.toDate());
    case QMetaType::QTime:
        return FormatTime(v.toTime());
    case QMetaType::QDateTime:
        return FormatDateTime(v.toDateTime());
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    // Texts and whole numbers use QVariant's own conversion; an invalid value gives an empty text.
    default:
        return v.toString();
    }
}

namespace
{

qint64 VariantInteger(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    if (IsFloatVariant(v)) {
        const double d = v.toDouble();
        // llround has no defined result for NaN or infinity, so these are refused first.
        if (!std::isfinite(d))
            throw EDatabaseError(InvalidValue(FloatToText(d), "integer"));
        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
        return std::llround(d);
    }
    if (IsNumberVariant(v))
        return v.toLongLong();
    const QString s = VariantText(v).trimmed();
    bool ok = false;
    // Text must be a whole number. "12.5" is refused here, although the double 12.5 is rounded to
    // 13 above.
    qint64 n = s.toLongLong(&ok);
    if (ok)
        return n;
    throw EDatabaseError(InvalidValue(VariantText(v), "integer"));
}

double VariantFloat(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return 0.0;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1.0 : 0.0;
    if (IsNumberVariant(v))
        return v.toDouble();
    // Dates and times become serial days: 1900-01-01 is 2.0 and the time 06:00 is 0.25.
    if (v.typeId() == QMetaType::QDateTime)
        return ToSerial(v.toDateTime());
    if (v.typeId() == QMetaType::QDate)
        return ToSerial(QDateTime(v.toDate(), QTime(0, 0)));
    if (v.typeId() == QMetaType::QTime)
        return v.toTime().msecsSinceStartOfDay() / 86400000.0;
    const QString s = VariantText(v).trimmed();
    bool ok = false;
    const double d = s.toDouble(&ok);
    if (ok)
        return d;
    throw EDatabaseError(InvalidValue(VariantText(v), "floating point"));
}

bool VariantBool(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // Any number but zero is true, 0.5 included.
    if (IsNumberVariant(v))
        return v.toDouble() != 0.0;
    bool b = false;
    if (ParseBool(VariantText(v), b))
        return b;
    throw EDatabaseError(InvalidValue(VariantText(v), "boolean"));
}

QDateTime VariantDateTime(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        return QDateTime(kDelphiEpoch, v.toTime());
    default:
        break;
    }
    // Numbers are serial days: 1.25 is 1899-12-31 06:00.
    if (IsNumberVariant(v))
        return FromSerial(v.toDouble());
    const QString s = VariantText(v);
    // Date forms are tried before bare times, so "08:30" fails here and becomes 08:30 on
    // 1899-12-30 below.
    QDateTime dt = ReadDateTime(s);
    if (dt.isValid())
        return dt;
    QTime t = ParseTime(s);
    if (t.isValid())
        return QDateTime(kDelphiEpoch, t);
    throw EDatabaseError(InvalidValue(s, "date and time"));
}

// A small subset of the float display formats: optional literal prefix and
// suffix, "," for thousands, "0" for required and "#" for optional digits.
QString FormatFloat(const QString &format, double value)
{
    // Only the part before the first ';' is used, whatever the sign of the value.
    QString fmt = format.section(QLatin1Char(';'), 0, 0);
    int first = -1, last = -1;
    // Finds the span from the first to the last pattern character. "$#,##0.00 kg" splits into the
    // prefix "$", the pattern "#,##0.00" and the suffix " kg".
    for (int i = 0; i < fmt.size(); ++i) {
        const QChar c = fmt[i];
        if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',') ||
            c == QLatin1Char('.')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    // Without a pattern character the format text itself is shown and the value is left out.
    if (first < 0)
        return fmt;
    const QString prefix = fmt.left(first);
    const QString suffix = fmt.mid(last + 1);
    const QString pattern = fmt.mid(first, last - first + 1);
    const int dot = pattern.indexOf(QLatin1Char('.'));
    const QString intPart = dot >= 0 ? pattern.left(dot) : pattern;
    const QString fracPart = dot >= 0 ? pattern.mid(dot + 1) : QString();
    // "0.0##" asks for at least 1 and at most 3 decimals.
    const int minFrac = int(fracPart.count(QLatin1Char('0')));
    const int maxFrac = minFrac + int(fracPart.count(QLatin1Char('#')));
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const bool thousands = intPart.contains(QLatin1Char(','));

    // The sign is left off so that padding and grouping see digits only; it is put back at the
    // end.
    QString num = QString::number(std::fabs(value), 'f', maxFrac);
    QString ip = num, fp;
    const int p = num.indexOf(QLatin1Char('.'));
    if (p >= 0) {
        ip = num.left(p);
        fp = num.mid(p + 1);
    }
    // Drops optional zeros only: under "0.0##", 1.5 is "1.500" at first and ends as "1.5".
    while (fp.size() > minFrac && fp.endsWith(QLatin1Char('0')))
        fp.chop(1);
    // With no required whole digit, 0.5 under "#.##" shows as ".5".
    if (ip == QLatin1String("0") && minInt == 0)
        ip.clear();
    while (ip.size() < minInt)
        ip.prepend(QLatin1Char('0'));
    if (thousands) {
        // Works from the right so that the positions still to come stay valid: 1234567 becomes
        // 1234,567 and then 1,234,567.
        for (int i = int(ip.size()) - 3; i > 0; i -= 3)
            ip.insert(i, QLatin1Char(','));
    }
    QString out = ip;
    if (!fp.isEmpty())
        out += QLatin1Char('.') + fp;
    // The minus needs a digit other than zero in the rounded text, so -0.001 under "0.00" shows
    // "0.00", not "-0.00".
    const bool negative = value < 0 && (out.contains(QRegularExpression(QStringLiteral("[1-9]"))));
    return prefix + (negative ? QStringLiteral("-") : QString()) + out + suffix;
}

} // namespace

// Answers the one variant kind stored for the type, an invalid QVariant for null, or throws. Being
// static, it also serves CoerceText, which has no field; fieldName is used only in the message for
// an unknown type.
QVariant TField::ConvertTo(TFieldType type, const QVariant &value, const QString &fieldName)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (IsTextFieldType(type))
        return VariantText(value);
    // Blank text means null for numbers, booleans, dates and times, instead of an error. Text
    // fields have already returned and keep it as it is.
    const bool emptyText = value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty();
    if (IsIntegerFieldType(type)) {
        if (emptyText)
            return {};
        return QVariant::fromValue<qint64>(VariantInteger(value));
    }
    if (IsFloatFieldType(type)) {
        if (emptyText)
            return {};
        return QVariant::fromValue<double>(VariantFloat(value));
    }
    switch (type) {
    case ftBoolean:
        if (emptyText)
            return {};
        return QVariant::fromValue<bool>(VariantBool(value));
    case ftDate:
        if (emptyText)
            return {};
        return VariantDateTime(value).date();
    case ftTime:
        if (emptyText)
            return {};
        // Text is first read as a bare time. Anything else goes through VariantDateTime, which
        // keeps only the time: "2024-03-05 10:30" stores 10:30.
        if (value.typeId() == QMetaType::QString) {
            QTime t = ParseTime(value.toString());
            if (t.isValid())
                return t;
        }
        return VariantDateTime(value).time();
    case ftDateTime:
        if (emptyText)
            return {};
        return VariantDateTime(value);
    case ftBlob:
    case ftBytes:
        if (value.typeId() == QMetaType::QByteArray)
            return value.toByteArray();
        // Other kinds are stored as the UTF-8 bytes of their text, so the number 12 becomes the
        // two bytes "12".
        return VariantText(value).toUtf8();
    default:
        break;
    }
    throw EDatabaseError(QStringLiteral("Field '%1' is of an unknown type").arg(fieldName));
}

QVariant TField::Convert(const QVariant &value) const
{
    return ConvertTo(m_type, value, m_name);
}

QVariant TField::Value() const
{
    return m_table->CurrentValue(m_index);
}

bool TField::IsNull() const
{
    return !Value().isValid();
}

QString TField::AsString() const
{
    const QVariant v = Value();
    if (!v.isValid())
        return {};
    return VariantText(v);
}

int TField::AsInteger() const
{
    return int(VariantInteger(Value()));
}

qint64 TField::AsLargeInt() const
{
    return VariantInteger(Value());
}

double TField::AsFloat() const
{
    return VariantFloat(Value());
}

bool TField::AsBoolean() const
{
    return VariantBool(Value());
}

QDateTime TField::AsDateTime() const
{
    return VariantDateTime(Value());
}

QByteArray TField::AsBytes() const
{
    const QVariant v = Value();
    if (!v.isValid())
        return {};
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return VariantText(v).toUtf8();
}

QString TField::DisplayText() const
{
    const QVariant v = Value();
    if (!v.isValid())
        return {};
    // DisplayFormat has no effect on fields that are not floats.
    if (IsFloatFieldType(m_type) && !DisplayFormat.isEmpty())
        return FormatFloat(DisplayFormat, v.toDouble());
    return VariantText(v);
}

void TField::SetValue(const QVariant &value)
{
    // Conversion follows the field's type, not the setter's: SetAsString("12") on an integer field
    // stores the number 12.
    m_table->SetCurrentValue(m_index, Convert(value));
}

void TField::SetAsString(const QString &v)
{
    SetValue(v);
}
void TField::SetAsInteger(int v)
{
    SetValue(QVariant::fromValue<qint64>(v));
}
void TField::SetAsLargeInt(qint64 v)
{
    SetValue(QVariant::fromValue<qint64>(v));
}
void TField::SetAsFloat(double v)
{
    SetValue(v);
}
void TField::SetAsBoolean(bool v)
{
    SetValue(v);
}
void TField::SetAsDateTime(const QDateTime &v)
{
    SetValue(v);
}
void TField::SetAsBytes(const QByteArray &v)
{
    SetValue(v);
}
void TField::Clear()
{
    // ConvertTo passes an invalid value back before it looks at the type, so this works for every
    // field type.
    SetValue(QVariant());
}
