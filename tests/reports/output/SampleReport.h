/*
 * Assembles a report template in code, feeds it from two in-memory tables and has
 * TReportLayout::Build turn it into finished pages. The class table drives the master band, and
 * the lesson table follows it through id and order_id. The export tests compare their output with
 * the same name and lesson functions, so the sizes, joins and texts chosen here are also behind
 * the row, column and merge numbers expected there.
 */
#pragma once
// A small built report for the export tests: a page per class, each with a
// title and a timetable-shaped table (a joined corner under a diagonal
// header, a caption joined over two rows, lesson cells bound to fields).
#include "reports/engine/ReportLayout.h"

#include <gtest/gtest.h>

// Also the page count. The PDF test spells out 3 in its pattern, so a change here must be made
// there too.
inline constexpr int kSampleClasses = 3;

inline QString SampleClassName(int i)
{
    return QStringLiteral("初一(%1)班").arg(i + 1);
}
// The lesson of class i in period p (0, 1) on weekday w (0, 1).
inline QString SampleLesson(int i, int p, int w)
{
    // The class number shifts the subjects, so pages differ: class 1, period 1, weekday 1 gives
    // (2+1+1) % 4 = 0, the first subject, followed by a line break and 张1.
    static const char *names[] = {"语文", "数学", "英语", "物理"};
    return QString::fromUtf8(names[(p * 2 + w + i) % 4]) + QStringLiteral("\r\n张%1").arg(i);
}

inline TReportDocument SampleReport()
{
    constexpr double U = kReportUnitsPerMm;
    TReportTableSource classes(QStringLiteral("课程表"), {QStringLiteral("id"), QStringLiteral("name")});
    TReportTableSource cells(QStringLiteral("课程表明细"),
                             {QStringLiteral("order_id"), QStringLiteral("cell1"), QStringLiteral("cell2"),
                              QStringLiteral("cell3"), QStringLiteral("cell4")});
    for (int i = 0; i < kSampleClasses; ++i) {
        classes.AppendRow({i + 1, SampleClassName(i)});
        // The order is cell1 to cell4 by period and then weekday, which the binding below repeats
        // as p * 2 + w + 1.
        cells.AppendRow({i + 1, SampleLesson(i, 0, 0), SampleLesson(i, 0, 1), SampleLesson(i, 1, 0),
                         SampleLesson(i, 1, 1)});
    }
    TReportData data;
    // Holds the addresses of the two local tables, so they must exist until Build has run.
    data.Sources = {&classes, &cells};
    // The comma and the quotes make the CSV export quote this text.
    data.Variables.insert(QStringLiteral("学校名称"), QStringLiteral("演示中学, \"实验\"校区"));

    TReportTemplate r;
    TReportBand master;
    master.Kind = TReportBandKind::MasterData;
    master.DataSet = QStringLiteral("课程表");
    master.StartNewPage = true;
    // The band is 8 mm taller than the title, which leaves the empty row that the cell grid shows
    // between title and table.
    master.Height = 20 * U;
    TReportObject title;
    title.Left = 0;
    // Equal to the column widths 10 + 20 + 45 + 45, so the title spans exactly the four table
    // columns.
    title.Width = 120 * U;
    title.Height = 12 * U;
    title.Content.Text = QStringLiteral("[学校名称] [课程表.name]");
    title.Content.Font.Size = 14;
    title.Content.Font.Bold = true;
    title.Content.Align = Qt::AlignHCenter | Qt::AlignVCenter;
    master.Objects.append(title);
    TReportBand detail;
    detail.Kind = TReportBandKind::DetailData;
    detail.DataSet = QStringLiteral("课程表明细");
    detail.MasterField = QStringLiteral("id");
    detail.DetailField = QStringLiteral("order_id");
    detail.Height = 80 * U;
    TReportObject table;
    table.Kind = TReportObjectKind::Table;
    table.Name = QStringLiteral("TimeTable");
    TReportTable &t = table.Table;
    t.SetColumnCount(4);
    t.SetRowCount(3);
    const double widths[] = {10, 20, 45, 45};
    for (int c = 0; c < 4; ++c)
        t.SetColumnWidth(c, widths[c] * U);
    for (int row = 0; row < 3; ++row)
        t.SetRowHeight(row, 20 * U);
    auto header = [&t](int row, int col, const QString &text) {
        TReportTableCell *cell = t.EditCell(row, col);
        cell->Content.Text = text;
        cell->Content.Align = Qt::AlignCenter;
    };
    header(0, 2, QStringLiteral("星期一"));
    header(0, 3, QStringLiteral("星期二"));
    header(1, 0, QStringLiteral("上\r\n午"));
    header(1, 1, QStringLiteral("第1节"));
    header(2, 1, QStringLiteral("第2节"));
    // Takes column before row, unlike EditCell: column 0 from row 1 to row 2, the caption over
    // both periods.
    t.JoinCells(0, 1, 0, 2);
    for (int p = 0; p < 2; ++p)
        for (int w = 0; w < 2; ++w) {
            TReportTableCell *cell = t.EditCell(p + 1, w + 2);
            cell->Content.DataSet = QStringLiteral("课程表明细");
            cell->Content.DataField = QStringLiteral("cell%1").arg(p * 2 + w + 1);
            cell->Content.Align = Qt::AlignCenter;
        }
    detail.Objects.append(table);
    TReportObject diagonal;
    diagonal.Kind = TReportObjectKind::Diagonal;
    diagonal.Name = QStringLiteral("TimeTableCell0");
    // As wide as the first two columns and as high as the header row, so it covers exactly the
    // table's corner.
    diagonal.Width = 30 * U;
    diagonal.Height = 20 * U;
    diagonal.Content.Text = QStringLiteral("星期;    课程;节次");
    diagonal.Content.Font.Size = 8;
    diagonal.Frame.Sides = fsAll;
    detail.Objects.append(diagonal);
    r.Bands = {master, detail};

    TReportDocument doc;
    QString error;
    // An EXPECT, because the function returns a value; after a failure the document is still
    // returned.
    EXPECT_TRUE(TReportLayout::Build(r, data, doc, error)) << error.toStdString();
    return doc;
}
