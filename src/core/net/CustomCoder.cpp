/*
 * Builds frames from payloads and moves them over a connection. Sending encodes the whole frame
 * first and then writes it in pieces; receiving feeds whatever bytes arrive to a TFrameParser
 * until it yields a frame or an error. The parser calls back into ByteSum, so both directions
 * compute the checksum with the same code.
 */
#include "core/net/CustomCoder.h"

#include "core/net/FrameParser.h"
#include "core/net/NetError.h"
#include "core/net/TcpClientCoder.h"

quint32 TCustomCoder::ByteSum(const char *data, qsizetype size)
{
    quint32 sum = 0;
    // Read as uchar so that byte FF adds 255; a signed char would add -1 and change the sum.
    const auto *p = reinterpret_cast<const uchar *>(data);
    for (qsizetype i = 0; i < size; ++i)
        sum += p[i];
    return sum;
}

QByteArray TCustomCoder::EncodeFrame(const QByteArray &payload)
{
    if (quint64(payload.size()) > RemoteFrame::MaxPayload)
        throw ERemoteError(RemoteFrame::TooLargeText());
    const quint32 sum = ByteSum(payload.constData(), payload.size());
    const quint32 length = quint32(payload.size());
    QByteArray frame;
    frame.reserve(RemoteFrame::HeaderSize + payload.size());
    // The sum goes out low byte first and the length high byte first. Payload 01 02 03 gives 19
    // 0E, 06 00 00 00, 00 00 00 03 and then the three bytes.
    const char header[RemoteFrame::HeaderSize] = {
        char(RemoteFrame::Magic & 0xFF),
        char(RemoteFrame::Magic >> 8),
        char(sum & 0xFF),
        char(sum >> 8 & 0xFF),
        char(sum >> 16 & 0xFF),
        char(sum >> 24 & 0xFF),
        char(length >> 24 & 0xFF),
        char(length >> 16 & 0xFF),
        char(length >> 8 & 0xFF),
        char(length & 0xFF),
    };
    frame.append(header, sizeof header);
    frame.append(payload);
    return frame;
}

qint64 TCustomCoder::WritePacket(const std::function<void(const char *, qsizetype)> &write,
                                 const QByteArray &payload)
{
    const QByteArray frame = EncodeFrame(payload);
    qint64 sent = 0;
    while (sent < frame.size()) {
        // A payload of 10000 bytes makes a frame of 10010, sent as 8192 and 1818.
        const qsizetype n = std::min<qsizetype>(PieceSize, frame.size() - sent);
        write(frame.constData() + sent, n);
        sent += n;
    }
    return sent;
}

qint64 TCustomCoder::WritePacket(TIdTCPClientCoder &coder, const QByteArray &payload)
{
    return WritePacket([&coder](const char *d, qsizetype n) { coder.WriteBytes(d, n); }, payload);
}

void TCustomCoder::ReadPacket(TIdTCPClientCoder &coder, QByteArray &dest)
{
    // The parser lives for one call, so bytes it has buffered beyond the first frame go with it.
    // This fits an exchange in which the peer sends one frame and then waits.
    TFrameParser parser;
    QByteArray payload;
    for (;;) {
        const TFrameParser::Status s = parser.Next(payload);
        switch (s) {
        case TFrameParser::Status::Frame:
            dest.append(payload);
            return;
        case TFrameParser::Status::NeedMore:
            parser.Feed(coder.ReadSome());
            break;
        case TFrameParser::Status::BadMagic:
        case TFrameParser::Status::BadLength:
            coder.Disconnect();
            throw ERemoteError(TFrameParser::ErrorText(s));
        case TFrameParser::Status::BadChecksum:
            throw ERemoteError(TFrameParser::ErrorText(s));
        }
    }
}
