// The frame of the remote protocol: layout, limits, the incremental reader
// and the zlib payloads.
#include "core/api/QMsgPack.h"
#include "core/net/CompressTools.h"
#include "core/net/CustomCoder.h"
#include "core/net/FrameParser.h"
#include "core/net/NetError.h"

#include <gtest/gtest.h>

#include <QList>

#include <random>

namespace
{
// Takes ints because a value such as 0xFF would be a narrowing error in a list of signed chars.
QByteArray bytes(std::initializer_list<int> b)
{
    QByteArray out;
    for (int v : b)
        out.append(char(v));
    return out;
}

// Builds the ten header bytes by hand, independently of the encoder: two magic bytes, the sum with
// its low byte first, then the length with its high byte first. It can therefore also state
// lengths that no payload backs.
QByteArray header(quint32 sum, quint32 length)
{
    return bytes({0x19, 0x0E, int(sum & 0xFF), int(sum >> 8 & 0xFF), int(sum >> 16 & 0xFF), int(sum >> 24),
                  int(length >> 24), int(length >> 16 & 0xFF), int(length >> 8 & 0xFF), int(length & 0xFF)});
}
} // namespace

// The wrap case uses the smallest run of 0xFF bytes whose sum passes 32 bits: 0x1010101 * 255 is
// exactly 0xFFFFFFFF, and one more byte brings the sum round to 254.
TEST(RemoteFrame, HeaderFields)
{
    // Bytes are summed as unsigned: 4 * 255 = 1020 = 0x3FC, stored as FC 03 00 00. Signed chars
    // would give -4.
    const QByteArray ff = TCustomCoder::EncodeFrame(bytes({0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(ff.left(2), bytes({0x19, 0x0E}));
    EXPECT_EQ(ff.mid(2, 4), bytes({0xFC, 0x03, 0x00, 0x00}));
    EXPECT_EQ(ff.mid(6, 4), bytes({0x00, 0x00, 0x00, 0x04}));
    EXPECT_EQ(ff.size(), 14);

    // Length and sum are both 300 = 0x12C here, so the two fields differ only in byte order.
    const QByteArray f300 = TCustomCoder::EncodeFrame(QByteArray(300, '\1'));
    EXPECT_EQ(f300.mid(6, 4), bytes({0x00, 0x00, 0x01, 0x2C}));
    EXPECT_EQ(f300.mid(2, 4), bytes({0x2C, 0x01, 0x00, 0x00}));

    // The sum wraps at 32 bits.
    EXPECT_EQ(TCustomCoder::ByteSum(QByteArray(0x1010102, char(0xFF)).constData(), 0x1010102),
              quint32(0x1010102ull * 255 % 0x100000000ull));
    // An empty payload still makes a frame, the bare header.
    EXPECT_EQ(TCustomCoder::EncodeFrame(QByteArray()), header(0, 0));
}

TEST(RemoteFrame, LargestPayloadGoesOutInPiecesOneMoreIsRefusedUnsent)
{
    qint64 written = 0;
    int pieces = 0;
    qsizetype largest = 0;
    auto sink = [&](const char *, qsizetype n) {
        written += n;
        ++pieces;
        largest = std::max(largest, n);
    };
    const QByteArray max(RemoteFrame::MaxPayload, 'a');
    EXPECT_EQ(TCustomCoder::WritePacket(sink, max), qint64(RemoteFrame::MaxPayload) + 10);
    EXPECT_EQ(written, qint64(RemoteFrame::MaxPayload) + 10);
    EXPECT_EQ(largest, TCustomCoder::PieceSize);
    // The payload fills 2560 pieces of 8192 bytes, and the ten header bytes push the count to
    // 2561.
    EXPECT_EQ(pieces, int((RemoteFrame::MaxPayload + 10 + 8191) / 8192));

    // Cleared so that anything counted below must come from the refused packet; the size has to be
    // checked before the header goes out.
    written = 0;
    pieces = 0;
    try {
        TCustomCoder::WritePacket(sink, QByteArray(RemoteFrame::MaxPayload + 1, 'a'));
        FAIL() << "an oversized payload was accepted";
    } catch (const ERemoteError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("数据包太大,请在业务层分拆发送,最大数据包[20971520]!"));
    }
    EXPECT_EQ(written, 0);
    EXPECT_EQ(pieces, 0);
}

TEST(RemoteFrame, ParserTakesFramesFedByteByByte)
{
    const QByteArray a = TCustomCoder::EncodeFrame("first"), b = TCustomCoder::EncodeFrame(QByteArray());
    const QByteArray wire = a + b + TCustomCoder::EncodeFrame(QByteArray(20000, 'z'));
    TFrameParser p;
    QList<QByteArray> got;
    // Feeding single bytes puts a break at every position, inside the header as well as the
    // payload. The empty second frame must come out on its tenth byte, without waiting for more.
    for (char c : wire) {
        p.Feed(&c, 1);
        QByteArray payload;
        while (p.Next(payload) == TFrameParser::Status::Frame)
            got << payload;
    }
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0], QByteArray("first"));
    EXPECT_TRUE(got[1].isEmpty());
    EXPECT_EQ(got[2], QByteArray(20000, 'z'));
    EXPECT_EQ(p.Buffered(), 0);
}

TEST(RemoteFrame, BadInputIsNamedAsSoonAsItShows)
{
    const QByteArray good = TCustomCoder::EncodeFrame("ok");
    QByteArray badSum = TCustomCoder::EncodeFrame("abc");
    // Changes the low byte of the sum only: "abc" adds up to 294 = 0x126, so 0x26 becomes 0x27.
    // Magic and length stay right, which lets the parser find where the next frame begins.
    badSum[2] = char(badSum[2] + 1);
    // The inputs are as short as the fault allows: a wrong magic shows after two bytes, a wrong
    // length after the header, with no payload sent. A length of exactly the maximum is still
    // accepted and waits for its data.
    struct Case {
        const char *name;
        QByteArray input;
        TFrameParser::Status status;
        bool broken;
        QString text;
    } cases[] = {
        {"big-endian magic", bytes({0x0E, 0x19}), TFrameParser::Status::BadMagic, true,
         QStringLiteral("错误的包头数据,断开与服务器的连接")},
        {"random bytes", bytes({0x47, 0x45, 0x54, 0x20}), TFrameParser::Status::BadMagic, true,
         QStringLiteral("错误的包头数据,断开与服务器的连接")},
        {"length top bit", header(0, 0x80000000u), TFrameParser::Status::BadLength, true,
         QStringLiteral("错误的数据,断开与服务器的连接")},
        {"maximum + 1", header(0, RemoteFrame::MaxPayload + 1), TFrameParser::Status::BadLength, true,
         QStringLiteral("错误的数据,断开与服务器的连接")},
        {"wrong checksum", badSum + good, TFrameParser::Status::BadChecksum, false,
         QStringLiteral("错误的数据包，校验失败!")},
        {"cut off", good.left(good.size() - 1), TFrameParser::Status::NeedMore, false, QString()},
        {"maximum, header only", header(0, RemoteFrame::MaxPayload), TFrameParser::Status::NeedMore, false,
         QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFrameParser p;
        p.Feed(c.input);
        QByteArray payload;
        const auto s = p.Next(payload);
        EXPECT_EQ(s, c.status);
        EXPECT_EQ(p.Broken(), c.broken);
        EXPECT_EQ(TFrameParser::ErrorText(s), c.text);
        // After a wrong magic or length nothing tells where the next frame starts, so even a good
        // one is not read.
        if (c.broken) { // a broken stream stays broken, whatever follows
            p.Feed(good);
            EXPECT_EQ(p.Next(payload), c.status);
        }
    }
    // After a bad checksum the next frame is read as usual.
    TFrameParser p;
    p.Feed(badSum + good);
    QByteArray payload;
    // The failing call also consumes the bad frame, so the next call starts at the good one.
    EXPECT_EQ(p.Next(payload), TFrameParser::Status::BadChecksum);
    EXPECT_EQ(p.Next(payload), TFrameParser::Status::Frame);
    EXPECT_EQ(payload, QByteArray("ok"));
}

TEST(RemoteFrame, PayloadsRoundTripThroughZlib)
{
    TQMsgPack doc;
    doc.SetString(QStringLiteral("cmd.funname"), QStringLiteral("asLogin"));
    doc.SetString(QStringLiteral("cmd.username"), QStringLiteral("管理员"));
    doc.SetBytes(QStringLiteral("blob"), QByteArray(100000, '\7'));
    const QByteArray z = TCompressTools::Compress(doc.ToMsgPack());
    // Stops the test here if the output is too short for the two header bytes indexed below.
    ASSERT_GE(z.size(), 2);
    EXPECT_EQ(uchar(z[0]), 0x78); // zlib header, 32 KB window
    // The two zlib header bytes, read as one big-endian number, must divide by 31; 78 9C, for
    // example, is 30876 = 31 * 996.
    EXPECT_EQ((uchar(z[0]) * 256 + uchar(z[1])) % 31, 0);
    TQMsgPack back;
    back.LoadFromMsgPack(TCompressTools::Decompress(z));
    EXPECT_EQ(back.AsString(QStringLiteral("cmd.username")), QStringLiteral("管理员"));
    EXPECT_EQ(back.AsBytes(QStringLiteral("blob")).size(), 100000);
    // Compressed emptiness is a real zlib stream and inflates to nothing, unlike the zero-byte
    // input that the next test expects to be refused.
    EXPECT_EQ(TCompressTools::Decompress(TCompressTools::Compress(QByteArray())), QByteArray());
}

TEST(RemoteFrame, BadZlibIsAClearError)
{
    const QByteArray z = TCompressTools::Compress(QByteArray(5000, 'q'));
    QByteArray corrupt = z;
    // XOR with a nonzero value is certain to change the byte, whatever it was.
    corrupt[corrupt.size() / 2] = char(corrupt[corrupt.size() / 2] ^ 0x55);
    const struct {
        const char *name;
        QByteArray input;
        qsizetype cap;
    } cases[] = {
        {"not zlib", QByteArray("plain text, not compressed"), TCompressTools::MaxInflated},
        {"empty", QByteArray(), TCompressTools::MaxInflated},
        {"cut off", z.left(z.size() - 5), TCompressTools::MaxInflated},
        {"corrupt", corrupt, TCompressTools::MaxInflated},
        {"over the cap", z, 4999},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            TCompressTools::Decompress(c.input, c.cap);
            ADD_FAILURE() << "accepted";
        } catch (const ERemoteError &e) {
            EXPECT_FALSE(e.Message().isEmpty());
        }
    }
    // Exactly at the cap is still fine.
    EXPECT_EQ(TCompressTools::Decompress(z, 5000).size(), 5000);
}

TEST(RemoteFrame, ZlibThatIsNotMsgPackIsRefusedByTheDocument)
{
    // The payload inflates without error, but 0xC1 is a byte MessagePack never uses, so the
    // refusal comes from the document. The value set beforehand shows that a failed load leaves
    // the old content in place.
    TQMsgPack doc;
    doc.SetString(QStringLiteral("keep"), QStringLiteral("me"));
    QString error;
    EXPECT_FALSE(
        doc.TryLoadFromMsgPack(TCompressTools::Decompress(TCompressTools::Compress("\xc1\xc1")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(doc.AsString(QStringLiteral("keep")), QStringLiteral("me"));
}
