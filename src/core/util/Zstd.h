#pragma once
// zstd frames over Qt streams: report templates, uploaded documents and the
// template database are kept as one zstd frame each.
#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <cstdint>
#include <stdexcept>
#include <vector>

struct ZSTD_CCtx_s;
struct ZSTD_DCtx_s;

// Every failure of this unit derives from EZSTDError, so a caller that only
// wants "did it work" catches one type.
class EZSTDError : public std::runtime_error
{
public:
    explicit EZSTDError(const QString &message);
    QString Message() const { return QString::fromUtf8(what()); }
};

// A zstd call reported an error; Code is its raw return value.
class EZSTDException : public EZSTDError
{
public:
    EZSTDException(const QString &message, size_t code);
    size_t Code;
};

// zstd could not get memory, or a frame asks for a window above the limit.
class EZSTDOutOfMemory : public EZSTDError
{
public:
    EZSTDOutOfMemory(const QString &message, size_t code);
    size_t Code;
};

// Operating-system style error: 87 invalid parameter, 88 wrong direction.
class EZSTDOSError : public EZSTDError
{
public:
    explicit EZSTDOSError(int errorCode);
    int ErrorCode;
};

// The source or destination stream failed (short read, refused write).
class EZSTDStreamError : public EZSTDError
{
public:
    using EZSTDError::EZSTDError;
};

// Numeric options at 0 mean zstd's own default.
struct TZSTDCompressOptions {
    int CompressionLevel = 3;
    int WindowLog = 0;
    int HashLog = 0;
    int ChainLog = 0;
    int SearchLog = 0;
    int MinMatch = 0;
    int TargetLength = 0;
    int Strategy = 0;
    bool EnableLongDistanceMatching = false;
    int LdmHashLog = 0;
    int LdmMinMatch = 0;
    int LdmBucketSizeLog = 0;
    int LdmHashRateLog = 0;
    bool ContentSizeFlag = false;
    bool ChecksumFlag = false;
    bool DictIDFlag = true;
    int Workers = 0;
    int JobSize = 0;
    int OverlapLog = 0;
};

struct TZSTDDecompressOptions {
    int MaxWindowLog = 0; // 0: zstd's default limit
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// Write-only: bytes written are compressed into the destination (not owned).
// The frame is completed by close() or by destruction; close() reports a
// failure of that last step, the destructor cannot and swallows it.
class TZSTDCompressStream : public QIODevice
{
public:
    TZSTDCompressStream(QIODevice *destination, const TZSTDCompressOptions &options);
    ~TZSTDCompressStream() override;

    bool isSequential() const override { return true; }
    void close() override;
    bool seek(qint64 pos) override;

    qint64 Write(const char *data, qint64 count);
    qint64 Read(char *data, qint64 count);          // always EZSTDOSError 88
    qint64 Seek(qint64 offset, TSeekOrigin origin); // always EZSTDOSError 88

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    void Finish();
    void WriteOut(size_t length);

    QIODevice *FDest;
    TZSTDCompressOptions FOptions;
    std::vector<char> FOutBuffer;
    ZSTD_CCtx_s *FContext = nullptr;
};

// Read-only: reading gives the decompressed bytes of the source (not owned).
class TZSTDDecompressStream : public QIODevice
{
public:
    TZSTDDecompressStream(QIODevice *source, const TZSTDDecompressOptions &options = {});
    ~TZSTDDecompressStream() override;

    bool isSequential() const override { return true; }
    bool seek(qint64 pos) override; // absolute seeks: EZSTDOSError 88

    qint64 Read(char *data, qint64 count);
    qint64 Write(const char *data, qint64 count); // always EZSTDOSError 88
    // Only forward and relative to the current position; answers the new position.
    qint64 Seek(qint64 offset, TSeekOrigin origin);
    qint64 Position() const { return FPosition; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;
    qint64 skipData(qint64 maxSize) override;

private:
    void Init();

    QIODevice *FSource;
    int FMaxWindowLog;
    qint64 FPosition = 0;
    std::vector<char> FInBuffer;
    size_t FInFilled = 0, FInPos = 0;
    std::vector<char> FOutBuffer;
    size_t FOutFilled = 0, FOutPos = 0;
    ZSTD_DCtx_s *FContext = nullptr;
    std::vector<char> FSkipBuffer;
    bool FSourceDry = false;
    bool FInFrame = false; // zstd has taken part of a frame and waits for the rest
};

// Compresses from the source's current position to its end as one frame.
// Options are validated first (EZSTDOSError 87, nothing written).
void ZSTDCompressStream(QIODevice *source, QIODevice *destination, int level, int workers = 0);
// As above with a full options record (not validated); count 0 reads to the
// end of the source, a positive count exactly that many bytes.
void ZSTDCompressWithOptions(QIODevice *source, QIODevice *destination, const TZSTDCompressOptions &options,
                             qint64 count = 0);
// count 0: until the compressed data ends; positive: exactly that many bytes.
void ZSTDDecompressStream(QIODevice *source, QIODevice *destination,
                          const TZSTDDecompressOptions &options = {}, qint64 count = 0);
// True when the stream holds at least 4 bytes starting 28 B5 2F FD; a stream
// of 4 bytes or more is left at position 0, a shorter one is not touched.
bool IsZSTDFrame(QIODevice *stream);
// Decompresses only framed data; other data answers False and writes nothing.
bool ZSTDDecompressIfFramed(QIODevice *source, QIODevice *destination, qint64 count = 0);

// Byte-array forms of the routines above.
QByteArray ZSTDCompressBytes(const QByteArray &data, int level);
bool IsZSTDFrame(const QByteArray &data);
// Framed data is unpacked into out (True); anything else leaves out empty (False).
bool ZSTDDecompressIfFramed(const QByteArray &data, QByteArray &out);
