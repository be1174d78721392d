/*
 * Turns a built report into one PDF, each report page on a sheet of its own size. WriteReportPdf
 * opens the save file, lets the PDF writer and painter stream pages into it, and commits only when
 * both are gone and no step has failed. ReportXmpMetadata builds the metadata packet in memory and
 * touches no file. The document must have at least one page, since the first sets the opening
 * layout.
 */
#include "reports/engine/ReportPainter.h"
#include "reports/output/ReportExportWriters.h"

#include "core/util/WholeFile.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QXmlStreamWriter>

namespace
{
constexpr int kPdfDpi = 300;

QPageSize PageSizeOf(const TReportPage &page)
{
    // ExactMatch keeps the page's own millimetres, where a fuzzy match could snap a nearly
    // standard size to the standard one. Width and height already carry a page's turn, so the
    // layouts stay Portrait.
    return QPageSize(QSizeF(page.WidthMm, page.HeightMm), QPageSize::Millimeter, QString(),
                     QPageSize::ExactMatch);
}
} // namespace

QByteArray ReportXmpMetadata(const TReportExportInfo &info)
{
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    // The packet opens with this instruction and no XML declaration, so writeStartDocument is not
    // called.
    w.writeProcessingInstruction(
        QStringLiteral("xpacket"),
        QStringLiteral("begin=\"%1\" id=\"W5M0MpCehiHzreSzNTczkc9d\"").arg(QChar(0xFEFF)));
    w.writeStartElement(QStringLiteral("x:xmpmeta"));
    w.writeAttribute(QStringLiteral("xmlns:x"), QStringLiteral("adobe:ns:meta/"));
    w.writeStartElement(QStringLiteral("rdf:RDF"));
    w.writeAttribute(QStringLiteral("xmlns:rdf"),
                     QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#"));
    w.writeStartElement(QStringLiteral("rdf:Description"));
    w.writeAttribute(QStringLiteral("rdf:about"), QString());
    w.writeAttribute(QStringLiteral("xmlns:dc"), QStringLiteral("http://purl.org/dc/elements/1.1/"));
    w.writeAttribute(QStringLiteral("xmlns:pdf"), QStringLiteral("http://ns.adobe.com/pdf/1.3/"));
    w.writeAttribute(QStringLiteral("xmlns:xmp"), QStringLiteral("http://ns.adobe.com/xap/1.0/"));
    // Title and description are language alternatives in XMP: the text needs an rdf:Alt with an
    // x-default entry. writeCharacters escapes signs such as & and <.
    auto alt = [&w](const QString &element, const QString &text) {
        w.writeStartElement(element);
        w.writeStartElement(QStringLiteral("rdf:Alt"));
        w.writeStartElement(QStringLiteral("rdf:li"));
        w.writeAttribute(QStringLiteral("xml:lang"), QStringLiteral("x-default"));
        w.writeCharacters(text);
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
    };
    alt(QStringLiteral("dc:title"), info.Title);
    alt(QStringLiteral("dc:description"), info.Title);
    w.writeStartElement(QStringLiteral("dc:creator"));
    w.writeStartElement(QStringLiteral("rdf:Seq"));
    w.writeTextElement(QStringLiteral("rdf:li"), info.Author);
    w.writeEndElement();
    w.writeEndElement();
    w.writeTextElement(QStringLiteral("pdf:Producer"), info.Producer);
    w.writeTextElement(QStringLiteral("xmp:CreatorTool"), info.Creator);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeProcessingInstruction(QStringLiteral("xpacket"), QStringLiteral("end=\"w\""));
    return xml;
}

bool WriteReportPdf(const TReportDocument &doc, const QString &fileName, const TReportExportInfo &info,
                    QString &error)
{
    // Written beside the target and renamed over it at the end: a failed
    // export leaves an earlier file of that name as it was. The PDF writer
    // does not look at what its writes answer; the file does.
    TWholeSaveFile file(fileName);
    QString why;
    if (!file.Open(why)) {
        error = ReportWriteFailedText(fileName, why);
        return false;
    }
    bool ok = true;
    {
        // Writer and painter live in this block only: they write to file and must be gone before
        // Commit puts it in place.
        QPdfWriter writer(&file);
        writer.setResolution(kPdfDpi);
        writer.setTitle(info.Title);
        writer.setCreator(info.Creator);
        writer.setDocumentXmpMetadata(ReportXmpMetadata(info));
        writer.setPageLayout(QPageLayout(PageSizeOf(doc.Pages.first()), QPageLayout::Portrait, QMarginsF()));
        QPainter painter;
        if (!painter.begin(&writer)) {
            ok = false;
        } else {
            for (int i = 0; i < doc.Pages.size(); ++i) {
                if (i > 0) {
                    // The size has to be set before newPage, which starts the sheet with the
                    // layout then in force.
                    writer.setPageLayout(
                        QPageLayout(PageSizeOf(doc.Pages[i]), QPageLayout::Portrait, QMarginsF()));
                    if (!writer.newPage()) {
                        ok = false;
                        break;
                    }
                }
                PaintReportPage(painter, doc.Pages[i]);
            }
            // Ending the painter writes the PDF's closing parts, so it comes before Commit; a
            // refused page passes here too.
            painter.end();
        }
    }
    if (!ok) {
        error = ReportWriteFailedText(fileName, file.errorString());
        return false; // the unfinished copy goes with the save file
    }
    if (!file.Commit(why)) {
        error = ReportWriteFailedText(fileName, why);
        return false;
    }
    return true;
}
