// Number display formats, colour texts and blank zeros of the grids.
#include "core/data/GridFormat.h"

#include <gtest/gtest.h>

namespace
{

TEST(GridFormat, NumberDisplayFormatByDecimalsAndCode)
{
    // The code picks the style and the decimals the tail: codes 3 and 4 both group thousands, 2
    // puts ¥ in front and 1 gives plain zeros. Code 0 without decimals gives an empty format, and
    // so does -1 decimals even with code 3.
    struct Case {
        int decimals, code;
        const char *format;
    } const cases[] = {
        {2, 3, "###,###,###,##0.00"},
        {0, 2, "¥0"},
        {1, 0, "##0.0"},
        {0, 0, ""},
        {2, 0, "##0.00"},
        {-1, 3, ""},
        {2, 4, "###,###,###,##0.00"},
        {3, 1, "0.000"},
        {0, 7, "0"},
        {1, -2, "##0.0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NumberDisplayFormat(c.decimals, c.code), QString::fromUtf8(c.format))
            << c.decimals << "," << c.code;
}

TEST(GridFormat, FormatByDisplayFormatWritesTheNumber)
{
    // Halves round up here, 12.5 to ¥13 and 0.25 to 0.3, where rounding to even would give 12 and
    // 0.2. A value that rounds to zero loses its minus sign, and an empty format writes the number
    // without padding.
    struct Case {
        double value;
        const char *format;
        const char *text;
    } const cases[] = {
        {1234567.891, "###,###,###,##0.00", "1,234,567.89"},
        {0, "###,###,###,##0.00", "0.00"},
        {-1234.5, "###,###,###,##0.00", "-1,234.50"},
        {12.5, "¥0", "¥13"},
        {0.25, "##0.0", "0.3"},
        {7, "", "7"},
        {2.5, "", "2.5"},
        {-0.001, "0.00", "0.00"},
        {999, "0", "999"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatByDisplayFormat(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.text))
            << c.value << " " << c.format;
}

TEST(GridFormat, ColourTextsRoundTripAndRejectOtherForms)
{
    EXPECT_EQ(ColorToText(0x0000FF), QStringLiteral("#FF0000"));
    EXPECT_EQ(TextToColor(QStringLiteral("#FF0000")), 0x0000FF);
    // Red sits in the lowest byte: 0x123456 holds 56 red, 34 green and 12 blue, so the text shows
    // the bytes in reverse.
    EXPECT_EQ(ColorToText(0x123456), QStringLiteral("#563412"));
    EXPECT_EQ(TextToColor(QStringLiteral("#563412")), 0x123456);
    EXPECT_EQ(TextToColor(QStringLiteral("#abcdef")), TextToColor(QStringLiteral("#ABCDEF")));
    // "#FF 000" has the right length, so counting characters alone would let it through.
    for (const char *bad : {"", "FF0000", "#FF00", "#GG0000", "#FF00001", "red", "#FF 000"})
        EXPECT_EQ(TextToColor(QLatin1String(bad)), clNone) << bad;
}

TEST(GridFormat, BlankZeroTexts)
{
    for (const char *t : {"0", " 0 ", "0.0", "0.00000000", "1900-01-01", "1900-01-01 00:00:00"})
        EXPECT_TRUE(IsBlankZeroText(QLatin1String(t))) << t;
    // Eight zero decimals still count as blank, nine do not.
    for (const char *t : {"", "0.000000000", "10", "0.01", "00", "-0", "x0"})
        EXPECT_FALSE(IsBlankZeroText(QLatin1String(t))) << t;
}

TEST(GridFormat, DateFormatsTurnMonthsAndMinutes)
{
    // Qt reads MM as months and mm as minutes, so an unchanged mm would print minutes inside the
    // date.
    EXPECT_EQ(DateFormatToQt(QStringLiteral("yyyy-mm-dd hh:nn")), QStringLiteral("yyyy-MM-dd hh:mm"));
}

TEST(GridFormat, FindDefinitionKeyComparesTrimmedWithoutCase)
{
    QMap<int, GridSetInfo> map;
    GridSetInfo a;
    a.field_name = QStringLiteral("name");
    GridSetInfo b;
    b.field_name = QStringLiteral("Code");
    map.insert(3, a);
    map.insert(5, b);
    // The result is the map's own key, 5, not the entry's position.
    EXPECT_EQ(FindDefinitionKey(map, QStringLiteral(" code ")), 5);
    EXPECT_EQ(FindDefinitionKey(map, QStringLiteral("missing")), -1);
}

} // namespace
