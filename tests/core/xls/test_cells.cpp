// Cell rules of TXLShelper and the workbook model: values, alignment codes,
// fonts, sheets, integer reading, number and date texts.
#include "core/xls/XLShelper.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

namespace
{

// Zero of any tested numeric type, the date 1900-01-01 and the text ending in it are all stored as
// empty text. Dates become text, not serials, and only the fractional number receives a format.
TEST(SetCellValue, ValueKinds)
{
    struct {
        QVariant value;
        TXLCell::Kind kind;
        const char *text;
        const char *format;
    } cases[] = {
        {QVariant(0), TXLCell::Text, "", ""},
        {QVariant(17), TXLCell::Number, "17", ""},
        {QVariant(qint64(0)), TXLCell::Text, "", ""},
        {QVariant(qint64(5000000000LL)), TXLCell::Number, "5000000000", ""},
        {QVariant::fromValue<short>(12), TXLCell::Number, "12", ""},
        {QVariant(0.0), TXLCell::Text, "", ""},
        {QVariant(2.5), TXLCell::Number, "2.5", "#,##0.00"},
        {QVariant(QDate(1900, 1, 1)), TXLCell::Text, "", ""},
        {QVariant(QDateTime(QDate(2026, 3, 4), QTime(8, 5))), TXLCell::Text, "2026-03-04 08:05:00", ""},
        {QVariant(QStringLiteral("至 1900-01-01")), TXLCell::Text, "", ""},
        {QVariant(QStringLiteral("语文")), TXLCell::Text, "语文", ""},
        {QVariant(), TXLCell::Text, "", ""},
        {QVariant(true), TXLCell::Text, "True", ""},
    };
    TXLShelper xls;
    xls.AddSheet(QStringLiteral("S"));
    int row = 0;
    for (const auto &c : cases) {
        // Writing counts rows and columns from 0, reading from 1, hence the row + 1 below. The
        // final 2 comes out as left and centred; it must not be read as a SetCellAlignment code,
        // where 2 is top and right.
        xls.SetCellValue(row, 0, c.value, 2);
        const TXLCell *cell = xls.GetCell(row + 1, 1);
        // A value that comes out empty still leaves a cell, which carries the style.
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->kind, c.kind) << row;
        EXPECT_EQ(xls.GetCellText(row + 1, 1), QString::fromUtf8(c.text)) << row;
        // A cell holds only an index; the style itself is looked up in the workbook.
        const TXLStyle &s = xls.Workbook().Style(cell->style);
        EXPECT_EQ(s.numFormat, QString::fromLatin1(c.format)) << row;
        EXPECT_EQ(s.hAlign, TXLStyle::hLeft);
        EXPECT_EQ(s.vAlign, TXLStyle::vCentre);
        ++row;
    }
    // Zero and empty cells hold no value: the used range ends before them.
    xls.ClearWorkbook();
    // Clearing removes the sheets too, so a new one is needed before anything can be written.
    xls.AddSheet(QStringLiteral("S"));
    xls.SetCellValue(0, 0, 1, 2);
    // This is row 6, column 6 when read; if the zero counted, both results below would be 6
    // instead of 1.
    xls.SetCellValue(5, 5, 0, 2);
    EXPECT_EQ(xls.UsedRowCount(), 1);
    EXPECT_EQ(xls.UsedColCount(), 1);
}

TEST(SetCellAlignment, Codes)
{
    TXLShelper xls;
    xls.AddSheet(QStringLiteral("S"));
    // Listed in code order: code / 3 picks the vertical and code % 3 the horizontal alignment.
    // Code 5 gives 1 and 2, centred vertically and right.
    const int v[] = {TXLStyle::vTop, TXLStyle::vCentre, TXLStyle::vBottom};
    const int h[] = {TXLStyle::hLeft, TXLStyle::hCentre, TXLStyle::hRight};
    // The range runs one past each end of the valid codes 0 to 8.
    for (int code = -1; code <= 9; ++code) {
        // Code 4 first centres the cell both ways, so an invalid code is seen to reset the
        // alignment and not merely leave it as it was.
        xls.SetCellAlignment(0, 0, 4);
        xls.SetCellAlignment(0, 0, code);
        const TXLStyle &s = xls.Workbook().Style(xls.GetCell(1, 1)->style);
        if (code < 0 || code > 8) {
            EXPECT_EQ(s.hAlign, TXLStyle::hGeneral) << code;
            EXPECT_EQ(s.vAlign, TXLStyle::vDefault) << code;
        } else {
            EXPECT_EQ(s.vAlign, v[code / 3]) << code;
            EXPECT_EQ(s.hAlign, h[code % 3]) << code;
        }
    }
}

TEST(SetCellFont, StylesDefaultsAndSize)
{
    TXLShelper xls;
    xls.AddSheet(QStringLiteral("S"));
    // The style number is a set of bits: 1 is italic, 2 is bold, 3 is both.
    struct {
        int style;
        bool bold, italic;
    } cases[] = {{0, false, false}, {1, false, true}, {2, true, false}, {3, true, true}};
    for (const auto &c : cases) {
        // An empty font name falls back to 宋体. The last argument is the wrap flag, true only in
        // the second round; the same cell is reused, so the later rounds also show that it is
        // cleared again.
        xls.SetCellFont(0, 0, QString(), 12, c.style, c.style == 1);
        const TXLStyle &s = xls.Workbook().Style(xls.GetCell(1, 1)->style);
        EXPECT_EQ(s.bold, c.bold);
        EXPECT_EQ(s.italic, c.italic);
        EXPECT_EQ(s.fontName, QStringLiteral("宋体"));
        EXPECT_EQ(s.wrap, c.style == 1);
    }
    xls.SetCellFont(0, 0, QStringLiteral("Arial"), 0, 0, false); // size 0 keeps 12
    EXPECT_EQ(xls.Workbook().Style(xls.GetCell(1, 1)->style).fontSize, 12);
    EXPECT_EQ(xls.Workbook().Style(xls.GetCell(1, 1)->style).fontName, QStringLiteral("Arial"));
}

TEST(Sheets, SelectAddClear)
{
    TXLShelper xls;
    // Reading without any sheet gives an empty text and does not fail.
    EXPECT_EQ(xls.GetCellText(1, 1), QString());
    xls.SetCellValue(0, 0, QStringLiteral("lost"), 2); // no current sheet: nothing written
    // Names are cut to 30 UTF-16 units, so 40 letters become 30.
    xls.AddSheet(QString(40, QLatin1Char('n')));
    EXPECT_EQ(xls.CurrentSheet()->Name, QString(30, QLatin1Char('n')));
    // 29 characters plus the emoji's two units make 31. A plain cut at 30 would leave half a
    // surrogate pair, so the emoji goes entirely and 29 remain.
    xls.AddSheet(QString(29, QChar(0x73ED)) + QString::fromUtf8("\xF0\x9F\x98\x80")); // emoji at the cut
    EXPECT_EQ(xls.CurrentSheet()->Name, QString(29, QChar(0x73ED)));
    // AddSheet makes the new sheet current, so this lands on sheet 2, where it is read back
    // further down.
    xls.SetCellValue(0, 0, QStringLiteral("v"), 2);
    EXPECT_EQ(xls.SheetCount(), 2);
    // Valid numbers are 1 to 2 here. Either side of them leaves no current sheet, and the previous
    // selection is not kept.
    xls.SelectSheet(0);
    EXPECT_EQ(xls.CurrentSheet(), nullptr);
    xls.SelectSheet(3);
    EXPECT_EQ(xls.CurrentSheet(), nullptr);
    EXPECT_EQ(xls.LastRowIndex(), 0);
    xls.SelectSheet(2);
    EXPECT_EQ(xls.GetCellText(1, 1), QStringLiteral("v"));
    EXPECT_EQ(xls.GetCellText(0, 1), QString());
    xls.ClearWorkbook();
    EXPECT_EQ(xls.SheetCount(), 0);
    EXPECT_EQ(xls.CurrentSheet(), nullptr);
}

// Outer blanks are ignored, but the rest must be a whole number. Anything else gives 0 without
// rounding, so 2.5 is 0, and callers cannot tell a bad text from a real zero.
TEST(GetCellInt, Texts)
{
    TXLShelper xls;
    xls.AddSheet(QStringLiteral("S"));
    struct {
        QVariant value;
        int expected;
    } cases[] = {{QStringLiteral(" 12 "), 12}, {QStringLiteral("12a"), 0}, {QStringLiteral("2.5"), 0},
                 {QStringLiteral("三"), 0},    {QStringLiteral("-4"), -4}, {QVariant(5.0), 5},
                 {QVariant(2.5), 0},           {QStringLiteral(""), 0}};
    int row = 0;
    for (const auto &c : cases) {
        xls.SetCellValue(row, 0, c.value, 2);
        EXPECT_EQ(xls.GetCellInt(row + 1, 1), c.expected) << row;
        ++row;
    }
}

// The text is the shortest that stands for the same double: one third takes 16 digits, 1e20
// switches to an exponent, and negative zero loses its sign.
TEST(NumberTexts, ShortestForm)
{
    struct {
        double v;
        const char *text;
    } cases[] = {{5.0, "5"},       {0.1, "0.1"},    {-3.0, "-3"},
                 {12.25, "12.25"}, {1e20, "1e+20"}, {1.0 / 3, "0.3333333333333333"},
                 {0.0, "0"},       {-0.0, "0"},     {123456789012.0, "123456789012"}};
    for (const auto &c : cases)
        EXPECT_EQ(ShortestNumberText(c.v), QString::fromLatin1(c.text)) << c.text;
}

TEST(NumberTexts, DateFormatKinds)
{
    using namespace XLDateKind;
    // The result combines Date and Time bits, with 0 for neither. An m means minutes beside hours
    // or seconds, as in mm:ss, and otherwise months. Quoted text, escaped characters and brackets
    // such as [Red] do not count, but [h] does.
    struct {
        const char *code;
        int kind;
    } cases[] = {{"yyyy\\-mm\\-dd", Date},
                 {"m/d/yyyy h:mm", Date | Time},
                 {"hh:mm:ss", Time},
                 {"mm:ss", Time},
                 {"[h]:mm:ss", Time},
                 {"mmm", Date},
                 {"0.00", 0},
                 {"#,##0.00", 0},
                 {"General", 0},
                 {"0.00E+00", 0},
                 {"\"day\" 0", 0},
                 {"[Red]0.00", 0},
                 {"[$-804]yyyy\"年\"m\"月\"d\"日\"", Date},
                 {"0\\d", 0},
                 {"@", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(NumFormatDateKind(QString::fromUtf8(c.code)), c.kind) << c.code;
}

TEST(NumberTexts, Serials)
{
    using namespace XLDateKind;
    // The 1900 system counts a 29 February 1900 that never existed as serial 60, so 59 is 28
    // February and 61 is 1 March. The fraction is the part of the day: .75 is 18:00. 0.99999999
    // rounds up to midnight and shows 00:00:00. Negative and far too large serials give an empty
    // text.
    struct {
        double serial;
        int kind;
        bool date1904;
        const char *text;
    } cases[] = {{46266, Date, false, "2026-09-01"},
                 {61, Date, false, "1900-03-01"},
                 {59, Date, false, "1900-02-28"},
                 {1, Date, false, "1900-01-01"},
                 {0.5, Time, false, "12:00:00"},
                 {46266.75, Date | Time, false, "2026-09-01 18:00:00"},
                 {0, Date, true, "1904-01-01"},
                 {0.99999999, Time, false, "00:00:00"},
                 {-1, Date, false, ""},
                 {1e9, Date, false, ""}};
    for (const auto &c : cases)
        EXPECT_EQ(SerialDateText(c.serial, c.kind, c.date1904), QString::fromLatin1(c.text)) << c.serial;
}

TEST(Colours, HtmlTexts)
{
    // The result is 0xRRGGBB. The short form doubles each digit, so #fff is 0xFFFFFF. Failure is
    // -1, which no colour can equal; five digits or an unknown name end there.
    EXPECT_EQ(ParseHtmlColour(QStringLiteral("#1A2b3C")), 0x1A2B3C);
    EXPECT_EQ(ParseHtmlColour(QStringLiteral("#fff")), 0xFFFFFF);
    EXPECT_EQ(ParseHtmlColour(QStringLiteral("Navy")), 0x000080);
    EXPECT_EQ(ParseHtmlColour(QStringLiteral("#12345")), -1);
    EXPECT_EQ(ParseHtmlColour(QStringLiteral("nocolour")), -1);
}

} // namespace
