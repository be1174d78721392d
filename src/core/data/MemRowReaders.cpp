/*
 * Reads single cells by two routes: IntAt and TextAt convert the stored QVariant of a visible row,
 * while CurrentIntOf and CurrentTextOf go through the TField of the current row.
 */
#include "core/data/MemRowReaders.h"

#include "core/data/QMemTable.h"

int IntAt(const TQMemTable &t, int row, const QString &field)
{
    // Loops over many rows can look the index up once and call the overload below.
    return IntAt(t, row, t.FieldIndex(field));
}

int IntAt(const TQMemTable &t, int row, int field)
{
    return t.RowValue(row, field).toInt();
}

QString TextAt(const TQMemTable &t, int row, const QString &field)
{
    return TextAt(t, row, t.FieldIndex(field));
}

QString TextAt(const TQMemTable &t, int row, int field)
{
    return t.RowValue(row, field).toString();
}

int CurrentIntOf(const TQMemTable &t, const QString &field)
{
    const TField *f = t.FindField(field);
    return f ? f->AsInteger() : 0;
}

QString CurrentTextOf(const TQMemTable &t, const QString &field)
{
    const TField *f = t.FindField(field);
    return f ? f->AsString() : QString();
}
