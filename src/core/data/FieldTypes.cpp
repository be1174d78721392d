/*
 * Sorts field types into families and converts them to and from their names. The family tests
 * decide how values are copied and converted elsewhere, so adding a type means placing it in the
 * right test as well as in the name table. Both name routines share that table.
 */
#include "core/data/FieldTypes.h"

namespace
{
// Indexed by the enum value, so the names must stand in the order of TFieldType. A name left out
// at the end would compile and leave a null pointer.
const char *const kTypeNames[ftFieldTypeCount] = {
    "ftUnknown", "ftString",   "ftWideString", "ftMemo",  "ftWideMemo", "ftFixedChar", "ftSmallint",
    "ftInteger", "ftShortint", "ftByte",       "ftWord",  "ftLongWord", "ftLargeint",  "ftAutoInc",
    "ftBoolean", "ftFloat",    "ftCurrency",   "ftBCD",   "ftExtended", "ftSingle",    "ftDate",
    "ftTime",    "ftDateTime", "ftBlob",       "ftBytes",
};
} // namespace

bool IsTextFieldType(TFieldType t)
{
    return t == ftString || t == ftWideString || t == ftMemo || t == ftWideMemo || t == ftFixedChar;
}

bool IsIntegerFieldType(TFieldType t)
{
    switch (t) {
    case ftSmallint:
    case ftInteger:
    case ftShortint:
    case ftByte:
    case ftWord:
    case ftLongWord:
    case ftLargeint:
    case ftAutoInc:
        return true;
    default:
        return false;
    }
}

bool IsFloatFieldType(TFieldType t)
{
    return t == ftFloat || t == ftCurrency || t == ftBCD || t == ftExtended || t == ftSingle;
}

bool IsDateTimeFieldType(TFieldType t)
{
    return t == ftDate || t == ftTime || t == ftDateTime;
}

bool IsBinaryFieldType(TFieldType t)
{
    return t == ftBlob || t == ftBytes;
}

bool IsNumericFieldType(TFieldType t)
{
    return IsIntegerFieldType(t) || IsFloatFieldType(t);
}

QString FieldTypeToText(TFieldType t)
{
    // Keeps a value cast from a stray integer from reading outside the table.
    if (t < 0 || t >= ftFieldTypeCount)
        return QStringLiteral("ftUnknown");
    return QString::fromLatin1(kTypeNames[t]);
}

TFieldType FieldTypeFromText(const QString &name)
{
    QString n = name.trimmed();
    // The prefix is optional and case is ignored: " integer " is trimmed, becomes "ftinteger" and
    // matches ftInteger.
    if (!n.startsWith(QLatin1String("ft"), Qt::CaseInsensitive))
        n.prepend(QLatin1String("ft"));
    for (int i = 0; i < ftFieldTypeCount; ++i) {
        if (n.compare(QLatin1String(kTypeNames[i]), Qt::CaseInsensitive) == 0)
            return TFieldType(i);
    }
    // The name "ftUnknown" gives the same answer, so callers cannot tell it from an unrecognised
    // name.
    return ftUnknown;
}
