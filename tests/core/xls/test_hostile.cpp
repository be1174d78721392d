// Hostile workbooks: deep nesting, relationship paths that leave the package,
// and small files that expand to millions of cells or gigabytes. Each is
// refused with its message and no sheets (or read within the limits), never
// a crash, a hang or an unbounded allocation.
#include "XlsTestUtil.h"

#include "core/xls/CsvReader.h"
#include "core/xls/CsvTextDecoder.h"
#include "core/xls/WorkbookLimits.h"
#include "core/xls/XLShelper.h"
#include "core/xls/XLWorkbook.h"
#include "core/xls/XlsClaims.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace XlsTest;

namespace
{

const char *const kDamaged = "工作簿文件已损坏，无法读取";

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool LoadBytes(TXLShelper &xls, const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return xls.LoadFromStream(buffer);
}

QByteArray OdsContent(const QByteArray &tables)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>" +
           tables + "</office:spreadsheet></office:body></office:document-content>";
}

QByteArray Ods(const QByteArray &tables)
{
    return Zip(
        {qMakePair(QStringLiteral("mimetype"), QByteArray("application/vnd.oasis.opendocument.spreadsheet")),
         qMakePair(QStringLiteral("content.xml"), OdsContent(tables))});
}

// Sets the unpacked size the central directory declares for `name`.
QByteArray WithDeclaredSize(QByteArray zip, const QByteArray &name, quint32 size)
{
    for (qsizetype at = 0; (at = zip.indexOf(QByteArray("PK\x01\x02", 4), at)) >= 0; at += 4) {
        const int nameLength = quint8(zip[at + 28]) | quint8(zip[at + 29]) << 8;
        if (zip.mid(at + 46, nameLength) != name)
            continue;
        for (int i = 0; i < 4; ++i)
            zip[at + 24 + i] = char((size >> (8 * i)) & 0xFF);
    }
    return zip;
}

// A package whose workbook lists `sheets` sheets, each with its own
// relationship: to its own part, or all to the first one.
TParts ManySheets(int sheets, bool samePart, const QByteArray &sheetData)
{
    QByteArray book =
        "<?xml version=\"1.0\"?><workbook "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
    QByteArray rels = "<?xml version=\"1.0\"?><Relationships "
                      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    TParts parts;
    for (int i = 1; i <= sheets; ++i) {
        const QByteArray n = QByteArray::number(i);
        book += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"x\" Target=\"worksheets/sheet" +
                (samePart ? QByteArray("1") : n) + ".xml\"/>";
        if (i == 1 || !samePart)
            parts << qMakePair(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i), SheetXml(sheetData));
    }
    parts.prepend(qMakePair(QStringLiteral("xl/_rels/workbook.xml.rels"), rels + "</Relationships>"));
    parts.prepend(qMakePair(QStringLiteral("xl/workbook.xml"), book + "</sheets></workbook>"));
    return parts;
}

// Rows of `cols` numbers without references: small, and every one stored.
QByteArray NumberRows(int rows, int cols)
{
    QByteArray row = "<row>";
    for (int c = 0; c < cols; ++c)
        row += "<c><v>1</v></c>";
    row += "</row>";
    return row.repeated(rows);
}

// The fixture .xls with every sheet's DIMENSION record claiming rows × cols.
QByteArray XlsClaiming(quint32 rows, quint16 cols)
{
    QByteArray xls = ReadAll(Fixture(QStringLiteral("plan_list.xls")));
    const QByteArray dimension("\x00\x02\x0e\x00", 4);
    for (qsizetype at = 0; (at = xls.indexOf(dimension, at)) >= 0; at += 4) {
        for (int i = 0; i < 4; ++i)
            xls[at + 8 + i] = char((rows >> (8 * i)) & 0xFF);
        xls[at + 14] = char(cols & 0xFF);
        xls[at + 15] = char(cols >> 8);
    }
    return xls;
}

// The fixture .xls with its shared string table claiming `strings` strings.
QByteArray XlsClaimingStrings(quint32 strings)
{
    QByteArray xls = ReadAll(Fixture(QStringLiteral("plan_list.xls")));
    const qsizetype at = xls.indexOf(QByteArray("\xfc\x00", 2));
    for (int i = 0; i < 8; ++i)
        xls[at + 4 + i] = char((strings >> (8 * (i % 4))) & 0xFF);
    return xls;
}

TEST(Hostile, SharedFilesAreRefusedWithTheirMessage)
{
    struct {
        const char *file;
        const char *message; // nullptr: any message of ours
    } cases[] = {
        // 80,000 spans opened in one cell and never closed.
        {"o12_unclosed_spans_80000.ods", kDamaged},
        // A relationship "//../x.xml" leaves the package.
        {"x04_rels_slash_dotdot.xlsx", kDamaged},
        // Text the .xls library reads past its buffer to convert.
        {"freexl_iconv_stack_overread.xls", nullptr},
    };
    for (const auto &c : cases) {
        const QString path = Fixture(QStringLiteral("hostile/") + QString::fromLatin1(c.file));
        ASSERT_TRUE(QFile::exists(path)) << c.file;
        TXLShelper fromFile;
        EXPECT_FALSE(fromFile.LoadFromFile(path)) << c.file;
        TXLShelper fromBytes;
        EXPECT_FALSE(LoadBytes(fromBytes, ReadAll(path))) << c.file;
        for (const TXLShelper *xls : {&fromFile, &fromBytes}) {
            EXPECT_EQ(xls->SheetCount(), 0) << c.file;
            if (c.message)
                EXPECT_EQ(xls->LastError(), QString::fromUtf8(c.message)) << c.file;
            else
                EXPECT_TRUE(xls->LastError().endsWith(QStringLiteral("无法读取")))
                    << c.file << " " << xls->LastError().toStdString();
        }
    }
}

TEST(Hostile, RelationshipTargetsFoldOnceInsideThePackage)
{
    struct {
        const char *target;
        bool reads;
    } cases[] = {
        {"worksheets/sheet1.xml", true},
        {"/xl/worksheets/sheet1.xml", true},
        {"worksheets/../worksheets/./sheet1.xml", true},
        {"../xl/worksheets//sheet1.xml", true},
        {"//../x.xml", false},
        {"../../xl/worksheets/sheet1.xml", false},
        {"/../../../../../../../../../../x.xml", false},
        {"worksheets/..", false},
    };
    for (const auto &c : cases) {
        TParts parts = MinimalParts("<row r=\"1\"><c r=\"A1\"><v>7</v></c></row>");
        parts[1].second.replace("worksheets/sheet1.xml", c.target);
        TXLShelper xls;
        EXPECT_EQ(LoadBytes(xls, Zip(parts)), c.reads) << c.target;
        if (c.reads) {
            xls.SelectSheet(1);
            EXPECT_EQ(xls.GetCellText(1, 1), QStringLiteral("7")) << c.target;
        } else {
            EXPECT_EQ(xls.LastError(), QString::fromUtf8(kDamaged)) << c.target;
            EXPECT_EQ(xls.SheetCount(), 0) << c.target;
        }
    }
}

TEST(Hostile, NestedOdsElementsReadToADepthThenRefused)
{
    // Spans in a paragraph and row groups in a table, well-formed: a
    // thousand levels read, deeper nesting is refused as damaged.
    auto spans = [](int depth) {
        return "<table:table table:name=\"S\"><table:table-row><table:table-cell "
               "office:value-type=\"string\"><text:p>" +
               QByteArray("<text:span>").repeated(depth) + "深" + QByteArray("</text:span>").repeated(depth) +
               "</text:p></table:table-cell></table:table-row></table:table>";
    };
    auto groups = [](int depth) {
        return "<table:table table:name=\"S\">" + QByteArray("<table:table-row-group>").repeated(depth) +
               "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>深</text:p>"
               "</table:table-cell></table:table-row>" +
               QByteArray("</table:table-row-group>").repeated(depth) + "</table:table>";
    };
    const struct {
        const char *what;
        QByteArray tables;
        bool reads;
    } cases[] = {
        {"999 spans", spans(999), true},
        {"200,000 spans", spans(200000), false},
        {"999 row groups", groups(999), true},
        {"200,000 row groups", groups(200000), false},
    };
    for (const auto &c : cases) {
        TXLShelper xls;
        EXPECT_EQ(LoadBytes(xls, Ods(c.tables)), c.reads) << c.what << ": " << xls.LastError().toStdString();
        if (c.reads) {
            xls.SelectSheet(1);
            EXPECT_EQ(xls.GetCellText(1, 1), QStringLiteral("深")) << c.what;
        } else {
            EXPECT_EQ(xls.LastError(), QString::fromUtf8(kDamaged)) << c.what;
            EXPECT_EQ(xls.SheetCount(), 0) << c.what;
        }
    }
}

TEST(Hostile, AmplifyingWorkbooksAreRefusedWithTheLimits)
{
    const QString limits = WorkbookLimitsMessage();
    ASSERT_TRUE(limits.contains(QString::number(kXLMaxWorkbookCells)));
    ASSERT_TRUE(limits.contains(QStringLiteral("64MB")));
    // One part of 100,001 cells, read once, shown by enough sheets to pass the limit.
    const QByteArray samePart = Zip(
        ManySheets(int(kXLMaxWorkbookCells / 100000) + 1, true, NumberRows(1000, 100) + NumberRows(1, 1)));
    // Five sheet parts that declare 250 MB each: 1.25 GB before any is unpacked.
    QByteArray declared = Zip(ManySheets(5, false, NumberRows(1, 1)));
    for (int i = 1; i <= 5; ++i)
        declared = WithDeclaredSize(declared, "xl/worksheets/sheet" + QByteArray::number(i) + ".xml",
                                    250u * 1024 * 1024);
    struct {
        const char *what;
        QByteArray data;
    } cases[] = {
        {"xlsx: many sheets naming one part", samePart},
        {"xlsx: parts declaring more than the byte limit", declared},
        {"ods: filled row repeated 20,000 times over 1,000 columns",
         Ods("<table:table table:name=\"S\"><table:table-row table:number-rows-repeated=\"20000\">"
             "<table:table-cell office:value-type=\"float\" office:value=\"1\" "
             "table:number-columns-repeated=\"1000\"/></table:table-row></table:table>")},
        {"ods: the same under a prefix of its own",
         Ods("<t:table xmlns:t=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" t:name='S'>"
             "<t:table-row t:number-rows-repeated = '20000'><t:table-cell office:value-type=\"float\" "
             "office:value=\"1\" t:number-columns-repeated='1000'/></t:table-row></t:table>")},
        {"ods: a small row repeated in many tables",
         Ods(QByteArray("<table:table><table:table-row table:number-rows-repeated=\"1048576\">"
                        "<table:table-cell office:value-type=\"float\" office:value=\"1\" "
                        "table:number-columns-repeated=\"4\"/></table:table-row></table:table>")
                 .repeated(4))},
        {"ods: spaces of one cell expanding past the byte limit",
         Ods("<table:table table:name=\"S\"><table:table-row><table:table-cell><text:p>" +
             QByteArray("<text:s text:c=\"1000\"/>").repeated(560000) +
             "</text:p></table:table-cell></table:table-row></table:table>")},
        {"ods: content declaring more than the byte limit",
         WithDeclaredSize(Ods("<table:table table:name=\"S\"/>"), "content.xml", 1100u * 1024 * 1024)},
        {"xls: header claiming 65,536 x 256 cells per sheet", XlsClaiming(65536, 256)},
        {"xls: shared string table claiming 20,000,000 strings", XlsClaimingStrings(20'000'000)},
    };
    for (const auto &c : cases) {
        TXLShelper xls;
        EXPECT_FALSE(LoadBytes(xls, c.data)) << c.what;
        EXPECT_EQ(xls.LastError(), limits) << c.what << ": " << xls.LastError().toStdString();
        EXPECT_EQ(xls.SheetCount(), 0) << c.what;
    }
    // The same .xls from a file takes the same check.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("claims.xls")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(XlsClaiming(65536, 256));
    file.close();
    TXLShelper xls;
    EXPECT_FALSE(xls.LoadFromFile(file.fileName()));
    EXPECT_EQ(xls.LastError(), limits);
}

// A text file is read whole and decoded into twice its bytes again: past the
// byte limit of a workbook it is refused before any of it is read.
TEST(Hostile, TextFilesPastTheByteLimitAreRefusedUnread)
{
    ASSERT_EQ(CsvTooLargeMessage(), QStringLiteral("文本文件超过64MB，无法读取"));
    QTemporaryDir dir;
    // Sparse: its size is all it has. Read, its NULs would be refused otherwise.
    QFile big(dir.filePath(QStringLiteral("big.csv")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(kXLMaxWorkbookBytes + 1));
    big.close();
    TXLShelper xls;
    EXPECT_FALSE(xls.LoadFromFile(big.fileName()));
    EXPECT_EQ(xls.LastError(), CsvTooLargeMessage());
    EXPECT_EQ(xls.SheetCount(), 0);

    // The same bound on text already in memory, checked before it is decoded.
    TXLWorkbook book;
    QString msg;
    EXPECT_FALSE(ReadCsv(QByteArray(kXLMaxWorkbookBytes + 1, 'a'), QStringLiteral("t"), book, msg));
    EXPECT_EQ(msg, CsvTooLargeMessage());
    EXPECT_EQ(book.SheetCount(), 0);

    QFile small(dir.filePath(QStringLiteral("small.csv")));
    ASSERT_TRUE(small.open(QIODevice::WriteOnly));
    small.write("a,b\n1,2\n");
    small.close();
    EXPECT_TRUE(xls.LoadFromFile(small.fileName())) << xls.LastError().toStdString();
    EXPECT_EQ(xls.SheetCount(), 1);
}

// A text file within the byte limit may still hold tens of millions of
// cells: they are counted as they are kept, and past a workbook's cell limit
// the file is refused with the workbook's message before the rest is read.
TEST(Hostile, TextFilesPastTheCellLimitAreRefusedWhileReading)
{
    const auto cells = [](qint64 count, const char *line) {
        const QByteArray row(line);
        const int perRow = int(row.count(',') + 1);
        QByteArray text;
        text.reserve(count / perRow * row.size() + row.size());
        for (qint64 n = 0; n + perRow <= count; n += perRow)
            text += row;
        return text;
    };
    const QByteArray tiny = "1,2,3,4,5,6,7,8,9,0\n"; // ten cells a line
    const QByteArray blanks = "1,,,,,,,,,\r\n";      // one kept cell, nine empty
    QTemporaryDir dir;
    const struct {
        const char *what;
        QByteArray text;
        bool read;
    } cases[] = {
        {"at the limit", cells(kXLMaxWorkbookCells, tiny), true},
        {"one line past it", cells(kXLMaxWorkbookCells + 10, tiny), false},
        {"empty cells do not count", cells(kXLMaxWorkbookCells * 10, blanks), true},
    };
    for (const auto &c : cases) {
        const QString file = dir.filePath(QString::fromLatin1(c.what) + QStringLiteral(".csv"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.text);
        f.close();
        TXLShelper xls;
        EXPECT_EQ(xls.LoadFromFile(file), c.read) << c.what << ": " << xls.LastError().toStdString();
        if (!c.read) {
            EXPECT_EQ(xls.LastError(), WorkbookLimitsMessage()) << c.what;
            EXPECT_EQ(xls.SheetCount(), 0) << c.what;
        }
    }
    // Refused before the rest is read: one-character cells three times
    // over the limit, of which the reader reads a few pieces only.
    QByteArray many = cells(kXLMaxWorkbookCells * 4, tiny);
    QBuffer source(&many);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    TXLWorkbook book;
    QString msg;
    EXPECT_FALSE(ReadCsv(source, QStringLiteral("t"), book, msg));
    EXPECT_EQ(msg, WorkbookLimitsMessage());
    EXPECT_EQ(book.SheetCount(), 0);
    EXPECT_LT(source.pos(), many.size() / 2);
}

// A read that fails part way is a failure, not the end of the text.
TEST(Hostile, TextFilesThatFailToReadAreRefused)
{
    class TFailingSource : public QBuffer
    {
    public:
        using QBuffer::QBuffer;

    protected:
        qint64 readData(char *data, qint64 max) override
        {
            return pos() > 0 ? -1 : QBuffer::readData(data, std::min<qint64>(max, 1024));
        }
    };
    QByteArray text;
    for (int i = 0; i < 1000; ++i)
        text += "a,b\n";
    TFailingSource source(&text);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    TXLWorkbook book;
    QString msg;
    EXPECT_FALSE(ReadCsv(source, QStringLiteral("t"), book, msg));
    EXPECT_TRUE(msg.startsWith(QStringLiteral("无法读取文件"))) << msg.toStdString();
    EXPECT_EQ(book.SheetCount(), 0);
}

// Text read a piece at a time decodes as it does whole, wherever a piece
// ends: inside a UTF-8 character, a GB18030 one of two or four bytes, or a
// UTF-16 surrogate pair.
TEST(Hostile, TextCutAnywhereDecodesAsWhole)
{
    const QString text = QStringLiteral("课程,\"甲\"\r\n𠀀b€");
    const struct {
        TCsvEncoding encoding;
        QByteArray bytes;
    } cases[] = {
        {TCsvEncoding::Utf8, text.toUtf8()},
        {TCsvEncoding::Utf8Marked, text.toUtf8()},
        {TCsvEncoding::Utf16LE, QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2)},
        // 课 (two bytes), 𠀀 (four) and € (two) in GB18030
        {TCsvEncoding::Gb18030, QByteArray("\xBF\xCE\xB3\xCC,\"\xBC\xD7\"\r\n\x95\x32\x82\x36\x62\xA2\xE3")},
    };
    for (const auto &c : cases) {
        for (qsizetype cut = 0; cut <= c.bytes.size(); ++cut) {
            TCsvTextDecoder decoder(c.encoding);
            QString first, second;
            ASSERT_EQ(decoder.Decode(QByteArrayView(c.bytes).first(cut), false, first), TCsvTextDecoder::Text)
                << int(c.encoding) << " cut at " << cut;
            ASSERT_EQ(decoder.Decode(QByteArrayView(c.bytes).sliced(cut), true, second),
                      TCsvTextDecoder::Text)
                << int(c.encoding) << " cut at " << cut;
            EXPECT_EQ(first + second, text) << int(c.encoding) << " cut at " << cut;
        }
    }
    // Unmarked bytes that are no UTF-8 are told apart, a cut character at
    // the end too, and a NUL is no text.
    for (const QByteArray &bytes : {QByteArray("a\xBF\xCE"), QByteArray("a\xE8\xAF")}) {
        TCsvTextDecoder decoder(TCsvEncoding::Utf8);
        QString t;
        EXPECT_EQ(decoder.Decode(bytes, true, t), TCsvTextDecoder::NotUtf8);
    }
    TCsvTextDecoder decoder(TCsvEncoding::Gb18030);
    QString t;
    EXPECT_EQ(decoder.Decode(QByteArray("a\0b", 3), true, t), TCsvTextDecoder::NotText);
}

TEST(Hostile, ZipBombsAreRefusedWithTheLimits)
{
    // 200 MB of numbers deflated to 400 KB: one sheet, and 40 sheets naming it.
    for (const char *file : {"x01_bomb_one_part.xlsx", "x02_bomb_40_sheets_one_part.xlsx"}) {
        const QString path =
            QStringLiteral(CS_TESTS_DIR "/../fuzz/corpus/workbook/") + QString::fromLatin1(file);
        ASSERT_TRUE(QFile::exists(path)) << file;
        TXLShelper xls;
        EXPECT_FALSE(xls.LoadFromFile(path)) << file;
        EXPECT_EQ(xls.LastError(), WorkbookLimitsMessage()) << file;
        EXPECT_EQ(xls.SheetCount(), 0) << file;
    }
}

TEST(Hostile, TheLimitsFitASchoolsWorkbooks)
{
    // Rows of 100 numbers: a list just inside the cell limit reads, one just
    // past it does not, nor one whose part inflates past the byte limit.
    const int insideRows = int(kXLMaxWorkbookCells / 100) - 1;
    const struct {
        const char *what;
        QByteArray data;
        bool reads;
    } cases[] = {
        {"cells just inside", Zip(MinimalParts(NumberRows(insideRows, 100))), true},
        {"cells just past", Zip(MinimalParts(NumberRows(insideRows + 2, 100))), false},
        {"bytes past", Zip(MinimalParts(NumberRows(1, 1) + QByteArray(qsizetype(kXLMaxWorkbookBytes), ' '))),
         false},
    };
    for (const auto &c : cases) {
        TXLShelper xls;
        EXPECT_EQ(LoadBytes(xls, c.data), c.reads) << c.what << ": " << xls.LastError().toStdString();
        if (c.reads) {
            xls.SelectSheet(1);
            EXPECT_EQ(xls.UsedRowCount(), insideRows) << c.what;
        } else {
            EXPECT_EQ(xls.LastError(), WorkbookLimitsMessage()) << c.what;
            EXPECT_EQ(xls.SheetCount(), 0) << c.what;
        }
    }
}

TEST(Hostile, WorkbooksJustInsideTheLimitsRead)
{
    // Two sheets naming one part are two equal sheets.
    TXLShelper xlsx;
    ASSERT_TRUE(LoadBytes(xlsx, Zip(ManySheets(2, true, NumberRows(3, 2)))))
        << xlsx.LastError().toStdString();
    ASSERT_EQ(xlsx.SheetCount(), 2);
    for (int s = 1; s <= 2; ++s) {
        xlsx.SelectSheet(s);
        EXPECT_EQ(xlsx.CurrentSheet()->Name, QStringLiteral("S%1").arg(s));
        EXPECT_EQ(xlsx.UsedRowCount(), 3);
        EXPECT_EQ(xlsx.UsedColCount(), 2);
    }
    // Old-format sheets of 4,096 rows of 60 columns claim less than the
    // limit; a smaller claim is read.
    EXPECT_EQ(XlsClaimedCells(XlsClaiming(4096, 60)) - XlsClaimedCells(XlsClaiming(0, 0)), 2LL * 4096 * 60);
    EXPECT_LT(2LL * 4096 * 60, kXLMaxWorkbookCells);
    TXLShelper old;
    EXPECT_TRUE(LoadBytes(old, XlsClaiming(4096, 30))) << old.LastError().toStdString();
    EXPECT_EQ(old.SheetCount(), 2);
    // A filled row repeated 50,000 times over 9 columns.
    TXLShelper ods;
    ASSERT_TRUE(LoadBytes(ods, Ods("<table:table table:name=\"S\"><table:table-row "
                                   "table:number-rows-repeated=\"50000\"><table:table-cell "
                                   "office:value-type=\"float\" office:value=\"2\" "
                                   "table:number-columns-repeated=\"9\"/></table:table-row></table:table>")))
        << ods.LastError().toStdString();
    ods.SelectSheet(1);
    EXPECT_EQ(ods.UsedRowCount(), 50000);
    EXPECT_EQ(ods.GetCellText(50000, 9), QStringLiteral("2"));
}

TEST(Hostile, RepeatedRowsOfEmptyMergedCellsAreWalkedOnce)
{
    // Each copy of the row would walk 16,384 empty cells a million times;
    // merged ranges come from the first copy only, and are bounded.
    TXLShelper xls;
    ASSERT_TRUE(
        LoadBytes(xls, Ods("<table:table table:name=\"S\"><table:table-row "
                           "table:number-rows-repeated=\"1048575\"><table:table-cell "
                           "table:number-columns-spanned=\"2\" table:number-columns-repeated=\"16384\"/>"
                           "</table:table-row><table:table-row><table:table-cell "
                           "office:value-type=\"string\"><text:p>末</text:p></table:table-cell>"
                           "</table:table-row></table:table>")))
        << xls.LastError().toStdString();
    xls.SelectSheet(1);
    EXPECT_EQ(xls.CurrentSheet()->Merges.size(), 16384);
    EXPECT_EQ(xls.GetCellText(1048576, 1), QStringLiteral("末"));
}

TEST(Hostile, ClaimsOfBrokenCompoundFilesAreUnknown)
{
    const QByteArray good = ReadAll(Fixture(QStringLiteral("plan_list.xls")));
    ASSERT_GT(XlsClaimedCells(good), 0);
    QByteArray loopedChain = good;
    // The directory's first sector pointing at itself in the allocation table.
    const quint32 dirSector = quint8(good[0x30]) | quint8(good[0x31]) << 8;
    const quint32 fatSector = quint8(good[0x4C]) | quint8(good[0x4D]) << 8;
    const qsizetype entry = (qsizetype(fatSector) + 1) * 512 + 4 * qsizetype(dirSector);
    for (int i = 0; i < 4; ++i)
        loopedChain[entry + i] = char((dirSector >> (8 * i)) & 0xFF);
    const struct {
        const char *what;
        QByteArray data;
    } cases[] = {
        {"empty", QByteArray()},
        {"header only", good.left(512)},
        {"truncated", good.left(good.size() / 2)},
        {"odd sector size", QByteArray(good).replace(0x1E, 1, "\x0a")},
        {"directory chain in a loop", loopedChain},
    };
    for (const auto &c : cases)
        EXPECT_EQ(XlsClaimedCells(c.data), -1) << c.what;
}

} // namespace
