#pragma once
// Writes the saved image of an in-memory table (the layout is described in
// QMemTableStream.cpp), from a table's rows or straight from rows read
// elsewhere, so a read answered as an image needs no table in between.
#include "core/data/FieldTypes.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace memimage
{
inline constexpr char Magic[4] = {'Q', 'M', 'T', 'B'};
inline constexpr quint16 Version = 1;
inline constexpr int HeaderSize = 4 + 2 + 4 + 4; // magic, version, payload length, CRC-32
} // namespace memimage

// One field of an image with its display markers (a new field's defaults).
struct TImageField {
    QString Name;
    TFieldType Type = ftUnknown;
    int Size = 0;
    bool Required = false;
    bool Visible = true;
    int Tag = 0;
    QString Label;
    int Width = 0;
    QString Format;
};

class TMemTableImageWriter
{
public:
    // sizeHint: the payload bytes expected, reserved at once.
    explicit TMemTableImageWriter(qsizetype sizeHint = 0);

    // The field list opens the image; the row count follows it.
    void Fields(const QList<TImageField> &fields);
    void RowCount(quint32 count) { Int<quint32>(count); }

    // One value of a row, in field order, already of the field's stored kind
    // (TField::ConvertTo); an invalid QVariant is a null.
    void Value(TFieldType type, const QVariant &stored);
    // The typed forms of Value for values read without a QVariant.
    void Null() { Int<quint8>(0); }
    void Integer(qint64 v)
    {
        Int<quint8>(1);
        Int<qint64>(v);
    }
    void Float(double d)
    {
        Int<quint8>(1);
        Double(d);
    }
    void Text(QStringView s)
    {
        Int<quint8>(1);
        Utf8(s);
    }
    // A text already in UTF-8 (valid, and without a byte order mark, which
    // a read into a QString would drop).
    void TextUtf8(const char *data, qsizetype size);

    // Header, checksum and payload; the writer is empty afterwards.
    QByteArray Finish();

private:
    template <typename T> void Int(T v)
    {
        char *p = Grow(qsizetype(sizeof(T)));
        for (size_t i = 0; i < sizeof(T); ++i)
            p[i] = char((quint64(v) >> (8 * i)) & 0xFF);
    }
    // Room for n more bytes at the end, answered; the room counts as written.
    // Inline: it runs for every number of every cell.
    char *Grow(qsizetype n)
    {
        if (m_size + n > m_data.size())
            Enlarge(m_size + n);
        char *p = m_data.data() + m_size;
        m_size += n;
        return p;
    }
    void Enlarge(qsizetype needed);
    void Double(double d);
    void Bytes(const QByteArray &b);
    void Utf8(QStringView s); // u32 length + UTF-8

    // The image with its header in front, filled in by Finish; the bytes past
    // m_size are room, uninitialised. Grown geometrically by hand, since
    // repeated QByteArray appends in Qt 6.4 do not.
    QByteArray m_data;
    qsizetype m_size = 0;
};
