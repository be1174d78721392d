#pragma once
#include <QByteArray>

#include <functional>

class TIdTCPClientCoder;

// Turns a payload into a frame on the wire and back (see FrameParser.h for
// the layout). Errors are raised as ERemoteError with the user's texts.
class TCustomCoder
{
public:
    static constexpr qsizetype PieceSize = 0x2000; // frames go out in 8 KB pieces

    // The sum of the bytes, each unsigned, wrapping at 32 bits.
    static quint32 ByteSum(const char *data, qsizetype size);

    // The whole frame of a payload; a payload above the maximum is refused.
    static QByteArray EncodeFrame(const QByteArray &payload);

    // Sends the frame of the payload through write() in pieces of at most
    // PieceSize bytes and answers the bytes sent. An oversized payload is
    // refused before the first piece.
    static qint64 WritePacket(const std::function<void(const char *, qsizetype)> &write,
                              const QByteArray &payload);
    static qint64 WritePacket(TIdTCPClientCoder &coder, const QByteArray &payload);

    // Reads one frame from the connection and appends its payload. A bad
    // magic or length closes the connection before raising; a bad checksum
    // leaves it open (the frame was read whole).
    static void ReadPacket(TIdTCPClientCoder &coder, QByteArray &dest);
};
