// The workbook's style table: index 0 is the default style from the start,
// an equal style always answers its first index, and styles stay when the
// sheets are cleared.
#include "core/xls/XLWorkbook.h"

#include <gtest/gtest.h>

namespace
{

TXLStyle Bold()
{
    TXLStyle s;
    s.bold = true;
    return s;
}

TXLStyle Dated()
{
    TXLStyle s;
    s.numFormat = QStringLiteral("yyyy-mm-dd");
    return s;
}

TEST(StyleIndex, EqualStylesShareAnIndexFromTheFirstOn)
{
    // Orders of interning, and the index each style must answer.
    const struct {
        const char *name;
        std::vector<std::pair<TXLStyle, int>> steps;
        int count;
    } cases[] = {
        {"default first", {{TXLStyle(), 0}, {Bold(), 1}, {TXLStyle(), 0}}, 2},
        {"default after others", {{Bold(), 1}, {Dated(), 2}, {TXLStyle(), 0}, {Bold(), 1}}, 3},
        {"only others", {{Dated(), 1}, {Dated(), 1}, {Bold(), 2}}, 3},
        {"default alone", {{TXLStyle(), 0}, {TXLStyle(), 0}}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TXLWorkbook book;
        EXPECT_EQ(book.StyleCount(), 1);
        EXPECT_TRUE(book.Style(0).IsDefault());
        for (const auto &[style, index] : c.steps)
            EXPECT_EQ(book.InternStyle(style), index);
        EXPECT_EQ(book.StyleCount(), c.count);
        EXPECT_TRUE(book.Style(0).IsDefault());
    }
}

TEST(StyleIndex, ClearKeepsTheStyles)
{
    TXLWorkbook book;
    ASSERT_EQ(book.InternStyle(Bold()), 1);
    book.AddSheet(QStringLiteral("S"));
    book.Clear();
    EXPECT_EQ(book.SheetCount(), 0);
    EXPECT_EQ(book.StyleCount(), 2);
    EXPECT_EQ(book.InternStyle(Bold()), 1);
    EXPECT_EQ(book.InternStyle(TXLStyle()), 0);
    EXPECT_TRUE(book.Style(1).bold);
}

} // namespace
