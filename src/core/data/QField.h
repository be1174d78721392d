#pragma once

#include "core/data/FieldTypes.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

class TQMemTable;

// One field (column) of a TQMemTable. Owned by its table; the pointer stays
// valid until the table's fields are cleared or replaced (ClearFields,
// LoadFromBytes, Assign, CopyStructure) or the table is destroyed.
//
// Reading answers the value of the current row (the edit buffer while the
// table is in edit or insert state); a table without a current row reads as
// null. Writing needs the table in edit or insert state.
class TField
{
public:
    // Definition
    const QString &FieldName() const { return m_name; }
    TFieldType DataType() const { return m_type; }
    int Size() const { return m_size; }
    int Index() const { return m_index; } // position in the table, from 0
    TQMemTable *DataSet() const { return m_table; }

    // Display markers carried with the field
    int Tag = 0;
    QString DisplayLabel() const { return m_displayLabel.isEmpty() ? m_name : m_displayLabel; }
    void SetDisplayLabel(const QString &label) { m_displayLabel = label; }
    bool Visible = true;
    bool Required = false;
    int DisplayWidth = 0;  // 0: not set
    QString DisplayFormat; // float fields: "0.00", "#,##0.00", ...

    // Reading
    QVariant Value() const; // null -> invalid QVariant
    bool IsNull() const;
    QString AsString() const; // null -> ""
    int AsInteger() const;    // null -> 0
    qint64 AsLargeInt() const;
    double AsFloat() const;
    bool AsBoolean() const;
    QDateTime AsDateTime() const;
    QByteArray AsBytes() const;
    QString DisplayText() const; // AsString, floats through DisplayFormat

    // Writing (table in edit or insert state)
    void SetValue(const QVariant &value); // invalid QVariant -> null
    void SetAsString(const QString &v);
    void SetAsInteger(int v);
    void SetAsLargeInt(qint64 v);
    void SetAsFloat(double v);
    void SetAsBoolean(bool v);
    void SetAsDateTime(const QDateTime &v);
    void SetAsBytes(const QByteArray &v);
    void Clear(); // sets null

    // Converts a value to this field's stored form; throws EDatabaseError
    // when it cannot ("'abc' is not a valid integer value").
    QVariant Convert(const QVariant &value) const;
    static QVariant ConvertTo(TFieldType type, const QVariant &value, const QString &fieldName);

private:
    friend class TQMemTable;
    TField(TQMemTable *table, const QString &name, TFieldType type, int size, int index)
        : m_table(table), m_name(name), m_type(type), m_size(size), m_index(index)
    {
    }

    TQMemTable *m_table;
    QString m_name;
    TFieldType m_type;
    int m_size;
    int m_index;
    QString m_displayLabel;
};

// A stored value as plain text: "True"/"False", numbers to 15 digits, dates
// "yyyy-MM-dd", times "hh:mm:ss", bytes as UTF-8.
QString VariantText(const QVariant &v);
