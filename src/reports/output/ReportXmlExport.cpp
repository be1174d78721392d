/*
 * Writes a report as an Excel 2003 XML workbook, one worksheet a page. WriteReportXml goes over
 * the pages twice: first it builds every cell grid and collects the distinct cell formats, then it
 * writes the styles followed by the sheets, whose cells refer to those styles by id. StyleKey ties
 * the two passes together, as the same key that registers a format finds its id again. The XML is
 * complete in memory before WriteReportFile gets it.
 */
#include "reports/output/ReportCellGrid.h"
#include "reports/output/ReportExportWriters.h"

#include <QHash>
#include <QXmlStreamWriter>

namespace
{
// Report units are 1/96 inch and the workbook wants points: a column 96 units wide becomes 72.00.
constexpr double kPointsPerUnit = 0.75;

// Has to cover each property WriteStyle writes. One left out would let two cells that differ in it
// share the style of whichever came first.
QString StyleKey(const TReportItem &item)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
        .arg(item.Family)
        .arg(item.FontSize)
        .arg(item.Bold)
        .arg(item.Italic)
        .arg(ReportAlignmentCode(item.Align))
        .arg(item.WordWrap)
        .arg(item.FrameSides);
}

void WriteStyle(QXmlStreamWriter &w, const QString &id, const TReportItem &item)
{
    static const char *horizontal[] = {"Left", "Center", "Right"};
    static const char *vertical[] = {"Top", "Center", "Bottom"};
    // The code counts three columns by three rows, 0 to 8: code 5 gives 5 % 3 = 2, Right, and 5 /
    // 3 = 1, Center. A code outside that range would read past the tables.
    const int code = ReportAlignmentCode(item.Align);
    w.writeStartElement(QStringLiteral("Style"));
    w.writeAttribute(QStringLiteral("ss:ID"), id);
    // Attributes written after writeEmptyElement still belong to that element until the next one
    // starts.
    w.writeEmptyElement(QStringLiteral("Alignment"));
    w.writeAttribute(QStringLiteral("ss:Horizontal"), QString::fromLatin1(horizontal[code % 3]));
    w.writeAttribute(QStringLiteral("ss:Vertical"), QString::fromLatin1(vertical[code / 3]));
    if (item.WordWrap)
        w.writeAttribute(QStringLiteral("ss:WrapText"), QStringLiteral("1"));
    w.writeStartElement(QStringLiteral("Borders"));
    // FrameSides is a sum of these bits: 5 is 1 + 4, a line at the left and one at the right.
    static const struct {
        int bit;
        const char *name;
    } sides[] = {{1, "Left"}, {2, "Top"}, {4, "Right"}, {8, "Bottom"}};
    for (const auto &side : sides)
        if (item.FrameSides & side.bit) {
            w.writeEmptyElement(QStringLiteral("Border"));
            w.writeAttribute(QStringLiteral("ss:Position"), QString::fromLatin1(side.name));
            w.writeAttribute(QStringLiteral("ss:LineStyle"), QStringLiteral("Continuous"));
            w.writeAttribute(QStringLiteral("ss:Weight"), QStringLiteral("1"));
        }
    w.writeEndElement();
    w.writeEmptyElement(QStringLiteral("Font"));
    w.writeAttribute(QStringLiteral("ss:FontName"), item.Family);
    w.writeAttribute(QStringLiteral("ss:Size"), QString::number(item.FontSize));
    if (item.Bold)
        w.writeAttribute(QStringLiteral("ss:Bold"), QStringLiteral("1"));
    if (item.Italic)
        w.writeAttribute(QStringLiteral("ss:Italic"), QStringLiteral("1"));
    w.writeEndElement();
}
} // namespace

bool WriteReportXml(const TReportDocument &doc, const QString &fileName, QString &error)
{
    QVector<TReportCellGrid> grids;
    QHash<QString, QString> styles; // key -> id
    // The hash has no order of its own, so this list keeps the styles as first met, s1, s2 and on.
    // It holds item pointers that WriteStyle reads after the loop, so the items must live until
    // then.
    QVector<QPair<QString, const TReportItem *>> styleOrder;
    for (const TReportPage &page : doc.Pages) {
        grids.append(BuildReportCellGrid(page));
        for (const TReportGridCell &cell : grids.last().Cells) {
            const QString key = StyleKey(*cell.Item);
            if (!styles.contains(key)) {
                const QString id = QStringLiteral("s%1").arg(styles.size() + 1);
                styles.insert(key, id);
                styleOrder.append({id, cell.Item});
            }
        }
    }
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeProcessingInstruction(QStringLiteral("mso-application"), QStringLiteral("progid=\"Excel.Sheet\""));
    w.writeStartElement(QStringLiteral("Workbook"));
    w.writeAttribute(QStringLiteral("xmlns"), QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet"));
    w.writeAttribute(QStringLiteral("xmlns:o"), QStringLiteral("urn:schemas-microsoft-com:office:office"));
    w.writeAttribute(QStringLiteral("xmlns:x"), QStringLiteral("urn:schemas-microsoft-com:office:excel"));
    w.writeAttribute(QStringLiteral("xmlns:ss"),
                     QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet"));
    w.writeStartElement(QStringLiteral("Styles"));
    for (const auto &s : styleOrder)
        WriteStyle(w, s.first, *s.second);
    w.writeEndElement();
    for (int p = 0; p < grids.size(); ++p) {
        const TReportCellGrid &grid = grids[p];
        w.writeStartElement(QStringLiteral("Worksheet"));
        // Numbered names keep the sheets distinct, which a workbook demands.
        w.writeAttribute(QStringLiteral("ss:Name"), QStringLiteral("第%1页").arg(p + 1));
        w.writeStartElement(QStringLiteral("Table"));
        // An empty grid still declares one column and one row.
        w.writeAttribute(QStringLiteral("ss:ExpandedColumnCount"),
                         QString::number(std::max(1, grid.ColumnCount())));
        w.writeAttribute(QStringLiteral("ss:ExpandedRowCount"),
                         QString::number(std::max(1, grid.RowCount())));
        for (double width : grid.ColumnWidths) {
            w.writeEmptyElement(QStringLiteral("Column"));
            w.writeAttribute(QStringLiteral("ss:Width"), QString::number(width * kPointsPerUnit, 'f', 2));
        }
        // Runs through grid.Cells once for the whole sheet, so the cells must be sorted by row:
        // one out of order would stop the cursor, and it and those after it would be missing. A
        // row where no cell starts is still written, for its height.
        int next = 0;
        for (int r = 0; r < grid.RowCount(); ++r) {
            w.writeStartElement(QStringLiteral("Row"));
            w.writeAttribute(QStringLiteral("ss:Height"),
                             QString::number(grid.RowHeights[r] * kPointsPerUnit, 'f', 2));
            for (; next < grid.Cells.size() && grid.Cells[next].Row == r; ++next) {
                const TReportGridCell &cell = grid.Cells[next];
                w.writeStartElement(QStringLiteral("Cell"));
                // Index counts from 1 and lets a cell skip empty or covered columns: Col 2 with
                // ColSpan 3 gives Index 3 and MergeAcross 2, the columns joined beyond the first.
                w.writeAttribute(QStringLiteral("ss:Index"), QString::number(cell.Col + 1));
                if (cell.ColSpan > 1)
                    w.writeAttribute(QStringLiteral("ss:MergeAcross"), QString::number(cell.ColSpan - 1));
                if (cell.RowSpan > 1)
                    w.writeAttribute(QStringLiteral("ss:MergeDown"), QString::number(cell.RowSpan - 1));
                w.writeAttribute(QStringLiteral("ss:StyleID"), styles.value(StyleKey(*cell.Item)));
                // A cell without text keeps its style and joins and only lacks Data. The type is
                // String throughout, so a text such as 007 keeps its zeros.
                if (!cell.Text.isEmpty()) {
                    w.writeStartElement(QStringLiteral("Data"));
                    w.writeAttribute(QStringLiteral("ss:Type"), QStringLiteral("String"));
                    w.writeCharacters(cell.Text);
                    w.writeEndElement();
                }
                w.writeEndElement();
            }
            w.writeEndElement();
        }
        w.writeEndElement();
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return WriteReportFile(fileName, xml, error);
}
