#pragma once
#include <QByteArray>
#include <QString>

#include <cstdint>

// The frame of the remote data server protocol, both directions:
//   2 bytes  magic 3609, little-endian (19 0E)
//   4 bytes  byte sum of the payload, little-endian, wrapping at 32 bits
//   4 bytes  payload length, big-endian, at most MaxPayload
//   N bytes  payload (a zlib stream)
namespace RemoteFrame
{
constexpr quint16 Magic = 3609;
constexpr qsizetype HeaderSize = 10;
constexpr quint32 MaxPayload = 0x1400000;

QString BadHeaderText();   // bad magic: the connection is closed
QString BadDataText();     // length out of range: the connection is closed
QString BadChecksumText(); // the connection stays open
QString TooLargeText();    // refused before anything is sent
} // namespace RemoteFrame

// Reads frames from bytes as they arrive, in pieces of any size, apart from
// any socket. A bad magic or length leaves the parser broken (the stream has
// lost its place and the connection must be closed); a bad checksum drops
// that frame only, and parsing goes on with the next.
class TFrameParser
{
public:
    enum class Status {
        NeedMore,    // no whole frame buffered yet
        Frame,       // one payload taken out
        BadMagic,    // broken from now on
        BadLength,   // broken from now on
        BadChecksum, // frame dropped
    };

    void Feed(const char *data, qsizetype size);
    void Feed(const QByteArray &bytes) { Feed(bytes.constData(), bytes.size()); }

    // Takes the next frame out of the buffered bytes. Errors are reported as
    // soon as the bytes that show them have arrived.
    Status Next(QByteArray &payload);

    bool Broken() const { return m_broken != Status::NeedMore; }
    qsizetype Buffered() const { return m_buf.size() - m_pos; }
    void Reset();

    // The user's text for an error status; empty for NeedMore and Frame.
    static QString ErrorText(Status status);

private:
    QByteArray m_buf;
    qsizetype m_pos = 0;
    Status m_broken = Status::NeedMore;
};
