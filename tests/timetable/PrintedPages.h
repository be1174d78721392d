#pragma once
// How a written xlsx worksheet prints, read from its XML in the package:
// what a spreadsheet program uses when it prints the sheet.
#include "core/xls/XLWorkbook.h"
#include "core/xls/ZipArchive.h"

#include <QFile>
#include <QList>
#include <QXmlStreamReader>

#include <algorithm>

struct TPrintedPages {
    bool Read = false;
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

// The page a printed timetable has inside the workbook's default margins: A4
// landscape less 0.7 inch left and right, 0.75 inch top and bottom (points).
inline constexpr double kPrintedPageWidth = (297 / 25.4 - 1.4) * 72;
inline constexpr double kPrintedPageHeight = (210 / 25.4 - 1.5) * 72;

// The width of a read-back sheet's used columns and the height of its
// tallest run of rows between two page breaks (the sized rows after the
// last break with them), in points as written.
struct TPrintedBlocks {
    double Width = 0, Tallest = 0;
};
inline TPrintedBlocks MeasurePrintedBlocks(const TXLSheet &ws, const QList<int> &breaksAbove)
{
    TPrintedBlocks b;
    for (int c = 0; c < ws.UsedColCount(); ++c)
        b.Width += ws.ColWidths.value(c, 48);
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
