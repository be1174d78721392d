#include "core/xls/XlsClaims.h"

#include <QString>

#include <optional>
#include <vector>

namespace
{

quint16 U16(const QByteArray &d, qint64 at)
{
    return quint16(quint8(d[at])) | quint16(quint8(d[at + 1])) << 8;
}

quint32 U32(const QByteArray &d, qint64 at)
{
    return quint32(U16(d, at)) | quint32(U16(d, at + 2)) << 16;
}

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFreeSector = 0xFFFFFFFF;

// The compound file's sector tables, enough to read its streams.
class TCompoundFile
{
public:
    explicit TCompoundFile(const QByteArray &data) : m_d(data) {}

    bool Open()
    {
        if (m_d.size() < 512 || !m_d.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
            return false;
        const quint16 shift = U16(m_d, 0x1E);
        if (shift != 9 && shift != 12)
            return false;
        m_sector = qint64(1) << shift;
        m_sectorCount = (qint64(m_d.size()) + m_sector - 1) / m_sector; // an upper bound for chains
        m_miniCutoff = U32(m_d, 0x38);
        // Sectors of the allocation table: 109 in the header, the rest in a chain.
        std::vector<quint32> fatSectors;
        for (int i = 0; i < 109; ++i) {
            const quint32 s = U32(m_d, 0x4C + 4 * i);
            if (s != kFreeSector && s != kEndOfChain)
                fatSectors.push_back(s);
        }
        quint32 difat = U32(m_d, 0x44);
        const qint64 perSector = m_sector / 4;
        // Entries past the file's sectors name nothing that can be read.
        const qint64 fatLimit = m_sectorCount + perSector;
        for (qint64 steps = 0;
             difat != kEndOfChain && difat != kFreeSector && qint64(fatSectors.size()) < fatLimit; ++steps) {
            if (steps > m_sectorCount || !HasSector(difat))
                return false;
            const qint64 at = Offset(difat);
            for (qint64 i = 0; i + 1 < perSector; ++i) {
                const quint32 s = U32(m_d, at + 4 * i);
                if (s != kFreeSector && s != kEndOfChain)
                    fatSectors.push_back(s);
            }
            difat = U32(m_d, at + 4 * (perSector - 1));
        }
        for (const quint32 s : fatSectors) {
            if (qint64(m_fat.size()) > fatLimit)
                break;
            if (!HasSector(s))
                return false;
            for (qint64 i = 0; i < perSector; ++i)
                m_fat.push_back(U32(m_d, Offset(s) + 4 * i));
        }
        const std::optional<QByteArray> dir = Chain(U32(m_d, 0x30), -1);
        if (!dir)
            return false;
        m_dir = *dir;
        if (m_dir.size() < 128)
            return false;
        // The mini stream lives in the root entry's chain.
        const std::optional<QByteArray> miniStream = Chain(U32(m_dir, 0x74), EntrySize(0));
        const std::optional<QByteArray> miniFat = Chain(U32(m_d, 0x3C), -1);
        if (miniStream)
            m_miniStream = *miniStream;
        if (miniFat)
            for (qint64 i = 0; i + 4 <= miniFat->size(); i += 4)
                m_miniFat.push_back(U32(*miniFat, i));
        return true;
    }

    qint64 EntryCount() const { return m_dir.size() / 128; }

    QString EntryName(qint64 i) const
    {
        const qint64 at = i * 128;
        const int bytes = qMin<int>(U16(m_dir, at + 0x40), 64);
        QString name;
        for (int k = 0; k + 1 < bytes; k += 2) {
            const QChar c(U16(m_dir, at + k));
            if (c.isNull())
                break;
            name += c;
        }
        return name;
    }

    bool IsStream(qint64 i) const { return m_dir[i * 128 + 0x42] == 2; }

    // The stream of entry `i`; nothing when its chain cannot be followed.
    std::optional<QByteArray> Stream(qint64 i) const
    {
        const qint64 size = EntrySize(i);
        const quint32 start = U32(m_dir, i * 128 + 0x74);
        if (size < qint64(m_miniCutoff))
            return MiniChain(start, size);
        return Chain(start, size);
    }

private:
    qint64 EntrySize(qint64 i) const
    {
        // Version 3 files keep only the low 32 bits.
        const qint64 size =
            m_sector == 512 ? qint64(U32(m_dir, i * 128 + 0x78))
                            : qint64(U32(m_dir, i * 128 + 0x78)) | qint64(U32(m_dir, i * 128 + 0x7C)) << 32;
        return size < 0 ? qint64(m_d.size()) + 1 : size;
    }

    bool HasSector(quint32 s) const { return Offset(s) + m_sector <= m_d.size(); }
    qint64 Offset(quint32 s) const { return (qint64(s) + 1) * m_sector; }

    // The sectors of a chain joined; `size` < 0: the whole chain.
    std::optional<QByteArray> Chain(quint32 start, qint64 size) const
    {
        if (size > m_d.size())
            return std::nullopt;
        QByteArray out;
        quint32 s = start;
        for (qint64 steps = 0; s != kEndOfChain && (size < 0 || out.size() < size); ++steps) {
            if (steps > m_sectorCount || s >= m_fat.size() || !HasSector(s))
                return std::nullopt;
            out.append(m_d.constData() + Offset(s), m_sector);
            s = m_fat[s];
        }
        if (size >= 0) {
            if (out.size() < size)
                return std::nullopt;
            out.truncate(size);
        }
        return out;
    }

    std::optional<QByteArray> MiniChain(quint32 start, qint64 size) const
    {
        constexpr qint64 kMini = 64;
        QByteArray out;
        quint32 s = start;
        for (qint64 steps = 0; s != kEndOfChain && out.size() < size; ++steps) {
            if (steps > qint64(m_miniFat.size()) || s >= m_miniFat.size() ||
                (qint64(s) + 1) * kMini > m_miniStream.size())
                return std::nullopt;
            out.append(m_miniStream.constData() + qint64(s) * kMini, kMini);
            s = m_miniFat[s];
        }
        if (out.size() < size)
            return std::nullopt;
        out.truncate(size);
        return out;
    }

    const QByteArray &m_d;
    qint64 m_sector = 512;
    qint64 m_sectorCount = 0;
    quint32 m_miniCutoff = 4096;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFat;
    QByteArray m_dir;
    QByteArray m_miniStream;
};

// Rows × columns over the DIMENSION records of a BIFF stream, plus the
// strings its shared string table claims; -1 when one of those records is
// too short to hold the fields the .xls library reads from it. A record
// running past the stream ends it: the library cannot read it either.
qint64 ClaimedCells(const QByteArray &s)
{
    constexpr quint16 kBof = 0x0809, kDimension = 0x0200, kSharedStrings = 0x00FC;
    constexpr qint64 kSaturated = qint64(1) << 60; // far past any limit, and no overflow
    qint64 total = 0;
    bool onlyBiff5 = true; // every BOF so far says BIFF5/7, whose records are shorter
    for (qint64 at = 0; at + 4 <= s.size();) {
        const quint16 type = U16(s, at);
        const qint64 size = U16(s, at + 2);
        const qint64 body = at + 4;
        if (body + size > s.size())
            break;
        if (type == kBof)
            onlyBiff5 = onlyBiff5 && size >= 2 && U16(s, body) == 0x0500;
        if (type == kDimension) {
            // BIFF8 keeps 32-bit rows, earlier versions 16-bit ones: the
            // larger reading counts.
            if (size < 8 || (size < 12 && !onlyBiff5))
                return -1;
            qint64 cells = qint64(U16(s, body + 2)) * U16(s, body + 6);
            if (size >= 12)
                cells = qMax(cells, qint64(U32(s, body + 4)) * U16(s, body + 10));
            total = qMin(total + cells, kSaturated);
        } else if (type == kSharedStrings) {
            // Total and unique counts; the library sizes its table by one.
            if (size < 8)
                return -1;
            total = qMin(total + qMax(U32(s, body), U32(s, body + 4)), kSaturated);
        }
        at = body + size;
    }
    return total;
}

} // namespace

qint64 XlsClaimedCells(const QByteArray &data)
{
    TCompoundFile file(data);
    if (!file.Open())
        return -1;
    bool found = false;
    qint64 total = 0;
    for (qint64 i = 0; i < file.EntryCount(); ++i) {
        const QString name = file.EntryName(i);
        if (!file.IsStream(i) || (name.compare(QLatin1String("Workbook"), Qt::CaseInsensitive) != 0 &&
                                  name.compare(QLatin1String("Book"), Qt::CaseInsensitive) != 0))
            continue;
        const std::optional<QByteArray> stream = file.Stream(i);
        if (!stream)
            return -1;
        const qint64 cells = ClaimedCells(*stream);
        if (cells < 0)
            return -1;
        found = true;
        total = qMin(total + cells, qint64(1) << 60);
    }
    return found ? total : -1;
}
