// A template holding a grid object, stored and previewed through the print
// service: the service's cell store is what it prints.
#include "reports/service/ServiceFixture.h"

#include "reports/engine/ReportGrid.h"

#include <gtest/gtest.h>

namespace
{
QByteArray GridTemplateBlob()
{
    TReportTemplate t;
    TReportBand band;
    band.Kind = TReportBandKind::MasterData;
    band.Height = 5 * kReportUnitsPerMm;
    TReportObject grid = NewReportGridObject();
    grid.Width = 60 * kReportUnitsPerMm;
    grid.Height = 5 * kReportUnitsPerMm;
    // The scale multiplies each cell's font size, so the 9 set on the first cell below has to come
    // out as 18.
    grid.FontSaled = 2;
    band.Objects << grid;
    t.Bands << band;
    return PackReportTemplate(t);
}
} // namespace

class GridPrint : public ServiceFixture
{
};

TEST_F(GridPrint, ThePreviewShowsTheServicesCellStore)
{
    const QByteArray blob = GridTemplateBlob();
    const int id = addTemplate(QStringLiteral("classtimetable"), S("动态表格"), 0, {}, &blob);

    // Empty store: the page holds nothing of the grid.
    EXPECT_TRUE(PrintApiShowOrDesignReport(id, S("表格"), false, false, false, QString(), QString()));
    ASSERT_EQ(ui->Outputs.size(), 1) << ui->Messages.join('|').toStdString();
    EXPECT_TRUE(pageTexts(ui->Outputs.last().Doc, 0).isEmpty());

    // This is a reference to the store the service itself holds, so what is set here shows up in
    // the next preview without being handed over. The template and its id stay the same between
    // the two previews; the cells alone make the difference.
    TGridCellData &cells = service->GridCellData();
    cells.SetSize(1, 2);
    cells.SetColumnWidth(0, 100);
    cells.SetColumnWidth(1, 80);
    cells.SetRowHeight(0, 30);
    TCellData a;
    a.Value = S("语文");
    a.FontSize = 9;
    TCellData b;
    b.Value = 1234.5;
    // Flag 1 asks for grouped digits and two decimals: 1234.5 prints as "1,234.50". The first cell
    // leaves the flag at its default and prints its text as it is.
    b.NumberFlag = 1;
    cells.SetCell(0, 0, a);
    cells.SetCell(0, 1, b);
    EXPECT_TRUE(PrintApiShowOrDesignReport(id, S("表格"), false, false, false, QString(), QString()));
    // The recorder keeps the output of the earlier preview too, so the new one is the second and
    // is read with last().
    ASSERT_EQ(ui->Outputs.size(), 2);
    const TReportDocument &doc = ui->Outputs.last().Doc;
    EXPECT_EQ(pageTexts(doc, 0), (QStringList{S("语文"), QStringLiteral("1,234.50")}));
    EXPECT_EQ(doc.Pages[0].Items[0].FontSize, 18);
    cells.Clear();
}
