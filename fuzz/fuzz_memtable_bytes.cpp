// libs: core
// Saved table images arrive as "__result.data" of every read, also from a
// remote server: any bytes either load or are refused with EDatabaseError,
// and a loaded table saves to bytes that load again.
#include "core/data/DatabaseError.h"
#include "core/data/QMemTable.h"

#include <cstdint>
#include <cstdlib>
#include <zlib.h>

namespace
{
// Mutations rarely keep the checksum right; fixing it lets them reach the
// payload's counts and values instead of stopping at the header.
QByteArray withGoodChecksum(QByteArray b)
{
    constexpr int header = 14;
    if (b.size() < header || !b.startsWith("QMTB"))
        return b;
    const quint32 len = quint32(b.size() - header);
    const quint32 crc =
        quint32(crc32(0L, reinterpret_cast<const Bytef *>(b.constData() + header), uInt(len)));
    for (int i = 0; i < 4; ++i) {
        b[6 + i] = char((len >> (8 * i)) & 0xFF);
        b[10 + i] = char((crc >> (8 * i)) & 0xFF);
    }
    return b;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QByteArray &bytes : {raw, withGoodChecksum(raw)}) {
        TQMemTable t;
        try {
            t.LoadFromBytes(bytes);
        } catch (const EDatabaseError &) {
            continue;
        }
        const QByteArray saved = t.SaveToBytes();
        TQMemTable back;
        try {
            back.LoadFromBytes(saved);
        } catch (const EDatabaseError &) {
            std::abort(); // a table we saved must load
        }
        if (back.RecordCount() != t.RecordCount() || back.FieldCount() != t.FieldCount())
            std::abort();
    }
    return 0;
}
