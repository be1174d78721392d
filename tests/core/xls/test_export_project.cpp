// ExportDataset with the data centre answering the decimals of a field.
#include "support/ProjectFixture.h"

#include "core/xls/XLShelper.h"

namespace
{

class ExportWithProject : public ProjectFixture
{
};

TEST_F(ExportWithProject, WeeklyHoursGetOneDecimal)
{
    TQMemTable data;
    data.AddField(QStringLiteral("weekly_class_hours"), ftFloat);
    data.AddField(QStringLiteral("score"), ftFloat);
    data.Open();
    // Both fields are ftFloat and hold 2.5, so neither type nor value can explain different
    // formats below.
    data.AppendRecord({2.5, 2.5});
    TXLShelper xls;
    xls.FixedFileMode = true;
    xls.FixedFileName = dir.filePath(QStringLiteral("hours.xlsx"));
    ASSERT_TRUE(xls.ExportDataset(data, nullptr, QString(), false, true, QString()));
    // A fresh helper reads the file back, so the checks see what was saved, not what xls still
    // holds.
    TXLShelper in;
    ASSERT_TRUE(in.LoadFromFile(xls.SavedFileName()));
    in.SelectSheet(1);
    // The only record lands in row 2, with columns in AddField order.
    EXPECT_EQ(in.Workbook().Style(in.GetCell(2, 1)->style).numFormat, QStringLiteral("#,##0.0"));
    EXPECT_EQ(in.Workbook().Style(in.GetCell(2, 2)->style).numFormat, QStringLiteral("#,##0.00"));
    EXPECT_EQ(in.GetCellText(2, 1), QStringLiteral("2.5"));
}

} // namespace
