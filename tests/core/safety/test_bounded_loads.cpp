// Counts in a saved table image are checked against the bytes that remain
// before anything is sized by them.
#include "core/data/DatabaseError.h"
#include "core/data/QMemTable.h"

#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

namespace
{
QByteArray image(const QByteArray &payload)
{
    QByteArray head("QMTB");
    char buf[4];
    qToLittleEndian<quint16>(1, buf);
    head.append(buf, 2);
    qToLittleEndian<quint32>(quint32(payload.size()), buf);
    head.append(buf, 4);
    qToLittleEndian<quint32>(
        quint32(crc32(0, reinterpret_cast<const Bytef *>(payload.constData()), uInt(payload.size()))), buf);
    head.append(buf, 4);
    return head + payload;
}
QByteArray u32(quint32 v)
{
    char buf[4];
    qToLittleEndian(v, buf);
    return QByteArray(buf, 4);
}
} // namespace

TEST(BoundedLoads, CountsBeyondTheBytesLeftAreRefusedAtOnce)
{
    struct Case {
        const char *name;
        QByteArray payload;
    };
    const Case cases[] = {
        // The 22-byte image that asked for gigabytes: no fields, 2^31 rows.
        {"rows without fields", u32(0) + u32(0x7fffffff)},
        {"one row without fields", u32(0) + u32(1)},
        {"more fields than bytes", u32(0x00ffffff) + QByteArray(8, '\0')},
        {"more rows than values", u32(1) + u32(1) + "a" + QByteArray(1, 7) + QByteArray(4 + 1 + 4, '\0') +
                                      u32(0) + u32(0) + u32(0) + u32(0x10000000)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TQMemTable t;
        EXPECT_THROW(t.LoadFromBytes(image(c.payload)), EDatabaseError);
        EXPECT_FALSE(t.Active());
    }
    // An empty table still loads.
    TQMemTable t;
    EXPECT_NO_THROW(t.LoadFromBytes(image(u32(0) + u32(0))));
}
