/*
 * Compresses and decompresses zstd data between Qt devices, with byte-array forms that wrap the
 * same routines in QBuffer. The routines at the end drive CopyLoop, which moves pieces of at most
 * 64 KB through a TZSTDCompressStream or a TZSTDDecompressStream. Both streams create their zstd
 * context at the first real Write or Read and keep what is left between calls in their own
 * buffers. A compressed frame is complete only after Finish, which close() and the destructor
 * call. Failures travel as exceptions derived from EZSTDError, with Check turning zstd's return
 * codes into them.
 */
#include "core/util/Zstd.h"

#include <QBuffer>
#include <QtEndian>

#include <algorithm>
#include <zstd.h>
#include <zstd_errors.h>

namespace
{

constexpr qint64 CopyBufferSize = 65536;
constexpr size_t SkipBufferSize = 65536;

// zstd returns an error as a negated number in a size_t, so the cast shows its low 32 bits: error
// 64 appears as 4294967232. The exception's Code keeps the full value.
[[noreturn]] void RaiseZstd(const char *function, size_t code)
{
    const QString msg = QStringLiteral("%1 failed with error %2: %3")
                            .arg(QLatin1String(function))
                            .arg(static_cast<quint32>(code))
                            .arg(QString::fromUtf8(ZSTD_getErrorName(code)));
    const ZSTD_ErrorCode err = ZSTD_getErrorCode(code);
    if (err == ZSTD_error_frameParameter_windowTooLarge || err == ZSTD_error_memory_allocation)
        throw EZSTDOutOfMemory(msg, code);
    throw EZSTDException(msg, code);
}

// Passes a good result through, because callers need it: the bytes left to flush in Finish, the
// hint in Read.
size_t Check(const char *function, size_t code)
{
    if (ZSTD_isError(code))
        RaiseZstd(function, code);
    return code;
}

// A short write is an error and is not continued. An empty length returns before dest is looked
// at, so a call with no output succeeds even on a null destination.
void WriteAll(QIODevice *dest, const char *data, qint64 length)
{
    if (length <= 0)
        return;
    if (!dest || dest->write(data, length) != length)
        throw EZSTDStreamError(QStringLiteral("Stream write error"));
}

// Moves bytes through one 64 KB buffer: to the end of the reader (count 0)
// or exactly count bytes.
template <typename ReadFn, typename WriteFn> void CopyLoop(ReadFn read, WriteFn write, qint64 count)
{
    std::vector<char> buffer(CopyBufferSize);
    if (count == 0) {
        for (;;) {
            const qint64 n = read(buffer.data(), CopyBufferSize);
            if (n < 0)
                throw EZSTDStreamError(QStringLiteral("Stream read error"));
            if (n == 0)
                break;
            write(buffer.data(), n);
        }
        return;
    }
    qint64 remaining = count;
    // With count 150000 the pieces are 65536, 65536 and 18928 bytes. The inner loop fills each
    // piece from as many short reads as it takes; here the end of the reader is an error, while
    // with count 0 it is the normal way out.
    while (remaining > 0) {
        const qint64 piece = std::min(CopyBufferSize, remaining);
        qint64 done = 0;
        while (done < piece) {
            const qint64 n = read(buffer.data() + done, piece - done);
            if (n <= 0)
                throw EZSTDStreamError(QStringLiteral("Stream read error"));
            done += n;
        }
        write(buffer.data(), piece);
        remaining -= piece;
    }
}

void CheckBounds(ZSTD_cParameter param, int value)
{
    // 0 stands for zstd's default and passes unasked, since it can lie outside a parameter's
    // range: the window log, for one, starts above it.
    if (value == 0)
        return;
    const ZSTD_bounds b = ZSTD_cParam_getBounds(param);
    Check("ZSTD_cParam_getBounds", b.error);
    if (value < b.lowerBound || value > b.upperBound)
        throw EZSTDOSError(87);
}

// Covers the numeric options only; the flags need no check, as Write hands them on as 0 or 1.
void ValidateOptions(const TZSTDCompressOptions &o)
{
    CheckBounds(ZSTD_c_compressionLevel, o.CompressionLevel);
    CheckBounds(ZSTD_c_windowLog, o.WindowLog);
    CheckBounds(ZSTD_c_hashLog, o.HashLog);
    CheckBounds(ZSTD_c_chainLog, o.ChainLog);
    CheckBounds(ZSTD_c_searchLog, o.SearchLog);
    CheckBounds(ZSTD_c_minMatch, o.MinMatch);
    CheckBounds(ZSTD_c_targetLength, o.TargetLength);
    CheckBounds(ZSTD_c_strategy, o.Strategy);
    CheckBounds(ZSTD_c_ldmHashLog, o.LdmHashLog);
    CheckBounds(ZSTD_c_ldmMinMatch, o.LdmMinMatch);
    CheckBounds(ZSTD_c_ldmBucketSizeLog, o.LdmBucketSizeLog);
    CheckBounds(ZSTD_c_ldmHashRateLog, o.LdmHashRateLog);
    CheckBounds(ZSTD_c_nbWorkers, o.Workers);
    CheckBounds(ZSTD_c_jobSize, o.JobSize);
    CheckBounds(ZSTD_c_overlapLog, o.OverlapLog);
}

QString OSErrorText(int code)
{
    const char *text =
        code == 87 ? "The parameter is incorrect" : "The stream does not support this operation";
    return QStringLiteral("System Error. Code: %1. %2").arg(code).arg(QLatin1String(text));
}

} // namespace

// The text is stored as UTF-8, which Message() turns back into a QString.
EZSTDError::EZSTDError(const QString &message) : std::runtime_error(message.toStdString()) {}

EZSTDException::EZSTDException(const QString &message, size_t code) : EZSTDError(message), Code(code) {}

EZSTDOutOfMemory::EZSTDOutOfMemory(const QString &message, size_t code) : EZSTDError(message), Code(code) {}

EZSTDOSError::EZSTDOSError(int errorCode) : EZSTDError(OSErrorText(errorCode)), ErrorCode(errorCode) {}

// ---------------------------------------------------------------- compress

TZSTDCompressStream::TZSTDCompressStream(QIODevice *destination, const TZSTDCompressOptions &options)
    : FDest(destination), FOptions(options)
{
    // Open both ways so that a wrong-direction call reaches us and gets its error.
    QIODevice::open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

// Finish may still write to the destination, so the destination must outlive this stream unless
// close() was called before.
TZSTDCompressStream::~TZSTDCompressStream()
{
    try {
        Finish();
    } catch (const EZSTDError &) {
        // A destructor must not throw; close() is where callers see this.
    }
    if (FContext)
        ZSTD_freeCCtx(FContext);
}

// Finish comes first so that its failure reaches the caller. A second close() finds no context and
// adds nothing to the destination.
void TZSTDCompressStream::close()
{
    Finish();
    QIODevice::close();
}

bool TZSTDCompressStream::seek(qint64)
{
    throw EZSTDOSError(88);
}

qint64 TZSTDCompressStream::Read(char *, qint64)
{
    throw EZSTDOSError(88);
}

qint64 TZSTDCompressStream::Seek(qint64, TSeekOrigin)
{
    throw EZSTDOSError(88);
}

// QIODevice::read() ends up here, so the wrong direction throws for callers that use the plain Qt
// interface too.
qint64 TZSTDCompressStream::readData(char *data, qint64 maxSize)
{
    return Read(data, maxSize);
}

qint64 TZSTDCompressStream::writeData(const char *data, qint64 maxSize)
{
    return Write(data, maxSize);
}

void TZSTDCompressStream::WriteOut(size_t length)
{
    WriteAll(FDest, FOutBuffer.data(), static_cast<qint64>(length));
}

qint64 TZSTDCompressStream::Write(const char *data, qint64 count)
{
    if (count <= 0)
        return 0;
    // The context is made at the first byte, so a stream that is never given one writes nothing at
    // all, not even an empty frame. The parameters are set here because they have to be in place
    // before compression of the frame starts.
    if (!FContext) {
        FOutBuffer.resize(ZSTD_CStreamOutSize());
        FContext = ZSTD_createCCtx();
        if (!FContext)
            throw EZSTDOutOfMemory(QStringLiteral("Out of memory"), 0);
        Check("ZSTD_CCtx_reset", ZSTD_CCtx_reset(FContext, ZSTD_reset_session_and_parameters));
        const auto set = [this](ZSTD_cParameter p, int v) {
            Check("ZSTD_CCtx_setParameter", ZSTD_CCtx_setParameter(FContext, p, v));
        };
        const TZSTDCompressOptions &o = FOptions;
        set(ZSTD_c_compressionLevel, o.CompressionLevel);
        set(ZSTD_c_enableLongDistanceMatching, o.EnableLongDistanceMatching ? 1 : 0);
        set(ZSTD_c_windowLog, o.WindowLog);
        set(ZSTD_c_hashLog, o.HashLog);
        set(ZSTD_c_chainLog, o.ChainLog);
        set(ZSTD_c_searchLog, o.SearchLog);
        set(ZSTD_c_minMatch, o.MinMatch);
        set(ZSTD_c_targetLength, o.TargetLength);
        set(ZSTD_c_strategy, o.Strategy);
        set(ZSTD_c_ldmHashLog, o.LdmHashLog);
        set(ZSTD_c_ldmMinMatch, o.LdmMinMatch);
        set(ZSTD_c_ldmBucketSizeLog, o.LdmBucketSizeLog);
        set(ZSTD_c_ldmHashRateLog, o.LdmHashRateLog);
        set(ZSTD_c_contentSizeFlag, o.ContentSizeFlag ? 1 : 0);
        set(ZSTD_c_checksumFlag, o.ChecksumFlag ? 1 : 0);
        set(ZSTD_c_dictIDFlag, o.DictIDFlag ? 1 : 0);
        set(ZSTD_c_nbWorkers, o.Workers);
        set(ZSTD_c_jobSize, o.JobSize);
        set(ZSTD_c_overlapLog, o.OverlapLog);
    }
    ZSTD_inBuffer in{data, static_cast<size_t>(count), 0};
    // zstd may take input and hold it back, leaving out.pos at 0, so the destination can lag
    // behind what was written until Finish. The loop runs until the input is used up, emptying the
    // output buffer each round.
    while (in.pos < in.size) {
        ZSTD_outBuffer out{FOutBuffer.data(), FOutBuffer.size(), 0};
        Check("ZSTD_compressStream2", ZSTD_compressStream2(FContext, &out, &in, ZSTD_e_continue));
        WriteOut(out.pos);
    }
    return count;
}

void TZSTDCompressStream::Finish()
{
    if (!FContext)
        return;
    ZSTD_CCtx *ctx = FContext;
    FContext = nullptr; // a failed end is not retried by the destructor
    try {
        // ZSTD_e_end answers how many bytes it still has to flush. One output buffer may not hold
        // them, so the call is repeated with no new input until it answers 0.
        for (;;) {
            ZSTD_inBuffer in{nullptr, 0, 0};
            ZSTD_outBuffer out{FOutBuffer.data(), FOutBuffer.size(), 0};
            const size_t left =
                Check("ZSTD_compressStream2", ZSTD_compressStream2(ctx, &out, &in, ZSTD_e_end));
            WriteOut(out.pos);
            if (left == 0)
                break;
        }
    } catch (...) {
        // FContext no longer points to the context, so it has to be freed here.
        ZSTD_freeCCtx(ctx);
        FOutBuffer.clear();
        throw;
    }
    ZSTD_freeCCtx(ctx);
    FOutBuffer.clear();
}

// -------------------------------------------------------------- decompress

TZSTDDecompressStream::TZSTDDecompressStream(QIODevice *source, const TZSTDDecompressOptions &options)
    : FSource(source), FMaxWindowLog(options.MaxWindowLog)
{
    // Unbuffered, so that QIODevice does not read ahead: FPosition then counts only bytes a caller
    // has asked for.
    QIODevice::open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

TZSTDDecompressStream::~TZSTDDecompressStream()
{
    if (FContext)
        ZSTD_freeDCtx(FContext);
}

void TZSTDDecompressStream::Init()
{
    FInBuffer.resize(ZSTD_DStreamInSize());
    FOutBuffer.resize(ZSTD_DStreamOutSize());
    FContext = ZSTD_createDCtx();
    if (!FContext)
        throw EZSTDOutOfMemory(QStringLiteral("Out of memory"), 0);
    Check("ZSTD_initDStream", ZSTD_initDStream(FContext));
    // Passing 0 keeps zstd's own limit. A frame that needs a larger window fails later, in Read,
    // as EZSTDOutOfMemory.
    Check("ZSTD_DCtx_setParameter", ZSTD_DCtx_setParameter(FContext, ZSTD_d_windowLogMax, FMaxWindowLog));
}

// Serves bytes already unpacked first and decodes more only when they run out. With 100 bytes
// unpacked and two requests for 60, the first leaves FOutPos at 60, and the second takes the other
// 40 and decodes on. Fewer than count bytes come back only when the data has ended. Frames that
// follow one another are read as one run of bytes.
qint64 TZSTDDecompressStream::Read(char *data, qint64 count)
{
    if (count <= 0)
        return 0;
    if (!FContext)
        Init();
    qint64 delivered = 0;
    while (delivered < count) {
        if (FOutPos < FOutFilled) {
            const qint64 n = std::min<qint64>(count - delivered, FOutFilled - FOutPos);
            std::copy_n(FOutBuffer.data() + FOutPos, n, data + delivered);
            FOutPos += n;
            delivered += n;
            continue;
        }
        if (FInPos >= FInFilled && !FSourceDry) {
            // An end, a failed read and a null source all set FSourceDry, after which the source
            // is not asked again.
            const qint64 n = FSource ? FSource->read(FInBuffer.data(), FInBuffer.size()) : -1;
            if (n <= 0) {
                FSourceDry = true;
                FInFilled = 0;
            } else {
                FInFilled = static_cast<size_t>(n);
            }
            FInPos = 0;
        }
        ZSTD_inBuffer in{FInBuffer.data(), FInFilled, FInPos};
        ZSTD_outBuffer out{FOutBuffer.data(), FOutBuffer.size(), 0};
        // Called even when no input is left, because zstd may still hold output that did not fit
        // the buffer before.
        const size_t hint = Check("ZSTD_decompressStream", ZSTD_decompressStream(FContext, &out, &in));
        // The hint is 0 when a frame is finished. A call that moved nothing must not change the
        // flag: after a finished frame zstd already asks for the header of a next one, and that
        // nonzero hint would make a proper end look cut short.
        if (in.pos > FInPos || out.pos > 0)
            FInFrame = hint != 0;
        FInPos = in.pos;
        FOutFilled = out.pos;
        FOutPos = 0;
        if (out.pos == 0 && FSourceDry && FInPos >= FInFilled) {
            // The source ended inside a frame: the data is cut short, and
            // handing on a part of it as if it were whole would lose data.
            if (FInFrame)
                throw EZSTDException(
                    QStringLiteral("ZSTD_decompressStream failed: the compressed data ends inside a frame"),
                    hint);
            break;
        }
    }
    // Not reached when decoding throws, so FPosition then leaves out the bytes of the failed call.
    FPosition += delivered;
    return delivered;
}

qint64 TZSTDDecompressStream::Write(const char *, qint64)
{
    throw EZSTDOSError(88);
}

// Skips by decompressing into a scratch buffer and dropping the result, so a long skip costs as
// much decoding as reading it. Data that ends early is no error: from position 100, an offset of
// 50 answers 150, or 120 if only 20 bytes were left. An offset of 0 just tells the position.
qint64 TZSTDDecompressStream::Seek(qint64 offset, TSeekOrigin origin)
{
    if (origin != TSeekOrigin::soCurrent || offset < 0)
        throw EZSTDOSError(88);
    if (FSkipBuffer.empty())
        FSkipBuffer.resize(SkipBufferSize);
    qint64 remaining = offset;
    while (remaining > 0) {
        const qint64 n = Read(FSkipBuffer.data(), std::min<qint64>(remaining, SkipBufferSize));
        if (n <= 0)
            break;
        remaining -= n;
    }
    return FPosition;
}

bool TZSTDDecompressStream::seek(qint64)
{
    throw EZSTDOSError(88);
}

qint64 TZSTDDecompressStream::readData(char *data, qint64 maxSize)
{
    return Read(data, maxSize);
}

qint64 TZSTDDecompressStream::writeData(const char *data, qint64 maxSize)
{
    return Write(data, maxSize);
}

// QIODevice::skip() wants the number of bytes passed, while Seek answers a position, hence the
// difference.
qint64 TZSTDDecompressStream::skipData(qint64 maxSize)
{
    const qint64 before = FPosition;
    return Seek(maxSize, TSeekOrigin::soCurrent) - before;
}

// ---------------------------------------------------------------- routines

void ZSTDCompressStream(QIODevice *source, QIODevice *destination, int level, int workers)
{
    TZSTDCompressOptions options;
    options.CompressionLevel = level;
    options.Workers = workers;
    // Done before any stream exists, so a refused option leaves the destination untouched.
    ValidateOptions(options);
    ZSTDCompressWithOptions(source, destination, options, 0);
}

void ZSTDCompressWithOptions(QIODevice *source, QIODevice *destination, const TZSTDCompressOptions &options,
                             qint64 count)
{
    // If the copy throws, the destructor of z still tries to complete the frame with the bytes
    // taken so far. What the destination holds therefore counts only when this function returns
    // normally.
    TZSTDCompressStream z(destination, options);
    CopyLoop([source](char *d, qint64 n) { return source->read(d, n); },
             [&z](const char *d, qint64 n) { z.Write(d, n); }, count);
    // Called outright because the destructor would swallow a failure in the last step.
    z.close();
}

// Pieces are written as they are decoded, so the destination may already hold some of them when an
// error is thrown.
void ZSTDDecompressStream(QIODevice *source, QIODevice *destination, const TZSTDDecompressOptions &options,
                          qint64 count)
{
    TZSTDDecompressStream z(source, options);
    CopyLoop([&z](char *d, qint64 n) { return z.Read(d, n); },
             [destination](const char *d, qint64 n) { WriteAll(destination, d, n); }, count);
}

bool IsZSTDFrame(QIODevice *stream)
{
    if (!stream || stream->isSequential() || stream->size() < 4)
        return false;
    // Looks at the start of the stream wherever it stood, and rewinds afterwards so that
    // decompression begins at the magic number.
    stream->seek(0);
    const QByteArray head = stream->read(4);
    stream->seek(0);
    return IsZSTDFrame(head);
}

bool ZSTDDecompressIfFramed(QIODevice *source, QIODevice *destination, qint64 count)
{
    if (!IsZSTDFrame(source))
        return false;
    ZSTDDecompressStream(source, destination, TZSTDDecompressOptions{}, count);
    return true;
}

QByteArray ZSTDCompressBytes(const QByteArray &data, int level)
{
    // QBuffer needs an array it could change; this copy shares its bytes with data. Empty data
    // gives an empty result, which IsZSTDFrame does not take for a frame.
    QByteArray in = data;
    QBuffer src(&in);
    src.open(QIODevice::ReadOnly);
    QByteArray out;
    QBuffer dst(&out);
    dst.open(QIODevice::WriteOnly);
    ZSTDCompressStream(&src, &dst, level);
    return out;
}

bool IsZSTDFrame(const QByteArray &data)
{
    // The bytes 28 B5 2F FD read as 0xFD2FB528 in little-endian order on any machine. Only these
    // four are checked, so damage further on shows up as an exception during decompression.
    return data.size() >= 4 && qFromLittleEndian<quint32>(data.constData()) == ZSTD_MAGICNUMBER;
}

bool ZSTDDecompressIfFramed(const QByteArray &data, QByteArray &out)
{
    // Emptied before data is copied, so the two must not be the same array. If decompression
    // throws, out may keep the pieces written until then.
    out.clear();
    QByteArray in = data;
    QBuffer src(&in);
    src.open(QIODevice::ReadOnly);
    QBuffer dst(&out);
    dst.open(QIODevice::WriteOnly);
    return ZSTDDecompressIfFramed(&src, &dst);
}
