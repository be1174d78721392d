#pragma once
// How a written xlsx worksheet prints, read from its XML in the package:
// what a spreadsheet program uses when it prints the sheet.
#include "core/xls/ZipArchive.h"

#include <QFile>
#include <QList>
#include <QXmlStreamReader>

struct TPrintedPages {
    bool Read = false;
    bool Landscape = false;
    bool FitToPage = false; // scaling to a number of pages is on
    int Wide = 1, Tall = 1; // pages across and down when FitToPage (absent: 1)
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
        } else if (r.name() == QLatin1String("rowBreaks"))
            inRowBreaks = true;
        else if (inRowBreaks && r.name() == QLatin1String("brk"))
            p.BreaksAbove << a.value(QLatin1String("id")).toInt(); // break after 1-based row id
    }
    return p;
}
