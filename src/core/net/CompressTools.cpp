/*
 * Packs and unpacks whole byte arrays as zlib streams, with a limit on how far a stream may
 * expand. Compress does its work in one deflate call on a buffer sized beforehand, while
 * Decompress grows its output step by step because the final size is not known. Both release the
 * zlib state before raising an error from the stream.
 */
#include "core/net/CompressTools.h"

#include "core/net/NetError.h"

#include <zlib.h>

#include <algorithm>

namespace
{
QString zlibText(const z_stream &z, int code)
{
    const char *m = z.msg ? z.msg : zError(code);
    return QStringLiteral("解压数据失败: %1").arg(QString::fromLatin1(m ? m : "zlib error"));
}
} // namespace

QByteArray TCompressTools::Compress(const QByteArray &source)
{
    // zlib counts input in a 32-bit uInt, so the size is checked before the casts below could cut
    // it short.
    if (quint64(source.size()) > 0x7FFFFFFFu)
        throw ERemoteError(QStringLiteral("压缩数据失败: 数据太大"));
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw ERemoteError(QStringLiteral("压缩数据失败"));
    QByteArray out;
    // deflateBound gives the worst-case output size for these settings, which is what lets a
    // single call with Z_FINISH reach Z_STREAM_END.
    out.resize(qsizetype(deflateBound(&z, uLong(source.size()))));
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(source.constData()));
    z.avail_in = uInt(source.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = deflate(&z, Z_FINISH);
    const qsizetype produced = qsizetype(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END)
        throw ERemoteError(QStringLiteral("压缩数据失败"));
    out.truncate(produced);
    return out;
}

QByteArray TCompressTools::Decompress(const QByteArray &source, qsizetype maxSize)
{
    if (quint64(source.size()) > 0x7FFFFFFFu)
        throw ERemoteError(QStringLiteral("解压数据失败: 数据太大"));
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw ERemoteError(QStringLiteral("解压数据失败"));
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(source.constData()));
    z.avail_in = uInt(source.size());
    QByteArray out;
    constexpr qsizetype chunk = 64 * 1024;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        const qsizetype had = out.size();
        // At the cap a one-byte probe tells a stream that only has its
        // trailer left from one that would grow further.
        const qsizetype room = had < maxSize ? std::min(chunk, maxSize - had) : 1;
        // With maxSize 100000 the rooms are 65536, then 34464, then 1 byte at a time; a byte
        // landing in that probe pushes the size past the cap and raises.
        out.resize(had + room);
        z.next_out = reinterpret_cast<Bytef *>(out.data() + had);
        z.avail_out = uInt(room);
        rc = inflate(&z, Z_NO_FLUSH);
        // Cuts the unused room off again, so the size at the top of the next turn is the number of
        // bytes really produced.
        out.resize(had + room - qsizetype(z.avail_out));
        if (out.size() > maxSize) {
            inflateEnd(&z);
            throw ERemoteError(QStringLiteral("解压后的数据超过上限[%1]字节").arg(maxSize));
        }
        if (rc == Z_STREAM_END)
            break;
        // Z_BUF_ERROR means that no progress was possible, not that the data is bad. Empty input
        // ends up here with all its room left, and the check below reports it as incomplete.
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            const QString text = zlibText(z, rc);
            inflateEnd(&z);
            throw ERemoteError(text);
        }
        // All input taken and room left over, yet no end: the stream is cut off.
        if (z.avail_in == 0 && z.avail_out != 0) {
            inflateEnd(&z);
            throw ERemoteError(QStringLiteral("解压数据失败: 压缩数据不完整"));
        }
    }
    inflateEnd(&z);
    return out;
}
