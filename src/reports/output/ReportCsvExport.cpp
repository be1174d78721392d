/*
 * Writes all pages into one CSV text, one line per grid row, with nothing between the pages. The
 * text of a joined cell appears at its first position only; the other positions it covers stay
 * empty fields, so the columns keep their places.
 */
#include "reports/output/ReportCellGrid.h"
#include "reports/output/ReportExportWriters.h"

namespace
{
// RFC 4180: fields holding a comma, a quote or a line break are quoted,
// quotes inside doubled.
QString CsvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    // For example a"b becomes "a""b".
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
} // namespace

bool WriteReportCsv(const TReportDocument &doc, const QString &fileName, QString &error)
{
    QString out;
    for (const TReportPage &page : doc.Pages) {
        const TReportCellGrid grid = BuildReportCellGrid(page);
        QVector<QString> row(grid.ColumnCount());
        int next = 0;
        for (int r = 0; r < grid.RowCount(); ++r) {
            row.fill(QString());
            // next runs through the cells once for the whole page, which works only because they
            // are sorted by row.
            for (; next < grid.Cells.size() && grid.Cells[next].Row == r; ++next)
                row[grid.Cells[next].Col] = grid.Cells[next].Text;
            for (int c = 0; c < row.size(); ++c) {
                if (c > 0)
                    out += QLatin1Char(',');
                out += CsvField(row[c]);
            }
            out += QLatin1String("\r\n");
        }
    }
    // The leading bytes are the UTF-8 byte order mark, by which spreadsheet programs recognise the
    // encoding.
    return WriteReportFile(fileName, QByteArray("\xEF\xBB\xBF") + out.toUtf8(), error);
}
