#pragma once

#include <QString>

// Data types of the fields of an in-memory table, named as the dataset layer
// names them. Values are held as: text types -> QString; integer types ->
// qint64; ftBoolean -> bool; float types (currency and BCD included) -> double;
// ftDate -> QDate; ftTime -> QTime; ftDateTime -> QDateTime; ftBlob/ftBytes ->
// QByteArray. A null value is an invalid QVariant.
enum TFieldType {
    ftUnknown = 0,
    ftString,
    ftWideString,
    ftMemo,
    ftWideMemo,
    ftFixedChar,
    ftSmallint,
    ftInteger,
    ftShortint,
    ftByte,
    ftWord,
    ftLongWord,
    ftLargeint,
    ftAutoInc,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftExtended,
    ftSingle,
    ftDate,
    ftTime,
    ftDateTime,
    ftBlob,
    ftBytes,
    ftFieldTypeCount // not a type: the number of the values above
};

bool IsTextFieldType(TFieldType t);
bool IsIntegerFieldType(TFieldType t);
bool IsFloatFieldType(TFieldType t);
bool IsDateTimeFieldType(TFieldType t);
bool IsBinaryFieldType(TFieldType t);
bool IsNumericFieldType(TFieldType t); // integer or float

// "ftString", "ftInteger", ... and back (case-insensitive, with or without
// the "ft" prefix); an unknown name gives ftUnknown.
QString FieldTypeToText(TFieldType t);
TFieldType FieldTypeFromText(const QString &name);
