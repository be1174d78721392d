#pragma once
// Reads the rows of an answered in-memory table by row index, with columns
// looked up once by name; the cursor is never moved.
#include "core/data/QMemTable.h"

#include <QString>
#include <QVariant>

#include <cmath>

class TTableRows
{
public:
    explicit TTableRows(const TQMemTable &table) : m_table(table) {}
    int Count() const { return m_table.Active() ? m_table.RecordCount() : 0; }
    // -1 when the table has no such column.
    int Col(const char *name) const
    {
        return m_table.Active() ? m_table.FieldIndex(QString::fromLatin1(name)) : -1;
    }
    QVariant Value(int row, int col) const { return col < 0 ? QVariant() : m_table.RowValue(row, col); }
    int Int(int row, int col) const
    {
        const QVariant v = Value(row, col);
        if (v.typeId() == QMetaType::Double)
            return int(std::lround(v.toDouble()));
        return v.toInt();
    }
    double Float(int row, int col) const { return Value(row, col).toDouble(); }
    QString Text(int row, int col) const { return Value(row, col).toString(); }

private:
    const TQMemTable &m_table;
};
