// libs: core
// zstd data from project files and report templates: any bytes either unpack
// or are refused with an exception, never crash. Output beyond a cap is
// counted and dropped, so a small frame declaring gigabytes costs no memory.
#include "core/util/Zstd.h"

#include <QBuffer>
#include <QIODevice>

#include <cstdint>
#include <exception>

namespace
{
class CappedSink : public QIODevice
{
public:
    CappedSink() { open(QIODevice::WriteOnly); }
    qint64 total = 0;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 n) override
    {
        total += n;
        return n;
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer source(&bytes);
    source.open(QIODevice::ReadOnly);
    CappedSink sink;
    try {
        ZSTDDecompressIfFramed(&source, &sink);
    } catch (const std::exception &) {
    }
    // The byte-array form on small inputs only: its output is held in memory.
    if (size < 256) {
        QByteArray out;
        try {
            ZSTDDecompressIfFramed(bytes, out);
        } catch (const std::exception &) {
        }
    }
    return 0;
}
