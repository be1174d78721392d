/*
 * Writes fields and cell values into one growing byte buffer, little-endian and with lengths in
 * front, and seals it with a header. The constructor leaves room for that header, each write
 * claims its bytes through Grow, and Finish fills the header in once length and checksum are
 * known. Bytes land in the order of the calls, so a caller sends Fields, then RowCount, then the
 * values row by row.
 */
#include "core/data/MemTableImage.h"

#include <QDate>
#include <QDateTime>
#include <QStringEncoder>
#include <QTime>
#include <zlib.h>

#include <algorithm>
#include <cstring>

TMemTableImageWriter::TMemTableImageWriter(qsizetype sizeHint)
{
    m_data.resize(memimage::HeaderSize + std::max<qsizetype>(sizeHint, 0));
    m_size = memimage::HeaderSize;
}

void TMemTableImageWriter::Enlarge(qsizetype needed)
{
    // Doubling keeps many small writes cheap; needed wins when one write is larger than that.
    m_data.resize(std::max(needed, m_data.size() * 2));
}

void TMemTableImageWriter::Fields(const QList<TImageField> &fields)
{
    Int<quint32>(quint32(fields.size()));
    for (const TImageField &f : fields) {
        Utf8(f.Name);
        Int<quint8>(quint8(f.Type));
        Int<qint32>(f.Size);
        // Bit 0 is Required and bit 1 Visible, so a field with default markers writes 2.
        Int<quint8>(quint8((f.Required ? 1 : 0) | (f.Visible ? 2 : 0)));
        Int<qint32>(f.Tag);
        Utf8(f.Label);
        Int<qint32>(f.Width);
        Utf8(f.Format);
    }
}

void TMemTableImageWriter::Double(double d)
{
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    Int<quint64>(bits);
}

void TMemTableImageWriter::Bytes(const QByteArray &b)
{
    Int<quint32>(quint32(b.size()));
    if (!b.isEmpty())
        std::memcpy(Grow(b.size()), b.constData(), size_t(b.size()));
}

void TMemTableImageWriter::Utf8(QStringView s)
{
    // Encoded in place behind its length, without a QByteArray per text.
    const qsizetype at = m_size;
    // Holds the place of the length, known only after encoding. The offset is kept rather than a
    // pointer, since the next Grow may move the buffer.
    Int<quint32>(0);
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    char *begin = Grow(encoder.requiredSpace(s.size()));
    char *end = encoder.appendToBuffer(begin, s);
    const quint32 length = quint32(end - begin);
    // requiredSpace is an upper bound, so the unused room is given back: "é" takes 2 bytes and
    // m_size ends at + 6.
    m_size = at + 4 + length;
    for (int i = 0; i < 4; ++i)
        m_data[at + i] = char((length >> (8 * i)) & 0xFF);
}

void TMemTableImageWriter::TextUtf8(const char *data, qsizetype size)
{
    Int<quint8>(1);
    Int<quint32>(quint32(size));
    if (size > 0)
        std::memcpy(Grow(size), data, size_t(size));
}

void TMemTableImageWriter::Value(TFieldType type, const QVariant &v)
{
    if (!v.isValid()) {
        Null();
        return;
    }
    Int<quint8>(1);
    if (IsTextFieldType(type)) {
        if (v.typeId() == QMetaType::QString)
            Utf8(*static_cast<const QString *>(v.constData()));
        else
            Utf8(v.toString());
    } else if (IsIntegerFieldType(type)) {
        Int<qint64>(v.toLongLong());
    } else if (type == ftBoolean) {
        Int<quint8>(v.toBool() ? 1 : 0);
    } else if (IsFloatFieldType(type)) {
        Double(v.toDouble());
    } else if (type == ftDate) {
        Int<qint64>(v.toDate().toJulianDay());
    } else if (type == ftTime) {
        Int<qint32>(v.toTime().msecsSinceStartOfDay());
    } else if (type == ftDateTime) {
        const QDateTime dt = v.toDateTime();
        Int<qint64>(dt.date().toJulianDay());
        Int<qint32>(dt.time().msecsSinceStartOfDay());
    } else {
        Bytes(v.toByteArray());
    }
}

QByteArray TMemTableImageWriter::Finish()
{
    // Length and checksum must be taken before m_size is wound back for the header.
    const qsizetype payload = m_size - memimage::HeaderSize;
    const char *p = m_data.constData() + memimage::HeaderSize;
    const quint32 crc = quint32(crc32(0L, reinterpret_cast<const Bytef *>(p), uInt(payload)));
    m_data.resize(m_size);
    std::memcpy(m_data.data(), memimage::Magic, 4);
    // From here Int overwrites the room kept in front, bytes 4 to 13.
    m_size = 4;
    Int<quint16>(memimage::Version);
    Int<quint32>(quint32(payload));
    Int<quint32>(crc);
    QByteArray out;
    out.swap(m_data);
    m_size = 0;
    return out;
}
