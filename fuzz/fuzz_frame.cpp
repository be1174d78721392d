// libs: core
// The remote protocol's reader: the input is split into chunks of varying
// size (the first byte seeds the split), fed to the frame parser, and every
// frame found is inflated and loaded as a document, as the client does.
#include "core/api/QMsgPack.h"
#include "core/net/CompressTools.h"
#include "core/net/FrameParser.h"
#include "core/net/NetError.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    unsigned seed = data[0];
    const char *p = reinterpret_cast<const char *>(data + 1);
    size_t left = size - 1;
    TFrameParser parser;
    while (left > 0 && !parser.Broken()) {
        seed = seed * 1103515245u + 12345u;
        const size_t n = std::min<size_t>(left, 1 + (seed >> 16) % 64);
        parser.Feed(p, qsizetype(n));
        p += n;
        left -= n;
        QByteArray payload;
        for (;;) {
            const TFrameParser::Status s = parser.Next(payload);
            if (s == TFrameParser::Status::NeedMore || parser.Broken())
                break;
            if (s != TFrameParser::Status::Frame)
                continue;
            try {
                // A small cap keeps zlib bombs from turning into slow runs.
                const QByteArray doc = TCompressTools::Decompress(payload, 16 * 1024 * 1024);
                TQMsgPack pack;
                pack.TryLoadFromMsgPack(doc);
            } catch (const ERemoteError &) {
            }
        }
    }
    return 0;
}
