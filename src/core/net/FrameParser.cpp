/*
 * Cuts frames out of a byte stream that arrives in arbitrary pieces, and holds the user texts for
 * frame errors. Feed appends to m_buf, Next reads from m_pos onwards and moves it past each frame
 * it finishes, and the consumed front is dropped later. A bad magic or length is remembered in
 * m_broken, after which Feed ignores input and Next repeats the error until Reset.
 */
#include "core/net/FrameParser.h"

#include "core/net/CustomCoder.h"

namespace RemoteFrame
{
QString BadHeaderText()
{
    return QStringLiteral("错误的包头数据,断开与服务器的连接");
}
QString BadDataText()
{
    return QStringLiteral("错误的数据,断开与服务器的连接");
}
QString BadChecksumText()
{
    return QStringLiteral("错误的数据包，校验失败!");
}
QString TooLargeText()
{
    return QStringLiteral("数据包太大,请在业务层分拆发送,最大数据包[%1]!").arg(MaxPayload);
}
} // namespace RemoteFrame

namespace
{
quint32 readLE32(const uchar *p)
{
    // Each byte is widened to quint32 before its shift; as a promoted int, a top byte of 80 or
    // more would run into the sign bit.
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}
quint32 readBE32(const uchar *p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}
} // namespace

void TFrameParser::Feed(const char *data, qsizetype size)
{
    if (Broken() || size <= 0)
        return;
    // Drop what was consumed before the buffer grows again.
    if (m_pos > 0 && m_pos >= m_buf.size() / 2) {
        // Waiting until at least half the buffer is consumed means a removal moves no more bytes
        // than it frees, so many small frames do not each cause a move.
        m_buf.remove(0, m_pos);
        m_pos = 0;
    }
    m_buf.append(data, size);
}

TFrameParser::Status TFrameParser::Next(QByteArray &payload)
{
    if (Broken())
        return m_broken;
    const qsizetype avail = m_buf.size() - m_pos;
    const auto *p = reinterpret_cast<const uchar *>(m_buf.constData() + m_pos);
    if (avail >= 2 && (quint16(p[0]) | quint16(p[1]) << 8) != RemoteFrame::Magic)
        return m_broken = Status::BadMagic;
    if (avail < RemoteFrame::HeaderSize)
        return Status::NeedMore;
    const quint32 sum = readLE32(p + 2);
    const quint32 length = readBE32(p + 6);
    if (length > RemoteFrame::MaxPayload)
        return m_broken = Status::BadLength;
    // m_pos has not moved yet, so the next call reads the same header again once more bytes are
    // in.
    if (avail - RemoteFrame::HeaderSize < qsizetype(length))
        return Status::NeedMore;
    const char *body = m_buf.constData() + m_pos + RemoteFrame::HeaderSize;
    // Moved before the checksum is compared, so that a frame with a bad sum is skipped and the
    // next call starts at the following header.
    m_pos += RemoteFrame::HeaderSize + length;
    if (TCustomCoder::ByteSum(body, length) != sum)
        return Status::BadChecksum;
    // A deep copy is needed: body points into m_buf, which may be cleared just below.
    payload = QByteArray(body, length);
    if (m_pos == m_buf.size()) {
        m_buf.clear();
        m_pos = 0;
    }
    return Status::Frame;
}

void TFrameParser::Reset()
{
    m_buf.clear();
    m_pos = 0;
    m_broken = Status::NeedMore;
}

QString TFrameParser::ErrorText(Status status)
{
    switch (status) {
    case Status::BadMagic:
        return RemoteFrame::BadHeaderText();
    case Status::BadLength:
        return RemoteFrame::BadDataText();
    case Status::BadChecksum:
        return RemoteFrame::BadChecksumText();
    case Status::NeedMore:
    case Status::Frame:
        break;
    }
    return QString();
}
