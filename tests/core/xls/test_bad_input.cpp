// Broken and hostile workbooks: a clear message and no sheets, never a crash,
// a hang or a half-read sheet.
#include "XlsTestUtil.h"

#include "core/xls/WorkbookLimits.h"
#include "core/xls/XLShelper.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <zlib.h>

using namespace XlsTest;

namespace
{

// The data must be set before open(), as QBuffer ignores setData while open. The buffer is gone
// when this returns, so whatever the tests read from xls later must have been loaded by then.
bool LoadBytes(TXLShelper &xls, const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return xls.LoadFromStream(buffer);
}

// A1 refers to entry 0 of the shared strings, so this row is valid only together with
// kGoodStrings; B1 holds a plain number.
const QByteArray kGoodRow = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>5</v></c></row>";
const QByteArray kGoodStrings = "<si><t>ok</t></si>";

// The control for this group: the unaltered package loads, so a refusal in the tests below comes
// from what they change.
TEST(BadInput, MinimalPackageReads)
{
    TXLShelper xls;
    ASSERT_TRUE(LoadBytes(xls, Zip(MinimalParts(kGoodRow, kGoodStrings)))) << xls.LastError().toStdString();
    // Sheets, rows and columns are all counted from 1 when reading.
    xls.SelectSheet(1);
    EXPECT_EQ(xls.GetCellText(1, 1), QStringLiteral("ok"));
    EXPECT_EQ(xls.GetCellText(1, 2), QStringLiteral("5"));
}

// Runs a table of damaged inputs through the loader and checks which message each gets: not a
// workbook, damaged, encrypted, or, for an OLE file that FreeXL refuses, damaged or encrypted.
TEST(BadInput, BrokenPackages)
{
    const QByteArray good = Zip(MinimalParts(kGoodRow, kGoodStrings));
    struct {
        const char *what;
        // The range cases sit just outside their limits: XFE is column 16385, one past XFD, and
        // row 1048577 is one past the last. String index 3 meets a table of one entry. In the
        // password case the 8 leading bytes and 504 zeros put the stream name at offset 512; its
        // 14 UTF-16 characters make the 28 bytes.
        QByteArray data;
        const char *message;
    } cases[] = {
        {"empty", QByteArray(), "不是可读的工作簿文件"},
        {"text", QByteArray("name,age\n"), "不是可读的工作簿文件"},
        {"truncated zip", good.left(good.size() / 2), "不是可读的工作簿文件"},
        {"zip without workbook", Zip({qMakePair(QStringLiteral("a.txt"), QByteArray("x"))}),
         "不是可读的工作簿文件"},
        {"malformed sheet xml", Zip(MinimalParts("<row r=\"1\"><c r=\"A1\"><v>1</v></row>")),
         "工作簿文件已损坏，无法读取"},
        {"string index out of range",
         Zip(MinimalParts("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>3</v></c></row>", kGoodStrings)),
         "工作簿文件已损坏，无法读取"},
        {"negative string index",
         Zip(MinimalParts("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>-1</v></c></row>", kGoodStrings)),
         "工作簿文件已损坏，无法读取"},
        {"column beyond XFD", Zip(MinimalParts("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>")),
         "工作簿文件已损坏，无法读取"},
        {"row beyond 1048576", Zip(MinimalParts("<row r=\"1048577\"><c r=\"A1048577\"><v>1</v></c></row>")),
         "工作簿文件已损坏，无法读取"},
        {"merge beyond XFD",
         Zip({MinimalParts(QByteArray()).value(0), MinimalParts(QByteArray()).value(1),
              qMakePair(QStringLiteral("xl/worksheets/sheet1.xml"),
                        SheetXml("", "<mergeCells><mergeCell ref=\"A1:ZZZZ2\"/></mergeCells>"))}),
         "工作簿文件已损坏，无法读取"},
        {"sheet part missing",
         Zip({MinimalParts(QByteArray()).value(0), MinimalParts(QByteArray()).value(1)}),
         "工作簿文件已损坏，无法读取"},
        {"password-protected workbook",
         QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(504, '\0') +
             QByteArray(reinterpret_cast<const char *>(u"EncryptionInfo"), 28) + QByteArray(64, '\0'),
         "工作簿已加密，无法读取"},
        {"OLE file FreeXL refuses", QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(600, '\x01'),
         "工作簿文件已损坏或已加密，无法读取"},
    };
    for (const auto &c : cases) {
        // A new helper for each case, so that no error text or sheet carries over from the one
        // before.
        TXLShelper xls;
        EXPECT_FALSE(LoadBytes(xls, c.data)) << c.what;
        EXPECT_EQ(xls.LastError(), QString::fromUtf8(c.message)) << c.what;
        // A refused load must leave no sheet behind, even if the fault lies deep inside a part.
        EXPECT_EQ(xls.SheetCount(), 0) << c.what;
    }
}

// Offsets of the zip's central directory entry of the first part.
qsizetype CentralEntry(const QByteArray &zip)
{
    // Gives -1 when there is no such entry, so callers must check before adding field offsets.
    return zip.indexOf(QByteArray("PK\x01\x02", 4));
}

// Only the flags change here; the contents stay plain, so the refusal has to come from the flag.
TEST(BadInput, EncryptedEntryRefused)
{
    QByteArray zip = Zip(MinimalParts(kGoodRow, kGoodStrings));
    // Set the "encrypted" flag on every entry, local and central.
    for (qsizetype at = 0; (at = zip.indexOf(QByteArray("PK\x03\x04", 4), at)) >= 0; at += 4)
        zip[at + 6] = char(zip[at + 6] | 1);
    // The flag word is at offset 8 here but at 6 in a local header, because a central entry
    // carries one more version field before it. Stepping on by 4 keeps the search from finding the
    // same signature again.
    for (qsizetype at = 0; (at = zip.indexOf(QByteArray("PK\x01\x02", 4), at)) >= 0; at += 4)
        zip[at + 8] = char(zip[at + 8] | 1);
    TXLShelper xls;
    EXPECT_FALSE(LoadBytes(xls, zip));
    EXPECT_EQ(xls.LastError(), QStringLiteral("工作簿已加密，无法读取"));
    EXPECT_EQ(xls.SheetCount(), 0);
}

TEST(BadInput, DeclaredSizeOverTheLimitsRefused)
{
    QByteArray zip = Zip(MinimalParts(kGoodRow, kGoodStrings));
    const qsizetype at = CentralEntry(zip); // first entry: the workbook part
    ASSERT_GE(at, 0);
    // 300 MiB is 0x12C00000, stored little-endian as 00 00 C0 12 in the uncompressed size field at
    // offset 24. The part itself remains tiny, so only the declared size can cause the refusal.
    const quint32 huge = 300u * 1024 * 1024;
    for (int i = 0; i < 4; ++i)
        zip[at + 24 + i] = char((huge >> (8 * i)) & 0xFF);
    TXLShelper xls;
    EXPECT_FALSE(LoadBytes(xls, zip));
    EXPECT_EQ(xls.LastError(), WorkbookLimitsMessage());
}

TEST(BadInput, PartInflatingPastItsDeclaredSizeRefused)
{
    // A sheet part that declares 1000 bytes but inflates to 16 MB: reading
    // stops at the declared size and the checksum refuses the part.
    QByteArray body(1024 * 1024, ' ');
    QByteArray compressed;
    {
        z_stream z{};
        // The negative window size selects raw deflate without zlib header and trailer, the form
        // in which zip entries are stored.
        ASSERT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
        QByteArray out(1 << 16, '\0');
        const int chunks = 16;
        // The same 1 MiB of spaces is fed 16 times into one stream, giving 16 MiB. Only the last
        // round uses Z_FINISH; finishing earlier would end the stream.
        for (int i = 0; i < chunks; ++i) {
            z.next_in = reinterpret_cast<Bytef *>(body.data());
            z.avail_in = uInt(body.size());
            // A completely filled output buffer may mean that more output is waiting, so deflate
            // runs again until it leaves room.
            do {
                z.next_out = reinterpret_cast<Bytef *>(out.data());
                z.avail_out = uInt(out.size());
                deflate(&z, i == chunks - 1 ? Z_FINISH : Z_NO_FLUSH);
                compressed.append(out.constData(), out.size() - qsizetype(z.avail_out));
            } while (z.avail_out == 0);
        }
        deflateEnd(&z);
    }
    // Write the part raw so the zip carries the bomb unchanged.
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("b.zip")));
    zipFile zf = zipOpen64(path.constData(), APPEND_STATUS_CREATE);
    const auto parts = MinimalParts(kGoodRow);
    // Only the workbook and its relationships are taken from the minimal parts and compressed
    // normally; the sheet, at index 2, is replaced by the entry below.
    for (int i = 0; i < 2; ++i) {
        zip_fileinfo info{};
        zipOpenNewFileInZip64(zf, parts[i].first.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                              Z_DEFLATED, 6, 0);
        zipWriteInFileInZip(zf, parts[i].second.constData(), unsigned(parts[i].second.size()));
        zipCloseFileInZip(zf);
    }
    zip_fileinfo info{};
    // The 1 before the last argument turns on raw mode, in which minizip stores the bytes as given
    // and does not deflate them a second time.
    zipOpenNewFileInZip2_64(zf, "xl/worksheets/sheet1.xml", &info, nullptr, 0, nullptr, 0, nullptr,
                            Z_DEFLATED, 9, 1, 0);
    zipWriteInFileInZip(zf, compressed.constData(), unsigned(compressed.size()));
    // In raw mode the caller supplies the uncompressed size and the checksum, which is how the
    // false 1000 gets in.
    zipCloseFileInZipRaw64(zf, 1000, 0);
    zipClose(zf, nullptr);
    QFile f(QString::fromUtf8(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    TXLShelper xls;
    EXPECT_FALSE(LoadBytes(xls, f.readAll()));
    // The message is the one for damage, not for limits, since the declared 1000 bytes are modest.
    EXPECT_EQ(xls.LastError(), QStringLiteral("工作簿文件已损坏，无法读取"));
    EXPECT_EQ(xls.SheetCount(), 0);
}

TEST(BadInput, MissingAndNonWorkbookFiles)
{
    QTemporaryDir dir;
    TXLShelper xls;
    EXPECT_FALSE(xls.LoadFromFile(dir.filePath(QStringLiteral("无.xlsx"))));
    EXPECT_TRUE(xls.LastError().contains(QStringLiteral("不存在")));
    QFile f(dir.filePath(QStringLiteral("a.xlsx")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a workbook");
    // Closing flushes the text to disk before the file is loaded. The .xlsx name does not help it:
    // the content decides.
    f.close();
    EXPECT_FALSE(xls.LoadFromFile(f.fileName()));
    EXPECT_EQ(xls.LastError(), QStringLiteral("不是可读的工作簿文件"));
}

TEST(BadInput, SharedStringsAndInlineTexts)
{
    // Runs joined, phonetic runs skipped, _xHHHH_ decoded; inline and formula texts.
    const QByteArray strings =
        "<si><r><t>1</t></r><r><rPr><b/></rPr><t>班</t></r><rPh sb=\"0\" eb=\"1\"><t>ban</t></rPh></si>"
        "<si><t>a_x000D_b</t></si>";
    // Formula cells give their stored value and are not calculated. The last cell has no reference
    // and takes the column after G2, so it is read as column 8.
    const QByteArray rows = "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c><c r=\"B2\" t=\"s\"><v>1</v></c>"
                            "<c r=\"C2\" t=\"inlineStr\"><is><t>内联</t></is></c>"
                            "<c r=\"D2\" t=\"str\"><f>A2&amp;\"x\"</f><v>1班x</v></c>"
                            "<c r=\"E2\"><f>1+1</f><v>2</v></c><c r=\"F2\" t=\"b\"><v>1</v></c>"
                            "<c r=\"G2\" t=\"e\"><v>#DIV/0!</v></c><c><v>8</v></c></row>";
    TXLShelper xls;
    ASSERT_TRUE(LoadBytes(xls, Zip(MinimalParts(rows, strings)))) << xls.LastError().toStdString();
    xls.SelectSheet(1);
    const QStringList expected = {QStringLiteral("1班"),     QStringLiteral("a\rb"), QStringLiteral("内联"),
                                  QStringLiteral("1班x"),    QStringLiteral("2"),    QStringLiteral("TRUE"),
                                  QStringLiteral("#DIV/0!"), QStringLiteral("8")};
    for (int c = 0; c < expected.size(); ++c)
        EXPECT_EQ(xls.GetCellText(2, c + 1), expected[c]) << c;
    // Only row 2 exists, yet the result is 2: it is the number of the last used row, not a count
    // of filled rows.
    EXPECT_EQ(xls.UsedRowCount(), 2);
}

TEST(BadInput, Date1904AndBuiltinDateIds)
{
    // `s` counts from 0 into cellXfs, so A1 uses format 14, a date, and B1 format 21, a time. Both
    // are built in and need no format code in the styles part.
    auto parts = MinimalParts(
        "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>0</v></c><c r=\"B1\" s=\"2\"><v>0.25</v></c></row>",
        QByteArray(),
        "<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"21\"/></cellXfs>");
    // The 1904 switch belongs to the workbook part, at index 0. With it serial 0 becomes
    // 1904-01-01, while 0.25 of a day is 06:00:00 in either date system.
    parts[0].second.replace("<sheets>", "<workbookPr date1904=\"1\"/><sheets>");
    TXLShelper xls;
    ASSERT_TRUE(LoadBytes(xls, Zip(parts))) << xls.LastError().toStdString();
    xls.SelectSheet(1);
    EXPECT_EQ(xls.GetCellText(1, 1), QStringLiteral("1904-01-01"));
    EXPECT_EQ(xls.GetCellText(1, 2), QStringLiteral("06:00:00"));
}

} // namespace
