#pragma once
// How a written xlsx worksheet prints, read from its XML in the package:
// what a spreadsheet program uses when it prints the sheet, and the notes
// of its cells.
#include "core/xls/XLShelper.h"
#include "core/xls/XLWorkbook.h"
#include "core/xls/ZipArchive.h"
#include "timetable/export/WorkbookCellFit.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QPair>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>

struct TPrintedPages {
    bool Read = false;
    bool PrintArea = false; // the sheet names the cells that print
    bool Landscape = false;
    bool FitToPage = false; // scaling to a number of pages is on
    int Wide = 1, Tall = 1; // pages across and down when FitToPage (absent: 1)
    int Scale = 100;        // percent, when not FitToPage
    QList<int> BreaksAbove; // 0-based rows a manual page break starts
};

// sheet counts from 1 as in the package's names.
inline TPrintedPages ReadPrintedPages(const QString &file, int sheet = 1)
{
    TPrintedPages p;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return p;
    const QByteArray package = f.readAll(); // outlives the archive reading it
    TZipArchive zip(package);
    QByteArray xml;
    if (!zip.IsOpen() || !zip.Read("xl/worksheets/sheet" + QByteArray::number(sheet) + ".xml", xml, 64 << 20))
        return p;
    p.Read = true;
    QByteArray names;
    if (zip.Read("xl/workbook.xml", names, 1 << 20))
        p.PrintArea = names.contains("_xlnm.Print_Area") &&
                      names.contains("localSheetId=\"" + QByteArray::number(sheet - 1) + "\"");
    QXmlStreamReader r(xml);
    bool inRowBreaks = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isEndElement() && r.name() == QLatin1String("rowBreaks"))
            inRowBreaks = false;
        if (!r.isStartElement())
            continue;
        const auto a = r.attributes();
        if (r.name() == QLatin1String("pageSetUpPr"))
            p.FitToPage = a.value(QLatin1String("fitToPage")) == QLatin1String("1");
        else if (r.name() == QLatin1String("pageSetup")) {
            p.Landscape = a.value(QLatin1String("orientation")) == QLatin1String("landscape");
            if (a.hasAttribute(QLatin1String("fitToWidth")))
                p.Wide = a.value(QLatin1String("fitToWidth")).toInt();
            if (a.hasAttribute(QLatin1String("fitToHeight")))
                p.Tall = a.value(QLatin1String("fitToHeight")).toInt();
            if (a.hasAttribute(QLatin1String("scale")))
                p.Scale = a.value(QLatin1String("scale")).toInt();
        } else if (r.name() == QLatin1String("rowBreaks"))
            inRowBreaks = true;
        else if (inRowBreaks && r.name() == QLatin1String("brk"))
            p.BreaksAbove << a.value(QLatin1String("id")).toInt(); // break after 1-based row id
    }
    return p;
}

// The notes of a sheet's cells, (row, column) from 0 -> text, found through
// the sheet's relations as spreadsheet programs find them.
inline QHash<QPair<int, int>, QString> ReadNotes(const QString &file, int sheet = 1)
{
    QHash<QPair<int, int>, QString> notes;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return notes;
    const QByteArray package = f.readAll();
    TZipArchive zip(package);
    QByteArray rels, xml;
    if (!zip.Read("xl/worksheets/_rels/sheet" + QByteArray::number(sheet) + ".xml.rels", rels, 1 << 20))
        return notes;
    QString target;
    for (QXmlStreamReader r(rels); !r.atEnd();)
        if (r.readNext() == QXmlStreamReader::StartElement &&
            r.attributes().value(QLatin1String("Type")).endsWith(QLatin1String("/comments")))
            target = r.attributes().value(QLatin1String("Target")).toString();
    if (target.isEmpty() ||
        !zip.Read("xl/" + target.mid(target.lastIndexOf(QLatin1Char('/')) + 1).toUtf8(), xml, 64 << 20))
        return notes;
    QPair<int, int> cell{-1, -1};
    for (QXmlStreamReader r(xml); !r.atEnd();) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("comment")) {
            const QString ref = r.attributes().value(QLatin1String("ref")).toString();
            int col = 0, k = 0;
            for (; k < ref.size() && ref.at(k).isLetter(); ++k)
                col = col * 26 + (ref.at(k).unicode() - 'A' + 1);
            cell = {ref.mid(k).toInt() - 1, col - 1};
            notes.insert(cell, QString());
        } else if (r.isStartElement() && r.name() == QLatin1String("t") && cell.first >= 0) {
            notes[cell] += r.readElementText();
        }
    }
    return notes;
}

// The page a printed timetable has inside the workbook's default margins: A4
// landscape less 0.7 inch left and right, 0.75 inch top and bottom (points).
inline constexpr double kPrintedPageWidth = (297 / 25.4 - 1.4) * 72;
inline constexpr double kPrintedPageHeight = (210 / 25.4 - 1.5) * 72;

// The width of a read-back sheet's used columns as a spreadsheet program on
// this computer shows them and the height of its tallest run of rows
// between two page breaks (the sized rows after the last break with them),
// in points; the smallest text a cell holding one is written in.
struct TPrintedBlocks {
    double Width = 0, Tallest = 0;
    double SmallestText = 0;
    double TallestRow = 0;
};
inline TPrintedBlocks MeasurePrintedBlocks(const TXLWorkbook &book, const TXLSheet &ws,
                                           const QList<int> &breaksAbove)
{
    TPrintedBlocks b;
    for (int c = 0; c < ws.UsedColCount(); ++c)
        b.Width += WorkbookCellFit::ShownColumnPoints(ws.ColWidths.value(c, 48));
    for (const auto &[key, cell] : ws.Cells()) {
        const double size = book.Style(cell.style).fontSize;
        if (cell.HasValue() && (b.SmallestText == 0 || (size > 0 ? size : 11) < b.SmallestText))
            b.SmallestText = size > 0 ? size : 11;
    }
    for (double h : ws.RowHeights)
        b.TallestRow = std::max(b.TallestRow, h);
    QList<int> starts{0};
    starts << breaksAbove;
    for (int k = 0; k < starts.size(); ++k) {
        // Rows of blank cells with borders print too.
        const int last =
            std::max(ws.UsedRowCount(), ws.RowHeights.isEmpty() ? 0 : ws.RowHeights.lastKey() + 1);
        const int end = k + 1 < starts.size() ? starts[k + 1] : last;
        double height = 0;
        for (int r = starts[k]; r < end; ++r)
            height += ws.RowHeights.value(r, 15);
        b.Tallest = std::max(b.Tallest, height);
    }
    return b;
}

// Printed at the sheet's own scale, one page wide, every text at 6 points or
// more on paper, no row taller than a workbook takes, and only the
// timetables' cells printing (not the notes beside them). With onePageEach,
// every run of rows between two breaks (one timetable) fits a page and no
// larger scale up to 100 % would.
inline void ExpectPrintedReadably(const QString &file, int sheet, bool onePageEach)
{
    const TPrintedPages pages = ReadPrintedPages(file, sheet);
    ASSERT_TRUE(pages.Read) << file.toStdString();
    EXPECT_TRUE(pages.Landscape);
    EXPECT_FALSE(pages.FitToPage); // fitting to pages would scale the sheet as the program likes
    EXPECT_TRUE(pages.PrintArea);
    TXLShelper back;
    ASSERT_TRUE(back.LoadFromFile(file)) << back.LastError().toStdString();
    back.SelectSheet(sheet);
    const TPrintedBlocks b = MeasurePrintedBlocks(back.Workbook(), *back.CurrentSheet(), pages.BreaksAbove);
    const double scale = pages.Scale / 100.0, larger = (pages.Scale + 1) / 100.0;
    EXPECT_LE(b.Width * scale, kPrintedPageWidth) << pages.Scale;
    EXPECT_GE(b.SmallestText * scale, 6 - 1e-9) << b.SmallestText << " pt at " << pages.Scale << " %";
    EXPECT_LE(b.TallestRow, kXLMostRowPoints);
    if (!onePageEach)
        return;
    EXPECT_LE(b.Tallest * scale, kPrintedPageHeight) << pages.Scale;
    const bool roomForMore =
        b.Tallest * larger <= kPrintedPageHeight * 0.9 && b.Width * larger <= kPrintedPageWidth * 0.9;
    EXPECT_TRUE(pages.Scale == 100 || !roomForMore) << pages.Scale;
}
