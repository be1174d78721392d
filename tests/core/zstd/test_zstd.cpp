/*
 * Runs data through the zstd stream functions and stream classes, both sides held in memory, and
 * checks what comes back, what is thrown and where the source position ends up. SampleData makes
 * the input, Compress turns it into a frame, and Buf pairs a byte array with an open device over
 * it, so a test writes through the device and reads the result from the array. A packed result is
 * wrapped in a new Buf before it is unpacked, because the device that wrote it stands at its end.
 */
#include "core/util/Zstd.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <zstd.h>

namespace
{

// Compressible but not trivial: 300 KB so several 64 KB passes are needed.
QByteArray SampleData()
{
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    QByteArray data;
    QRandomGenerator rng(7);
    // Whole rows are added until the size reaches 307200 bytes, so the data ends a little above
    // that and not at an exact multiple of a pass.
    while (data.size() < 300 * 1024)
        data += QByteArray::number(rng.bounded(1000)) + " 课程 timetable row;";
    return data;
}

// The order of the members matters: dev is built on the address of bytes, so bytes must be
// declared first. The device writes straight into the array, which lets a test read it without
// closing the device.
struct Buf {
    QByteArray bytes;
    QBuffer dev{&bytes};
    explicit Buf(const QByteArray &b = {}) : bytes(b) { dev.open(QIODevice::ReadWrite); }
};

QByteArray Compress(const QByteArray &data, int level)
{
    Buf src(data), dst;
    ZSTDCompressStream(&src.dev, &dst.dev, level);
    return dst.bytes;
}

} // namespace

TEST(Zstd, RoundTripAtLevel6IsByteExact)
{
    const QByteArray data = SampleData();
    const QByteArray packed = Compress(data, 6);
    ASSERT_TRUE(IsZSTDFrame(packed));
    // A row has at most 3 random digits beside 22 repeated bytes, so half the size is a loose
    // bound.
    EXPECT_LT(packed.size(), data.size() / 2);

    Buf src(packed), dst;
    ZSTDDecompressStream(&src.dev, &dst.dev);
    EXPECT_EQ(dst.bytes, data);

    QByteArray out;
    EXPECT_TRUE(ZSTDDecompressIfFramed(packed, out));
    EXPECT_EQ(out, data);
}

TEST(Zstd, CountedCopiesMoveExactlyThatMany)
{
    const QByteArray data = SampleData();
    Buf src(data), dst;
    // The count is in source bytes. 70000 is 4464 more than 64 KB, so the copy has to stop inside
    // a later pass.
    ZSTDCompressWithOptions(&src.dev, &dst.dev, TZSTDCompressOptions{}, 70000);

    Buf packed(dst.bytes), out;
    // Here the count is in unpacked bytes: 1000 of the 70000 in the frame.
    ZSTDDecompressStream(&packed.dev, &out.dev, {}, 1000);
    EXPECT_EQ(out.bytes, data.left(1000));

    Buf whole(dst.bytes), all;
    ZSTDDecompressStream(&whole.dev, &all.dev);
    EXPECT_EQ(all.bytes, data.left(70000));

    // Asking for more than the source holds is a read error.
    Buf shortSrc(QByteArray("abc")), sink;
    EXPECT_THROW(ZSTDCompressWithOptions(&shortSrc.dev, &sink.dev, TZSTDCompressOptions{}, 10),
                 EZSTDStreamError);
}

TEST(Zstd, PlainDataIsNotTouched)
{
    // The length is given because the text holds a NUL; without it the array would end after the
    // first 15 characters.
    Buf plain(QByteArray("SQLite format 3\0plain", 21)), dst;
    // Starting at 5 shows that the 0 expected below comes from a rewind by the call.
    plain.dev.seek(5);
    EXPECT_FALSE(ZSTDDecompressIfFramed(&plain.dev, &dst.dev));
    EXPECT_TRUE(dst.bytes.isEmpty());
    EXPECT_EQ(plain.dev.pos(), 0);

    // Old content must be cleared even when the answer is false, or a caller could take it for a
    // result.
    QByteArray out("stale");
    EXPECT_FALSE(ZSTDDecompressIfFramed(QByteArray("hello"), out));
    EXPECT_TRUE(out.isEmpty());
}

TEST(Zstd, ShortStreamsAreNeverFrames)
{
    // Three bytes are too few even when they are the start of the magic.
    Buf three(QByteArray("\x28\xB5\x2F", 3));
    // The position tells the two cases apart: the stream that is too short stays at 2, while the
    // four-byte one is examined from its start and left at 0, although it stood at 3.
    three.dev.seek(2);
    EXPECT_FALSE(IsZSTDFrame(&three.dev));
    EXPECT_EQ(three.dev.pos(), 2);
    Buf four(QByteArray("\x28\xB5\x2F\xFD", 4));
    four.dev.seek(3);
    EXPECT_TRUE(IsZSTDFrame(&four.dev));
    EXPECT_EQ(four.dev.pos(), 0);
}

TEST(Zstd, EmptySourceWritesNothing)
{
    // Empty input gives no bytes at all, not a frame with empty content, so unpacking it reports
    // "not framed" instead of success.
    const QByteArray packed = Compress(QByteArray(), 6);
    EXPECT_TRUE(packed.isEmpty());
    QByteArray out;
    EXPECT_FALSE(ZSTDDecompressIfFramed(packed, out));
}

TEST(Zstd, CorruptFrameRaisesNamedError)
{
    // The magic is right, so the data passes as a frame and the failure has to come from the
    // decoder reading the 0xFF bytes.
    QByteArray bad("\x28\xB5\x2F\xFD", 4);
    bad += QByteArray(64, '\xFF');
    Buf src(bad), dst;
    try {
        ZSTDDecompressIfFramed(&src.dev, &dst.dev);
        FAIL() << "no error";
    } catch (const EZSTDException &e) {
        // Only the start of the message is compared; the rest depends on the error.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("ZSTD_decompressStream failed with error ")))
            << e.what();
        // Code keeps the library's raw return value, which is why ZSTD_isError can be applied to
        // it.
        EXPECT_TRUE(ZSTD_isError(e.Code));
    }
}

TEST(Zstd, CutFrameIsAnErrorNotAShortResult)
{
    const QByteArray packed = Compress(SampleData(), 6);
    QByteArray out;
    // The first half still begins with the magic, so the answer cannot be "not framed"; the input
    // simply ends before the frame does.
    EXPECT_THROW(ZSTDDecompressIfFramed(packed.left(packed.size() / 2), out), EZSTDException);
}

TEST(Zstd, LevelValidation)
{
    struct Case {
        int level;
        bool ok;
    };
    // In zstd 0 selects the default level, negative levels are the fast ones and 22 is the
    // highest, so 23 is the first value above the range.
    for (const Case c : {Case{0, true}, Case{6, true}, Case{-5, true}, Case{23, false}, Case{1000, false}}) {
        Buf src(QByteArray("data")), dst;
        if (c.ok) {
            EXPECT_NO_THROW(ZSTDCompressStream(&src.dev, &dst.dev, c.level)) << c.level;
        } else {
            try {
                ZSTDCompressStream(&src.dev, &dst.dev, c.level);
                // ADD_FAILURE lets the loop go on to the remaining levels, where FAIL would leave
                // the test.
                ADD_FAILURE() << "level " << c.level << " accepted";
            } catch (const EZSTDOSError &e) {
                EXPECT_EQ(e.ErrorCode, 87);
                // The level is refused before any output is written.
                EXPECT_TRUE(dst.bytes.isEmpty());
            }
        }
    }
}

TEST(Zstd, WrongDirectionAndSeeks)
{
    Buf dst;
    TZSTDCompressStream c(&dst.dev, TZSTDCompressOptions{});
    char b[4];
    EXPECT_THROW(c.Read(b, 4), EZSTDOSError);
    // Even a seek by 0 from the current place, the usual way to ask for the position, is refused
    // when compressing.
    EXPECT_THROW(c.Seek(0, TSeekOrigin::soCurrent), EZSTDOSError);

    const QByteArray data = SampleData();
    Buf src(Compress(data, 3));
    // Unpacking goes forward only. The refused calls must leave the stream at 0, since the skip of
    // 100000 that follows has to land exactly at that offset of the data.
    TZSTDDecompressStream d(&src.dev);
    EXPECT_THROW(d.Write("x", 1), EZSTDOSError);
    EXPECT_THROW(d.Seek(0, TSeekOrigin::soBeginning), EZSTDOSError);
    EXPECT_THROW(d.Seek(-1, TSeekOrigin::soCurrent), EZSTDOSError);
    EXPECT_EQ(d.Seek(100000, TSeekOrigin::soCurrent), 100000);
    ASSERT_EQ(d.Read(b, 4), 4);
    EXPECT_EQ(QByteArray(b, 4), data.mid(100000, 4));
    // A skip past the end stops at the end.
    EXPECT_EQ(d.Seek(10'000'000, TSeekOrigin::soCurrent), data.size());
}

TEST(Zstd, WindowLimitIsOutOfMemory)
{
    TZSTDCompressOptions o;
    // A window of 2^24 bytes is 16 MB, and the 20 MB source is larger than that. The reader below
    // allows 2^20 bytes, 1 MB, and so must refuse the frame.
    o.WindowLog = 24;
    QByteArray big(20 * 1024 * 1024, 'a');
    for (int i = 0; i < big.size(); i += 4099)
        big[i] = char(i);
    Buf src(big), dst;
    ZSTDCompressWithOptions(&src.dev, &dst.dev, o);
    Buf packed(dst.bytes), out;
    TZSTDDecompressOptions limit;
    limit.MaxWindowLog = 20;
    EXPECT_THROW(ZSTDDecompressStream(&packed.dev, &out.dev, limit), EZSTDOutOfMemory);
}

TEST(Zstd, StreamsWorkThroughTheQIODeviceInterface)
{
    const QByteArray data = SampleData();
    // Declared outside the inner block because the stream still writes to it while being
    // destroyed.
    Buf packed;
    {
        TZSTDCompressStream z(&packed.dev, TZSTDCompressOptions{});
        EXPECT_TRUE(packed.bytes.isEmpty() || z.isOpen());
        // The return value counts the bytes taken in, not the packed bytes. Both writes end up in
        // one frame.
        ASSERT_EQ(z.write(data.left(1000)), 1000);
        ASSERT_EQ(z.write(data.mid(1000)), data.size() - 1000);
    } // the frame is completed when the stream goes
    ASSERT_TRUE(IsZSTDFrame(packed.bytes));
    Buf src(packed.bytes);
    TZSTDDecompressStream d(&src.dev);
    EXPECT_EQ(d.skip(10), 10);
    EXPECT_EQ(d.readAll(), data.mid(10));
    // Position counts unpacked bytes, including the 10 skipped ones.
    EXPECT_EQ(d.Position(), data.size());
}
