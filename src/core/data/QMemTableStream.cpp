// Whole-table copies and the saved image of a TQMemTable.
//
// Image layout (little-endian): "QMTB", u16 version, u32 payload length,
// u32 CRC-32 of the payload, payload. Payload: u32 field count; per field the
// name (text), u8 type, i32 size, u8 flags (1 required, 2 visible), i32 tag,
// display label (text), i32 display width, display format (text); u32 row
// count; per row and field a u8 null mark (0 null, 1 value) and the value:
// texts and bytes as u32 length + bytes (texts in UTF-8), integers i64,
// booleans u8, floats as IEEE double bits, dates as i64 Julian day, times as
// i32 ms of the day, date-times as both.
#include "core/data/QMemTable.h"

#include "core/data/ControlsOff.h"
#include "core/data/MemRow.h"
#include "core/data/MemTableImage.h"

#include <QSet>
#include <QtEndian>
#include <zlib.h>

#include <cstring>
#include <string>

namespace
{

constexpr const char *kMagic = memimage::Magic;
constexpr quint16 kVersion = memimage::Version;
constexpr int kHeaderSize = memimage::HeaderSize;

class Reader
{
public:
    Reader(const char *p, qsizetype n) : m_p(p), m_n(n) {}

    [[noreturn]] static void Corrupt(const QString &why)
    {
        throw EDatabaseError(QStringLiteral("Invalid table data: %1").arg(why));
    }

    template <typename T> T Int()
    {
        Need(sizeof(T));
        const T v = qFromLittleEndian<T>(m_p + m_i);
        m_i += sizeof(T);
        return v;
    }
    double Double()
    {
        const quint64 bits = Int<quint64>();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    QByteArray Bytes()
    {
        const quint32 len = Int<quint32>();
        Need(len);
        QByteArray b(m_p + m_i, qsizetype(len));
        m_i += len;
        return b;
    }
    QString Text()
    {
        const QByteArrayView raw = Raw();
        return QString::fromUtf8(raw.data(), raw.size());
    }
    // A text's bytes where they stand, without copying them.
    QByteArrayView Raw()
    {
        const quint32 len = Int<quint32>();
        Need(len);
        const QByteArrayView raw(m_p + m_i, qsizetype(len));
        m_i += len;
        return raw;
    }
    bool AtEnd() const { return m_i == m_n; }
    qsizetype Remaining() const { return m_n - m_i; }

private:
    void Need(qsizetype n) const
    {
        if (n < 0 || n > m_n - m_i)
            Corrupt(QStringLiteral("truncated"));
    }
    const char *m_p;
    qsizetype m_n;
    qsizetype m_i = 0;
};

// The last text read in one column: the same text in the next row shares
// its string instead of allocating another (names repeat down a column).
struct TLastText {
    QByteArrayView Raw;
    QString Text;
};

QVariant ReadValue(Reader &r, TFieldType type, TLastText *last = nullptr)
{
    const quint8 mark = r.Int<quint8>();
    if (mark == 0)
        return {};
    if (mark != 1)
        Reader::Corrupt(QStringLiteral("bad value mark"));
    if (IsTextFieldType(type)) {
        if (!last)
            return r.Text();
        const QByteArrayView raw = r.Raw();
        if (raw.data() == nullptr || raw != last->Raw || last->Raw.data() == nullptr) {
            last->Raw = raw;
            last->Text = QString::fromUtf8(raw.data(), raw.size());
        }
        return last->Text;
    }
    // The plain constructor: fromValue takes the general path through the
    // type's meta object for every cell.
    if (IsIntegerFieldType(type))
        return QVariant(qlonglong(r.Int<qint64>()));
    if (type == ftBoolean)
        return QVariant(r.Int<quint8>() != 0);
    if (IsFloatFieldType(type))
        return QVariant(r.Double());
    auto time = [&r]() {
        const qint32 ms = r.Int<qint32>();
        if (ms < 0 || ms >= 86400000)
            Reader::Corrupt(QStringLiteral("bad time"));
        return QTime::fromMSecsSinceStartOfDay(ms);
    };
    if (type == ftDate)
        return QDate::fromJulianDay(r.Int<qint64>());
    if (type == ftTime)
        return time();
    if (type == ftDateTime) {
        const QDate d = QDate::fromJulianDay(r.Int<qint64>());
        return QDateTime(d, time());
    }
    return r.Bytes();
}

} // namespace

void TQMemTable::CopyStructure(const TQMemTable &source)
{
    if (&source == this)
        return;
    Close();
    ReplaceFields(source.FieldDefs());
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const TField &s = *source.m_fields[i];
        TField &d = *m_fields[i];
        d.Tag = s.Tag;
        d.m_displayLabel = s.m_displayLabel;
        d.Visible = s.Visible;
        d.Required = s.Required;
        d.DisplayWidth = s.DisplayWidth;
        d.DisplayFormat = s.DisplayFormat;
    }
    NotifyStructure();
}

void TQMemTable::AdoptRows(std::vector<std::vector<QVariant>> &rows)
{
    m_rows.reserve(m_rows.size() + rows.size());
    for (auto &values : rows) {
        auto row = std::make_unique<TMemRow>();
        row->id = m_nextRowId++;
        row->values = std::move(values);
        m_rows.push_back(std::move(row));
    }
}

void TQMemTable::Assign(const TQMemTable &source)
{
    if (&source == this)
        return;
    std::vector<std::vector<QVariant>> rows;
    if (source.Active()) {
        rows.reserve(source.m_view.size());
        for (const TMemRow *r : source.m_view)
            rows.push_back(r->values);
    }
    TControlsOff off(this);
    CopyStructure(source);
    AdoptRows(rows);
    Open();
}

QByteArray TQMemTable::SaveToBytes() const
{
    QList<TImageField> fields;
    fields.reserve(qsizetype(m_fields.size()));
    for (const auto &f : m_fields)
        fields.append({f->FieldName(), f->DataType(), f->Size(), f->Required, f->Visible, f->Tag,
                       f->m_displayLabel, f->DisplayWidth, f->DisplayFormat});
    TMemTableImageWriter w;
    w.Fields(fields);
    w.RowCount(quint32(TotalRecordCount()));
    for (const auto &row : m_rows) {
        if (row->deleted)
            continue;
        for (size_t i = 0; i < m_fields.size(); ++i)
            w.Value(m_fields[i]->DataType(), row->values[i]);
    }
    return w.Finish();
}

void TQMemTable::LoadFromBytes(const QByteArray &bytes)
{
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.constData(), kMagic, 4) != 0)
        Reader::Corrupt(QStringLiteral("not a saved table"));
    Reader head(bytes.constData() + 4, kHeaderSize - 4);
    const quint16 version = head.Int<quint16>();
    if (version != kVersion)
        Reader::Corrupt(QStringLiteral("unknown version %1").arg(version));
    const quint32 length = head.Int<quint32>();
    const quint32 crc = head.Int<quint32>();
    if (qsizetype(length) != bytes.size() - kHeaderSize)
        Reader::Corrupt(QStringLiteral("wrong length"));
    const char *payload = bytes.constData() + kHeaderSize;
    if (crc32(0L, reinterpret_cast<const Bytef *>(payload), uInt(length)) != crc)
        Reader::Corrupt(QStringLiteral("checksum mismatch"));

    // Read everything before touching the table, so bad bytes change nothing.
    Reader r(payload, qsizetype(length));
    struct Marks {
        int tag;
        QString label;
        bool visible;
        int width;
        QString format;
    };
    QList<TFieldDef> defs;
    std::vector<Marks> marks;
    // Every count is checked against the bytes that remain before anything is
    // sized by it: a field takes at least its fixed part, a value its mark.
    constexpr qsizetype kMinFieldBytes = 4 + 1 + 4 + 1 + 4 + 4 + 4 + 4;
    const quint32 fieldCount = r.Int<quint32>();
    if (qsizetype(fieldCount) > r.Remaining() / kMinFieldBytes)
        Reader::Corrupt(QStringLiteral("bad field count"));
    for (quint32 i = 0; i < fieldCount; ++i) {
        TFieldDef d;
        d.Name = r.Text();
        const quint8 type = r.Int<quint8>();
        if (type == ftUnknown || type >= ftFieldTypeCount)
            Reader::Corrupt(QStringLiteral("bad field type"));
        d.DataType = TFieldType(type);
        d.Size = r.Int<qint32>();
        const quint8 flags = r.Int<quint8>();
        d.Required = flags & 1;
        Marks m;
        m.visible = flags & 2;
        m.tag = r.Int<qint32>();
        m.label = r.Text();
        m.width = r.Int<qint32>();
        m.format = r.Text();
        defs.append(d);
        marks.push_back(m);
    }
    const quint32 rowCount = r.Int<quint32>();
    // Rows of a table without fields take no bytes, so none can be vouched for.
    if ((fieldCount == 0 && rowCount > 0) || quint64(rowCount) * fieldCount > quint64(r.Remaining()))
        Reader::Corrupt(QStringLiteral("bad row count"));
    std::vector<std::vector<QVariant>> rows;
    rows.reserve(rowCount);
    std::vector<TLastText> lastTexts(fieldCount);
    for (quint32 i = 0; i < rowCount; ++i) {
        std::vector<QVariant> values;
        values.reserve(fieldCount);
        for (quint32 f = 0; f < fieldCount; ++f)
            values.push_back(ReadValue(r, defs[qsizetype(f)].DataType, &lastTexts[f]));
        rows.push_back(std::move(values));
    }
    if (!r.AtEnd())
        Reader::Corrupt(QStringLiteral("trailing bytes"));
    QSet<QString> names;
    for (const TFieldDef &d : defs) {
        const QString key = d.Name.trimmed().toLower();
        if (key.isEmpty() || names.contains(key))
            Reader::Corrupt(QStringLiteral("bad field name '%1'").arg(d.Name));
        names.insert(key);
    }

    TControlsOff off(this);
    Close();
    ReplaceFields(defs); // validates names
    for (size_t i = 0; i < m_fields.size(); ++i) {
        TField &f = *m_fields[i];
        f.Tag = marks[i].tag;
        f.m_displayLabel = marks[i].label;
        f.Visible = marks[i].visible;
        f.DisplayWidth = marks[i].width;
        f.DisplayFormat = marks[i].format;
    }
    AdoptRows(rows);
    Open();
}

void TQMemTable::SaveToStream(QIODevice &stream) const
{
    const QByteArray bytes = SaveToBytes();
    if (stream.write(bytes) != bytes.size())
        throw EDatabaseError(QStringLiteral("Cannot write the table: %1").arg(stream.errorString()));
}

void TQMemTable::LoadFromStream(QIODevice &stream)
{
    LoadFromBytes(stream.readAll());
}
