#pragma once
#include <QByteArray>

// The zlib streams that carry the documents of the remote protocol: RFC 1950
// framing, default level, 32 KB window, memory level 8. Failures are raised
// as ERemoteError.
class TCompressTools
{
public:
    // A reply may expand to at most this many bytes; a larger one is refused
    // instead of filling the memory.
    static constexpr qsizetype MaxInflated = qsizetype(256) * 1024 * 1024;

    static QByteArray Compress(const QByteArray &source);
    // Stops at the end of the zlib stream; bytes after it are ignored.
    static QByteArray Decompress(const QByteArray &source, qsizetype maxSize = MaxInflated);
};
