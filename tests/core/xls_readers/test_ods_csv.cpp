// The .ods and .csv readers behind TXLShelper::LoadFromFile.
#include "core/xls/CsvReader.h"
#include "core/xls/OdsReader.h"
#include "core/xls/XLShelper.h"
#include "shell/exchange/ExchangeTestSupport.h"

#include <QTemporaryDir>

#include <unicode/ucnv.h>

using namespace exchange_test;

namespace
{

// Writes small .ods and .csv files into a temporary folder, loads each through TXLShelper and
// compares the cells as text. The fixture supplies the folder and turns a loaded row into a string
// list; ToGb18030 makes the bytes for the encoding test. After a successful load a test selects
// sheet 1 before reading cells. Files that must fail are checked for a message, for having left no
// sheet, or for both.
class ReaderTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    // Rows and columns count from 1 here. Each list is as long as the sheet's used width, so a
    // short row ends in empty strings and the expected lists must include them.
    QStringList row(TXLShelper &x, int r)
    {
        QStringList out;
        for (int c = 1; c <= x.UsedColCount(); ++c)
            out << x.GetCellText(r, c);
        return out;
    }
    QTemporaryDir dir;
};

QByteArray ToGb18030(const QString &text)
{
    UErrorCode err = U_ZERO_ERROR;
    UConverter *conv = ucnv_open("GB18030", &err);
    // GB18030 needs at most four bytes for a UTF-16 unit, so this is always enough. The 17
    // characters of the encoding test get 72 bytes and use 30: 13 Chinese characters of two bytes
    // and four ASCII ones.
    QByteArray out(text.size() * 4 + 4, '\0');
    const int32_t n =
        ucnv_fromUChars(conv, out.data(), int32_t(out.size()), reinterpret_cast<const UChar *>(text.utf16()),
                        int32_t(text.size()), &err);
    ucnv_close(conv);
    out.resize(n);
    return out;
}

} // namespace

TEST_F(ReaderTest, OdsValuesRepeatsSpansAndNotes)
{
    const QByteArray table =
        "<table:table table:name=\"教师\">"
        "<table:table-column table:number-columns-repeated=\"3\"/>"
        "<table:table-row>"
        "<table:table-cell office:value-type=\"string\"><text:p>姓名</text:p></table:table-cell>"
        "<table:table-cell office:value-type=\"float\" "
        "office:value=\"5\"><text:p>5.00</text:p></table:table-cell>"
        "<table:table-cell office:value-type=\"date\" "
        "office:date-value=\"2024-03-05\"><text:p>3/5/24</text:p>"
        "</table:table-cell>"
        "<table:table-cell office:value-type=\"date\" office:date-value=\"2024-03-05T08:30:00\"/>"
        "</table:table-row>"
        // Two rows alike, a cell repeated three times, then a gap of one column.
        "<table:table-row table:number-rows-repeated=\"2\">"
        "<table:table-cell office:value-type=\"string\" "
        "table:number-columns-repeated=\"3\"><text:p>甲</text:p>"
        "</table:table-cell><table:table-cell/>"
        "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"true\"><text:p>TRUE</text:p>"
        "</table:table-cell></table:table-row>"
        // Spaces, a note that must not count, two paragraphs, a merged cell.
        "<table:table-row>"
        "<table:table-cell table:number-columns-spanned=\"2\" office:value-type=\"string\">"
        "<office:annotation><text:p>批注</text:p></office:annotation>"
        "<text:p>a<text:s "
        "text:c=\"2\"/>b</text:p><text:p><text:span>c</text:span></text:p></table:table-cell>"
        "<table:covered-table-cell/>"
        "<table:table-cell office:value-type=\"float\" office:value=\"0.1\"/>"
        "<table:table-cell office:value-type=\"time\" office:time-value=\"PT13H05M09S\"/>"
        "</table:table-row>"
        // Trailing empty rows as office suites write them.
        "<table:table-row table:number-rows-repeated=\"1048571\"><table:table-cell "
        "table:number-columns-repeated=\"1024\"/></table:table-row>"
        "</table:table>"
        "<table:table table:name=\"空表\"/>";
    ASSERT_TRUE(WriteOds(path(QStringLiteral("t.ods")), table));

    TXLShelper x;
    ASSERT_TRUE(x.LoadFromFile(path(QStringLiteral("t.ods")))) << x.LastError().toStdString();
    // The second table has no rows at all and still counts as a sheet.
    ASSERT_EQ(x.SheetCount(), 2);
    EXPECT_EQ(x.Workbook().Sheet(0)->Name, QStringLiteral("教师"));
    x.SelectSheet(1);
    // One row, one repeated twice and one more make 4; the 1,048,571 empty rows after them do not
    // count. The width of 5 comes from the repeated row: three cells, a gap and the boolean.
    EXPECT_EQ(x.UsedRowCount(), 4);
    EXPECT_EQ(x.UsedColCount(), 5);
    // The typed value wins over the displayed text: 5 rather than 5.00, and the ISO date rather
    // than 3/5/24. The T between date and time becomes a space.
    EXPECT_EQ(row(x, 1), (QStringList{"姓名", "5", "2024-03-05", "2024-03-05 08:30:00", ""}));
    EXPECT_EQ(row(x, 2), (QStringList{"甲", "甲", "甲", "", "TRUE"}));
    EXPECT_EQ(row(x, 3), row(x, 2));
    // text:s with a count of 2 gives two spaces, and the second paragraph follows after a line
    // feed. The covered cell reads as empty, and the number and the time come from their
    // attributes, as they have no text.
    EXPECT_EQ(row(x, 4), (QStringList{"a  b\nc", "", "0.1", "13:05:09", ""}));
    ASSERT_EQ(x.CurrentSheet()->Merges.size(), 1);
    // col2 is the last column covered, counted from 0: a span of 2 starting at column 0 ends at 1.
    EXPECT_EQ(x.CurrentSheet()->Merges.first().col2, 1);
}

TEST_F(ReaderTest, CsvQuotingAndLineEnds)
{
    // Records end in turn with CR LF, LF, a lone CR and the end of the data, which makes five. The
    // line feed inside quotes ends none, and the line of bare commas is still a row of three empty
    // fields.
    const QByteArray text = "姓名,说明,数量\r\n"
                            "\"张,三\",\"他说\"\"好\"\"\",5.00\r\n"
                            "李四,\"两行\n文字\",\n"
                            ",,\r"
                            "王五,,7";
    ASSERT_TRUE(WriteBytes(path(QStringLiteral("名单.csv")), text));
    TXLShelper x;
    ASSERT_TRUE(x.LoadFromFile(path(QStringLiteral("名单.csv")))) << x.LastError().toStdString();
    EXPECT_EQ(x.Workbook().Sheet(0)->Name, QStringLiteral("名单"));
    x.SelectSheet(1);
    EXPECT_EQ(x.UsedRowCount(), 5);
    // A doubled quote inside quotes stands for one, and 5.00 keeps its zeros because CSV text is
    // not turned into a number.
    EXPECT_EQ(row(x, 2), (QStringList{"张,三", "他说\"好\"", "5.00"}));
    EXPECT_EQ(row(x, 3), (QStringList{"李四", "两行\n文字", ""}));
    EXPECT_EQ(row(x, 4), (QStringList{"", "", ""}));
    EXPECT_EQ(row(x, 5), (QStringList{"王五", "", "7"}));
}

TEST_F(ReaderTest, GbkUtf8AndBomCsvReadTheSame)
{
    const QString text = QStringLiteral("教师姓名,教研组\n张老师,语文组\n");
    ASSERT_TRUE(WriteBytes(path(QStringLiteral("utf8.csv")), text.toUtf8()));
    // A byte order mark left in place would become part of the first cell and break the comparison
    // with the plain file.
    ASSERT_TRUE(WriteBytes(path(QStringLiteral("bom.csv")), "\xEF\xBB\xBF" + text.toUtf8()));
    ASSERT_TRUE(WriteBytes(path(QStringLiteral("gbk.csv")), ToGb18030(text)));
    QByteArray le("\xFF\xFE"), be("\xFE\xFF");
    // Each UTF-16 unit is split by hand, so the result does not depend on this machine's byte
    // order: 教, U+6559, is 59 65 in little endian and 65 59 in big endian.
    for (const QChar ch : text) {
        le += char(ch.unicode() & 0xFF);
        le += char(ch.unicode() >> 8);
        be += char(ch.unicode() >> 8);
        be += char(ch.unicode() & 0xFF);
    }
    ASSERT_TRUE(WriteBytes(path(QStringLiteral("utf16le.csv")), le));
    ASSERT_TRUE(WriteBytes(path(QStringLiteral("utf16be.csv")), be));
    QList<QStringList> seen;
    for (const char *name : {"utf8.csv", "bom.csv", "gbk.csv", "utf16le.csv", "utf16be.csv"}) {
        TXLShelper x;
        ASSERT_TRUE(x.LoadFromFile(path(QString::fromLatin1(name)))) << name;
        x.SelectSheet(1);
        seen << (row(x, 1) + row(x, 2));
    }
    EXPECT_EQ(seen.at(0), (QStringList{"教师姓名", "教研组", "张老师", "语文组"}));
    EXPECT_EQ(seen.at(1), seen.at(0));
    EXPECT_EQ(seen.at(2), seen.at(0));
    EXPECT_EQ(seen.at(3), seen.at(0));
    EXPECT_EQ(seen.at(4), seen.at(0));
}

TEST_F(ReaderTest, BadFilesAreRefusedWithAMessage)
{
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    // Lengths are given because the bytes contain zeros, where a plain C string would end. In the
    // odd-byte case 9 bytes less the 2 of the mark leave 7, so the last unit is half. The lone
    // surrogate is D800 followed by a line feed. Literals are split after \xFE because the next
    // letter, a, is a hex digit and would join the escape.
    const QList<Case> cases = {
        {"broken.ods", QByteArray("PK\x03\x04 not really a zip")},
        {"binary.csv", QByteArray("a,b\0c\n", 6)},
        {"utf16-odd-byte.csv", QByteArray("\xFF\xFE"
                                          "a\0,\0b\0\n",
                                          9)},
        {"utf16-lone-surrogate.csv", QByteArray("\xFF\xFE"
                                                "a\0,\0\x00\xD8\n\0",
                                                10)},
        {"utf16-nul.csv", QByteArray("\xFE\xFF"
                                     "\0a\0\0\0,\0b",
                                     10)},
        {"text.ods", QByteArray("just some text")},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(WriteBytes(path(QString::fromLatin1(c.name)), c.bytes));
        TXLShelper x;
        EXPECT_FALSE(x.LoadFromFile(path(QString::fromLatin1(c.name)))) << c.name;
        EXPECT_FALSE(x.LastError().isEmpty()) << c.name;
        EXPECT_EQ(x.SheetCount(), 0) << c.name;
    }
    // An ods whose content is not well-formed XML.
    ASSERT_TRUE(WriteZip(path(QStringLiteral("bad.ods")),
                         {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
                          {QStringLiteral("content.xml"), "<office:document-content><table:table"}}));
    TXLShelper x;
    EXPECT_FALSE(x.LoadFromFile(path(QStringLiteral("bad.ods"))));
    EXPECT_EQ(x.SheetCount(), 0);
}

TEST_F(ReaderTest, RepeatedFilledRowsAreBounded)
{
    // A filled row repeated to the sheet's end would be millions of cells.
    const QByteArray table =
        "<table:table table:name=\"S\"><table:table-row table:number-rows-repeated=\"1048576\">"
        "<table:table-cell office:value-type=\"float\" office:value=\"1\" "
        "table:number-columns-repeated=\"100\"/></table:table-row></table:table>";
    // These few lines of XML stand for 1,048,576 x 100 = 104,857,600 filled cells.
    ASSERT_TRUE(WriteOds(path(QStringLiteral("big.ods")), table));
    TXLShelper x;
    EXPECT_FALSE(x.LoadFromFile(path(QStringLiteral("big.ods"))));
    // The message must speak of cells, which tells this refusal from that of a damaged file.
    EXPECT_TRUE(x.LastError().contains(QStringLiteral("单元格"))) << x.LastError().toStdString();
}
