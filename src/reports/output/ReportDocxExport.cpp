/*
 * Writes a report as a Word document: a zip package of three parts, with one fixed-layout table
 * per page. DocumentXml builds the grid of each page and hands it to Table, which writes the
 * borders and a paragraph for each cell, then closes the body with the page size and margins.
 * WriteReportDocx packs the parts into a temporary file and commits it only after the zip is
 * closed. Element order matters throughout, since WordprocessingML prescribes the sequence of
 * child elements.
 */
#include "reports/output/ReportCellGrid.h"
#include "reports/output/ReportExportWriters.h"

#include "core/util/ReplacingFile.h"

#include <QFile>
#include <QXmlStreamWriter>

#include <zip.h>

#include <algorithm>
#include <cmath>

namespace
{
// Report units are 1/96 inch; WordprocessingML measures in twips (1/1440 inch).
constexpr double kTwipsPerUnit = 15.0;
constexpr double kTwipsPerMm = 1440.0 / 25.4;

// Rounds to whole twips: 10.5 units are 157.5 twips and give "158".
QString Twips(double units)
{
    return QString::number(qRound(units * kTwipsPerUnit));
}

const QString W = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");

// sides is a bit mask. With 3, left and top are drawn, while bottom and right are written as
// "nil", so no side is left to a default.
void Borders(QXmlStreamWriter &w, int sides)
{
    // Listed in the order the schema wants inside w:tcBorders, not in the order of the bits.
    static const struct {
        int bit;
        const char *name;
    } all[] = {{2, "top"}, {1, "left"}, {8, "bottom"}, {4, "right"}};
    w.writeStartElement(QStringLiteral("w:tcBorders"));
    for (const auto &s : all) {
        w.writeEmptyElement(QStringLiteral("w:") + QLatin1String(s.name));
        if (sides & s.bit) {
            w.writeAttribute(QStringLiteral("w:val"), QStringLiteral("single"));
            // Border widths count eighths of a point, so 4 is half a point.
            w.writeAttribute(QStringLiteral("w:sz"), QStringLiteral("4"));
            w.writeAttribute(QStringLiteral("w:color"), QStringLiteral("000000"));
        } else {
            w.writeAttribute(QStringLiteral("w:val"), QStringLiteral("nil"));
        }
    }
    w.writeEndElement();
}

// Also called with an empty text, because a table cell must hold at least one paragraph. Without
// an item the paragraph gets no alignment, spacing or font.
void Paragraph(QXmlStreamWriter &w, const QString &text, const TReportItem *item)
{
    w.writeStartElement(QStringLiteral("w:p"));
    if (item) {
        const int code = ReportAlignmentCode(item->Align);
        static const char *jc[] = {"left", "center", "right"};
        w.writeStartElement(QStringLiteral("w:pPr"));
        w.writeEmptyElement(QStringLiteral("w:spacing"));
        // Spacing from the default style would take room in rows whose height is fixed.
        w.writeAttribute(QStringLiteral("w:before"), QStringLiteral("0"));
        w.writeAttribute(QStringLiteral("w:after"), QStringLiteral("0"));
        w.writeEmptyElement(QStringLiteral("w:jc"));
        w.writeAttribute(QStringLiteral("w:val"), QString::fromLatin1(jc[code % 3]));
        w.writeEndElement();
    }
    if (!text.isEmpty()) {
        w.writeStartElement(QStringLiteral("w:r"));
        if (item) {
            w.writeStartElement(QStringLiteral("w:rPr"));
            w.writeEmptyElement(QStringLiteral("w:rFonts"));
            w.writeAttribute(QStringLiteral("w:ascii"), item->Family);
            w.writeAttribute(QStringLiteral("w:hAnsi"), item->Family);
            // Chinese characters take their font from this attribute, not from w:ascii or w:hAnsi.
            w.writeAttribute(QStringLiteral("w:eastAsia"), item->Family);
            if (item->Bold)
                w.writeEmptyElement(QStringLiteral("w:b"));
            if (item->Italic)
                w.writeEmptyElement(QStringLiteral("w:i"));
            w.writeEmptyElement(QStringLiteral("w:sz"));
            // Font sizes are given in half points: 10.5 points become 21.
            w.writeAttribute(QStringLiteral("w:val"), QString::number(qRound(item->FontSize * 2)));
            w.writeEndElement();
        }
        QString normal = text;
        // A line break inside w:t would show as a space, so the text is cut at the breaks and
        // joined again with w:br. Folding "\r\n" first keeps stray carriage returns out of the
        // pieces.
        normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        const QStringList lines = normal.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                w.writeEmptyElement(QStringLiteral("w:br"));
            w.writeStartElement(QStringLiteral("w:t"));
            // Without this, Word drops spaces at the start and end of a piece.
            w.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
            w.writeCharacters(lines[i]);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
}

// Walks every grid position row by row. A cell joined over several rows must be written again in
// each of them, so the owner map is built first to tell which cell covers a position, or null for
// a gap.
void Table(QXmlStreamWriter &w, const TReportCellGrid &grid)
{
    const int rows = grid.RowCount(), cols = grid.ColumnCount();
    // Which cell covers each position.
    QVector<const TReportGridCell *> owner(rows * cols, nullptr);
    // The spans don't overlap, as BuildReportCellGrid refuses occupied positions, so each entry is
    // set at most once. The pointers stay valid because the grid is not changed here.
    for (const TReportGridCell &cell : grid.Cells)
        for (int r = cell.Row; r < cell.Row + cell.RowSpan; ++r)
            for (int c = cell.Col; c < cell.Col + cell.ColSpan; ++c)
                owner[r * cols + c] = &cell;
    double total = 0;
    for (double width : grid.ColumnWidths)
        total += width;
    w.writeStartElement(QStringLiteral("w:tbl"));
    w.writeStartElement(QStringLiteral("w:tblPr"));
    w.writeEmptyElement(QStringLiteral("w:tblW"));
    w.writeAttribute(QStringLiteral("w:w"), Twips(total));
    w.writeAttribute(QStringLiteral("w:type"), QStringLiteral("dxa"));
    w.writeEmptyElement(QStringLiteral("w:tblLayout"));
    // Fixed layout keeps Word from resizing the columns to fit their text.
    w.writeAttribute(QStringLiteral("w:type"), QStringLiteral("fixed"));
    w.writeStartElement(QStringLiteral("w:tblCellMar"));
    for (const char *side : {"left", "right"}) {
        w.writeEmptyElement(QStringLiteral("w:") + QLatin1String(side));
        w.writeAttribute(QStringLiteral("w:w"), QStringLiteral("30"));
        w.writeAttribute(QStringLiteral("w:type"), QStringLiteral("dxa"));
    }
    w.writeEndElement();
    w.writeEndElement();
    // These are the columns that w:gridSpan counts below.
    w.writeStartElement(QStringLiteral("w:tblGrid"));
    for (double width : grid.ColumnWidths) {
        w.writeEmptyElement(QStringLiteral("w:gridCol"));
        w.writeAttribute(QStringLiteral("w:w"), Twips(width));
    }
    w.writeEndElement();
    for (int r = 0; r < rows; ++r) {
        w.writeStartElement(QStringLiteral("w:tr"));
        w.writeStartElement(QStringLiteral("w:trPr"));
        w.writeEmptyElement(QStringLiteral("w:trHeight"));
        w.writeAttribute(QStringLiteral("w:val"), Twips(grid.RowHeights[r]));
        // An exact height keeps the page's proportions; text that needs more room is cut off
        // instead of stretching the row.
        w.writeAttribute(QStringLiteral("w:hRule"), QStringLiteral("exact"));
        w.writeEndElement();
        // The step is the span of the cell written. A cell at row 0, column 1 that spans 2 x 2 is
        // written at column 1 in rows 0 and 1, and both times the loop goes on at column 3.
        for (int c = 0; c < cols;) {
            const TReportGridCell *cell = owner[r * cols + c];
            // A gap is written as a single empty cell without borders, so that later cells keep
            // their columns.
            const int span = cell ? cell->ColSpan : 1;
            double width = 0;
            for (int k = c; k < c + span; ++k)
                width += grid.ColumnWidths[k];
            w.writeStartElement(QStringLiteral("w:tc"));
            w.writeStartElement(QStringLiteral("w:tcPr"));
            w.writeEmptyElement(QStringLiteral("w:tcW"));
            w.writeAttribute(QStringLiteral("w:w"), Twips(width));
            w.writeAttribute(QStringLiteral("w:type"), QStringLiteral("dxa"));
            if (span > 1) {
                w.writeEmptyElement(QStringLiteral("w:gridSpan"));
                w.writeAttribute(QStringLiteral("w:val"), QString::number(span));
            }
            const bool head = cell && cell->Row == r;
            // "restart" opens a vertical join; the same element without a value continues it in
            // the rows below.
            if (cell && cell->RowSpan > 1) {
                w.writeEmptyElement(QStringLiteral("w:vMerge"));
                if (head)
                    w.writeAttribute(QStringLiteral("w:val"), QStringLiteral("restart"));
            }
            Borders(w, cell ? cell->Item->FrameSides : 0);
            if (cell) {
                const int code = ReportAlignmentCode(cell->Item->Align);
                static const char *valign[] = {"top", "center", "bottom"};
                w.writeEmptyElement(QStringLiteral("w:vAlign"));
                w.writeAttribute(QStringLiteral("w:val"), QString::fromLatin1(valign[code / 3]));
            }
            w.writeEndElement();
            // Only the first row of a join carries the text; its continuation rows get an empty
            // paragraph.
            Paragraph(w, head ? cell->Text : QString(), cell ? cell->Item : nullptr);
            w.writeEndElement();
            c += span;
        }
        w.writeEndElement();
    }
    w.writeEndElement();
}

QByteArray DocumentXml(const TReportDocument &doc)
{
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("w:document"));
    w.writeAttribute(QStringLiteral("xmlns:w"), W);
    w.writeStartElement(QStringLiteral("w:body"));
    // Tracks the smallest left and top of all items on all pages, which become the margins. The
    // table starts at its first grid line and doesn't hold the offset from the paper's edge
    // itself.
    double left = 1e9, top = 1e9;
    for (int p = 0; p < doc.Pages.size(); ++p) {
        const TReportCellGrid grid = BuildReportCellGrid(doc.Pages[p]);
        for (const TReportItem &item : doc.Pages[p].Items) {
            left = std::min(left, item.Rect.left());
            top = std::min(top, item.Rect.top());
        }
        if (p > 0) {
            // The paragraph with the page break also keeps two tables apart; Word joins tables
            // that directly follow each other.
            w.writeStartElement(QStringLiteral("w:p"));
            w.writeStartElement(QStringLiteral("w:r"));
            w.writeEmptyElement(QStringLiteral("w:br"));
            w.writeAttribute(QStringLiteral("w:type"), QStringLiteral("page"));
            w.writeEndElement();
            w.writeEndElement();
        }
        if (grid.RowCount() > 0)
            Table(w, grid);
    }
    // A body ends with a paragraph after its last table.
    Paragraph(w, QString(), nullptr);
    // Needs at least one page, which ExportReport checks beforehand. The document has a single
    // section, so the first page sets the paper size and margins for all.
    const TReportPage &first = doc.Pages.first();
    // Limits the margins to a third of the page. This also catches the start value 1e9 when there
    // are no items: a width of 900 units then gives 300.
    left = std::clamp(left, 0.0, first.Width / 3);
    top = std::clamp(top, 0.0, first.Height / 3);
    w.writeStartElement(QStringLiteral("w:sectPr"));
    w.writeEmptyElement(QStringLiteral("w:pgSz"));
    // 210 mm become 11906 twips.
    w.writeAttribute(QStringLiteral("w:w"), QString::number(qRound(first.WidthMm * kTwipsPerMm)));
    w.writeAttribute(QStringLiteral("w:h"), QString::number(qRound(first.HeightMm * kTwipsPerMm)));
    if (first.WidthMm > first.HeightMm)
        w.writeAttribute(QStringLiteral("w:orient"), QStringLiteral("landscape"));
    w.writeEmptyElement(QStringLiteral("w:pgMar"));
    w.writeAttribute(QStringLiteral("w:top"), Twips(top));
    w.writeAttribute(QStringLiteral("w:left"), Twips(left));
    // Bottom and right get half the opposite margin: a top of 60 units gives 900 twips above and
    // 450 below.
    w.writeAttribute(QStringLiteral("w:bottom"), Twips(top / 2));
    w.writeAttribute(QStringLiteral("w:right"), Twips(left / 2));
    w.writeAttribute(QStringLiteral("w:header"), QStringLiteral("0"));
    w.writeAttribute(QStringLiteral("w:footer"), QStringLiteral("0"));
    w.writeAttribute(QStringLiteral("w:gutter"), QStringLiteral("0"));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}

// The part name here, the target in kRels and the entry name in WriteReportDocx must agree, or
// Word can't find the document.
const char *kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "</Types>";
const char *kRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/></Relationships>";

// The entry is closed even if writing failed, which is why the close stands to the left of && ok.
// True means that opening, writing and closing all worked.
bool AddEntry(zipFile zip, const char *name, const QByteArray &data)
{
    zip_fileinfo info = {};
    if (zipOpenNewFileInZip64(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 0) != ZIP_OK)
        return false;
    const bool ok = zipWriteInFileInZip(zip, data.constData(), unsigned(data.size())) == ZIP_OK;
    return zipCloseFileInZip(zip) == ZIP_OK && ok;
}
} // namespace

// Returns false with error filled at the first step that fails. The order is fixed: open the
// target, build the zip under its temporary name, close the zip, commit.
bool WriteReportDocx(const TReportDocument &doc, const QString &fileName, QString &error)
{
    TReplacingFile target(fileName);
    QString reason;
    if (!target.Open(reason)) {
        error = ReportWriteFailedText(fileName, reason);
        return false;
    }
    zipFile zip = zipOpen64(QFile::encodeName(target.TempName()).constData(), APPEND_STATUS_CREATE);
    if (!zip) {
        error = ReportWriteFailedText(fileName, QStringLiteral("无法创建文件"));
        return false;
    }
    // The && chain stops at the first failed entry, so DocumentXml isn't even built after an
    // earlier failure.
    bool ok = AddEntry(zip, "[Content_Types].xml", QByteArray(kContentTypes)) &&
              AddEntry(zip, "_rels/.rels", QByteArray(kRels)) &&
              AddEntry(zip, "word/document.xml", DocumentXml(doc));
    // Closing writes the zip's central directory and frees the handle, so it runs after a failed
    // entry too and its own failure counts.
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    if (!ok) {
        error = ReportWriteFailedText(fileName, QStringLiteral("写入失败"));
        return false;
    }
    if (!target.Commit(reason)) {
        error = ReportWriteFailedText(fileName, reason);
        return false;
    }
    return true;
}
