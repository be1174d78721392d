// Workbooks written by an office suite (converted from the flat-ODS sources
// beside them), read as they really are: rich-text runs, relationship ids
// other than rId1, escaped date codes, styled empty cells, formatted numbers.
#include "XlsTestUtil.h"

#include "core/xls/XLShelper.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using XlsTest::Fixture;

namespace
{

struct TFixtureCase {
    const char *file;
};

class FixtureFormats : public ::testing::TestWithParam<TFixtureCase>
{
};

TEST_P(FixtureFormats, PlanSheetReadsValuesAndUsedRange)
{
    TXLShelper xls;
    ASSERT_TRUE(xls.LoadFromFile(Fixture(QString::fromLatin1(GetParam().file))))
        << xls.LastError().toStdString();
    ASSERT_EQ(xls.SheetCount(), 2);
    xls.SelectSheet(1);
    ASSERT_NE(xls.CurrentSheet(), nullptr);
    EXPECT_EQ(xls.CurrentSheet()->Name, QStringLiteral("教学计划"));
    // Styled empty cells in row 7 and column V lie outside the used range.
    EXPECT_EQ(xls.UsedRowCount(), 6);
    EXPECT_EQ(xls.UsedColCount(), 20);
    EXPECT_EQ(xls.LastRowIndex(), 5);
    EXPECT_EQ(xls.LastColIndex(), 19);
    EXPECT_EQ(xls.GetCellText(1, 5), QStringLiteral("课程名称"));
    EXPECT_EQ(xls.GetCellText(2, 3), QStringLiteral("1班")); // runs "1" + "班"
    EXPECT_EQ(xls.GetCellText(2, 8), QStringLiteral("5"));   // 5 shown as "5.00"
    EXPECT_EQ(xls.GetCellInt(2, 8), 5);
    EXPECT_EQ(xls.GetCellText(4, 8), QStringLiteral("2.5"));
    EXPECT_EQ(xls.GetCellInt(4, 8), 0);
    EXPECT_EQ(xls.GetCellText(3, 5), QStringLiteral("数学&物理"));
    EXPECT_EQ(xls.GetCellText(5, 1), QString()); // the empty plan row
    EXPECT_EQ(xls.GetCellText(6, 18), QStringLiteral("操场"));
}

TEST_P(FixtureFormats, SecondSheetDatesAndNumbers)
{
    TXLShelper xls;
    ASSERT_TRUE(xls.LoadFromFile(Fixture(QString::fromLatin1(GetParam().file))));
    xls.SelectSheet(2);
    ASSERT_NE(xls.CurrentSheet(), nullptr);
    EXPECT_EQ(xls.CurrentSheet()->Name, QStringLiteral("格式 Sheet"));
    EXPECT_EQ(xls.GetCellText(1, 2), QStringLiteral("2026-09-01")); // yyyy\-mm\-dd
    EXPECT_EQ(xls.GetCellText(1, 3), QStringLiteral("2026-09-01 08:30:15"));
    EXPECT_EQ(xls.GetCellText(1, 4), QStringLiteral("07:45:00"));
    EXPECT_EQ(xls.GetCellText(2, 2), QStringLiteral("5"));
    EXPECT_EQ(xls.GetCellText(2, 4), QStringLiteral("-3"));
    EXPECT_EQ(xls.GetCellText(3, 1), QStringLiteral("合并"));
    EXPECT_EQ(xls.GetCellText(4, 4), QStringLiteral("他说\"select\""));
}

INSTANTIATE_TEST_SUITE_P(Both, FixtureFormats,
                         ::testing::Values(TFixtureCase{"plan_list.xlsx"}, TFixtureCase{"plan_list.xls"}),
                         [](const auto &info) {
                             return QString::fromLatin1(info.param.file).replace('.', '_').toStdString();
                         });

TEST(XlsxFixture, MergeAndStylesOfTheOfficeSuite)
{
    TXLShelper xls;
    ASSERT_TRUE(xls.LoadFromFile(Fixture(QStringLiteral("plan_list.xlsx"))));
    xls.SelectSheet(2);
    const TXLSheet *sheet = xls.CurrentSheet();
    ASSERT_EQ(sheet->Merges.size(), 1);
    const TXLRange m = sheet->Merges.first();
    EXPECT_EQ(QList<int>({m.row1, m.col1, m.row2, m.col2}), QList<int>({2, 0, 3, 2}));
    // Covered cells read empty, or as the merge's value when asked.
    EXPECT_EQ(xls.GetCellText(4, 2), QString());
    xls.FillMergedCells = true;
    EXPECT_EQ(xls.GetCellText(4, 2), QStringLiteral("合并"));
    EXPECT_EQ(xls.GetCellText(4, 4), QStringLiteral("他说\"select\"")); // outside: unchanged
    // Number format and bold font as stored.
    const TXLWorkbook &book = xls.Workbook();
    EXPECT_EQ(book.Style(xls.GetCell(2, 2)->style).numFormat, QStringLiteral("0.00"));
    EXPECT_EQ(book.Style(xls.GetCell(1, 2)->style).numFormat, QStringLiteral("yyyy\\-mm\\-dd"));
    EXPECT_TRUE(book.Style(xls.GetCell(4, 4)->style).bold);
    // Column A is twice as wide as B (5.08 cm against 2.54 cm); the suite
    // counts widths in its own font's digits, so points come out smaller.
    ASSERT_TRUE(sheet->ColWidths.contains(0) && sheet->ColWidths.contains(1));
    EXPECT_NEAR(sheet->ColWidths.value(0) / sheet->ColWidths.value(1), 2, 0.05);
    EXPECT_GT(sheet->ColWidths.value(1), 50);
    EXPECT_LT(sheet->ColWidths.value(1), 75);
}

TEST(XlsxFixture, StreamReadsLikeTheFile)
{
    for (const char *name : {"plan_list.xlsx", "plan_list.xls"}) {
        QFile f(Fixture(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QBuffer buffer;
        buffer.setData(f.readAll());
        buffer.open(QIODevice::ReadOnly);
        TXLShelper xls;
        ASSERT_TRUE(xls.LoadFromStream(buffer)) << name << xls.LastError().toStdString();
        xls.SelectSheet(1);
        EXPECT_EQ(xls.GetCellText(2, 3), QStringLiteral("1班")) << name;
    }
}

TEST(XlsxFixture, ContentDecidesNotTheName)
{
    QTemporaryDir dir;
    const struct {
        const char *from, *to;
    } cases[] = {
        {"plan_list.xlsx", "看似.xls"}, {"plan_list.xls", "看似.xlsx"}, {"plan_list.xlsx", "无扩展名"}};
    for (const auto &c : cases) {
        const QString copy = dir.filePath(QString::fromUtf8(c.to));
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(Fixture(QString::fromLatin1(c.from)), copy));
        TXLShelper xls;
        ASSERT_TRUE(xls.LoadFromFile(copy)) << c.to << xls.LastError().toStdString();
        xls.SelectSheet(1);
        EXPECT_EQ(xls.GetCellText(2, 3), QStringLiteral("1班")) << c.to;
    }
}

} // namespace
