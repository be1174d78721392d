#include "core/xls/OdsReader.h"

#include "core/xls/WorkbookLimits.h"
#include "core/xls/XLWorkbook.h"
#include "core/xls/XlsxReader.h"
#include "core/xls/XmlSource.h"
#include "core/xls/ZipArchive.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <array>
#include <stdexcept>
#include <vector>

namespace
{

// Merged ranges kept per sheet; the rest are dropped.
constexpr int kMaxMergesPerSheet = 100000;
// Elements nested in a table or in a paragraph; real files nest a few.
// Deeper content is refused as damaged before the parser wades through it.
constexpr int kMaxDepth = 1000;

using TBadOds = TXLReadError;

// One cell of a row being read, before repetition is applied.
struct TOdsCell {
    int col = 0;
    int repeat = 1;
    int colSpan = 1;
    int rowSpan = 1;
    TXLCell cell;
};

int RepeatOf(const QXmlStreamAttributes &a, QLatin1StringView name, int limit)
{
    const QStringView v = a.value(QLatin1StringView("urn:oasis:names:tc:opendocument:xmlns:table:1.0"), name);
    if (v.isEmpty())
        return 1;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (!ok || n < 1)
        return 1;
    return int(qMin<qint64>(n, limit));
}

// "2024-03-05" or "2024-03-05T08:30:00[.123]" as the program shows dates.
QString DateValueText(QStringView v)
{
    const QString s = v.toString();
    if (s.size() <= 10) {
        const QDate d = QDate::fromString(s, Qt::ISODate);
        return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : s;
    }
    QDateTime dt = QDateTime::fromString(s.left(19), Qt::ISODate);
    if (!dt.isValid())
        return s;
    if (dt.time() == QTime(0, 0))
        return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// "PT08H30M00S" (hours may exceed 24) as "hh:mm:ss".
QString TimeValueText(QStringView v)
{
    static const QRegularExpression re(
        QStringLiteral("^-?PT(?:(\\d+)H)?(?:(\\d+)M)?(?:(\\d+)(?:[.,]\\d+)?S)?$"));
    const auto m = re.match(v);
    if (!m.hasMatch())
        return v.toString();
    return QStringLiteral("%1:%2:%3")
        .arg(m.captured(1).toInt(), 2, 10, QLatin1Char('0'))
        .arg(m.captured(2).toInt(), 2, 10, QLatin1Char('0'))
        .arg(m.captured(3).toInt(), 2, 10, QLatin1Char('0'));
}

constexpr const char *kTableNs = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr const char *kTextNs = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";

// Spaces a <text:s> stands for.
int SpacesOf(const QXmlStreamAttributes &a)
{
    const QStringView c = a.value(QLatin1StringView(kTextNs), QLatin1StringView("c"));
    return c.isEmpty() ? 1 : qBound(1, c.toInt(), 1000);
}

// A first pass over the content's bytes that counts what reading it would
// build (sheets, cells after repeats, merged ranges, cell texts) without
// building any of it, so a workbook past the limits is refused before the
// expansion. Elements are matched by local name as the reader matches them;
// it counts at least what the reader spends and leaves XML errors to it.
class TContentScan
{
public:
    TContentScan(const QByteArray &xml, TWorkbookBudget &budget) : m_d(xml), m_budget(budget) {}

    void Run()
    {
        // Every text a cell can hold is written in the content: two bytes a
        // character at most once per byte. Spaces of <text:s> come on top.
        m_budget.SpendBytes(2 * qint64(m_d.size()));
        // Each byte is looked at a bounded number of times, whatever the bytes.
        const qsizetype n = m_d.size();
        for (qsizetype at = m_d.indexOf('<'); at >= 0 && at + 1 < n; at = m_d.indexOf('<', at)) {
            const char next = m_d[at + 1];
            if (next == '!' || next == '?') {
                ++at;
            } else if (next == '/') {
                qsizetype end = at + 2;
                const QByteArrayView name = LocalName(at + 2, end);
                if (m_inRow && m_depth == m_rowDepth && name == "table-row")
                    EndRow();
                --m_depth;
                at = end;
            } else {
                at = StartTag(at + 1);
            }
        }
    }

private:
    // The name from `at` up to a space, '/', '<' or '>' (at `end`), without
    // its prefix; a view into the content, as every tag asks for one.
    QByteArrayView LocalName(qsizetype at, qsizetype &end) const
    {
        const char *const d = m_d.constData();
        const qsizetype n = m_d.size();
        end = at;
        while (end < n && !NameEnds(d[end]))
            ++end;
        const QByteArrayView name = QByteArrayView(m_d).sliced(at, end - at);
        const qsizetype colon = name.lastIndexOf(':');
        return colon >= 0 ? name.sliced(colon + 1) : name;
    }

    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // One look-up a byte: every byte of the content passes through here.
    static bool NameEnds(char c)
    {
        static constexpr auto kEnds = [] {
            std::array<bool, 256> t{};
            for (const unsigned char e : {' ', '\t', '\r', '\n', '/', '>', '<'})
                t[e] = true;
            return t;
        }();
        return kEnds[static_cast<unsigned char>(c)];
    }

    // Reads the tag starting at `at` (after its '<'); answers where it ends.
    qsizetype StartTag(qsizetype at)
    {
        qsizetype i = at;
        const QByteArrayView name = LocalName(at, i);
        // Attributes up to the '>' that ends the tag ('>' may stand in quotes).
        m_attributes.clear();
        char quote = 0;
        qsizetype valueStart = 0;
        qsizetype lastEnd = i; // attribute names start after the last value
        QByteArray attribute;
        for (; i < m_d.size(); ++i) {
            const char c = m_d[i];
            if (quote) {
                if (c == quote) {
                    m_attributes.insert(attribute, m_d.mid(valueStart, i - valueStart));
                    quote = 0;
                    lastEnd = i + 1;
                }
            } else if (c == '"' || c == '\'') {
                quote = c;
                valueStart = i + 1;
                qsizetype e = i - 1;
                while (e >= lastEnd && (IsSpace(m_d[e]) || m_d[e] == '='))
                    --e;
                qsizetype b = e + 1;
                while (b > lastEnd && !IsSpace(m_d[b - 1]))
                    --b;
                attribute = m_d.mid(b, e + 1 - b);
                const qsizetype colon = attribute.lastIndexOf(':');
                if (colon >= 0)
                    attribute = attribute.mid(colon + 1);
            } else if (c == '>' || c == '<') {
                break;
            }
        }
        const bool empty = i < m_d.size() && m_d[i] == '>' && m_d[i - 1] == '/';
        if (!empty)
            ++m_depth;
        if (name == "table") {
            m_budget.SpendCells(1);
            m_row = 0;
            m_merges = 0;
        } else if (name == "table-row" && !m_inRow) {
            const int repeat = Repeat("number-rows-repeated", kXLMaxRows);
            m_filled = 0;
            m_spanned = 0;
            m_col = 0;
            m_rowRepeat = repeat;
            m_rowDepth = m_depth;
            m_inRow = true;
            if (empty)
                EndRow();
        } else if ((name == "table-cell" || name == "covered-table-cell") && m_inRow &&
                   m_depth == m_rowDepth + (empty ? 0 : 1)) {
            const int repeat = Repeat("number-columns-repeated", kXLMaxCols);
            const int cells = qMin(repeat, kXLMaxCols - m_col);
            if (name == "table-cell" && (Repeat("number-columns-spanned", kXLMaxCols) > 1 ||
                                         Repeat("number-rows-spanned", kXLMaxRows) > 1))
                m_spanned += cells;
            if (!empty || m_attributes.contains("value-type"))
                m_filled += cells;
            m_col = qMin(m_col + repeat, kXLMaxCols);
        } else if (name == "s") {
            const QByteArray c = m_attributes.value("c");
            const int spaces = c.isEmpty() ? 1 : qBound(1, c.trimmed().toInt(), 1000);
            m_budget.SpendBytes(2 * qint64(spaces));
        }
        return i;
    }

    int Repeat(const char *attribute, int limit) const
    {
        bool ok = false;
        const qint64 n = m_attributes.value(attribute).trimmed().toLongLong(&ok);
        return !ok || n < 1 ? 1 : int(qMin<qint64>(n, limit));
    }

    void EndRow()
    {
        m_inRow = false;
        const int rows = qMin(m_rowRepeat, kXLMaxRows - m_row);
        if (rows > 0) {
            m_budget.SpendCells(m_filled * rows);
            const qint64 merges = qMin<qint64>(m_spanned, kMaxMergesPerSheet - m_merges);
            m_merges += merges;
            m_budget.SpendCells(merges);
        }
        m_row = qMin(m_row + m_rowRepeat, kXLMaxRows);
    }

    const QByteArray &m_d;
    TWorkbookBudget &m_budget;
    QHash<QByteArray, QByteArray> m_attributes; // of the tag being read, by local name
    qint64 m_depth = 0;
    bool m_inRow = false;
    qint64 m_rowDepth = 0;
    int m_rowRepeat = 1;
    qint64 m_filled = 0;
    qint64 m_spanned = 0;
    int m_col = 0;
    int m_row = 0;
    qint64 m_merges = 0;
};

class TContentReader
{
public:
    TContentReader(const QByteArray &xml, TXLWorkbook &book, TWorkbookBudget &budget)
        : m_source(xml), m_x(&m_source), m_book(book), m_budget(budget)
    {
    }

    void Run()
    {
        while (!m_x.atEnd()) {
            m_x.readNext();
            if (m_x.isStartElement() && m_x.name() == QLatin1StringView("table"))
                ReadTable();
        }
        if (m_x.hasError())
            throw TBadOds("xml");
    }

private:
    static bool Is(const QXmlStreamReader &x, const char *name)
    {
        return x.name() == QLatin1StringView(name);
    }

    void ReadTable()
    {
        const QString name =
            m_x.attributes().value(QLatin1StringView(kTableNs), QLatin1StringView("name")).toString();
        m_budget.SpendCells(1); // a sheet of no cells still costs
        m_sheet = m_book.AddSheet(
            name.isEmpty() ? QStringLiteral("Sheet%1").arg(m_book.SheetCount() + 1) : name, false);
        m_row = 0;
        int depth = 1;
        while (depth > 0 && !m_x.atEnd()) {
            m_x.readNext();
            if (m_x.isStartElement()) {
                if (Is(m_x, "table-row")) {
                    ReadRow();
                } else if (Is(m_x, "table-column") || Is(m_x, "shapes") || Is(m_x, "named-expressions")) {
                    m_x.skipCurrentElement();
                } else if (++depth > kMaxDepth) { // row groups, header rows
                    throw TBadOds("depth");
                }
            } else if (m_x.isEndElement()) {
                --depth;
            }
        }
    }

    void ReadRow()
    {
        const int repeat = RepeatOf(m_x.attributes(), QLatin1StringView("number-rows-repeated"), kXLMaxRows);
        std::vector<TOdsCell> cells;
        int col = 0;
        bool filled = false;
        while (m_x.readNextStartElement()) {
            const bool covered = Is(m_x, "covered-table-cell");
            if (!covered && !Is(m_x, "table-cell")) {
                m_x.skipCurrentElement();
                continue;
            }
            TOdsCell c;
            c.col = col;
            const QXmlStreamAttributes a = m_x.attributes();
            c.repeat = RepeatOf(a, QLatin1StringView("number-columns-repeated"), kXLMaxCols);
            if (!covered) {
                c.colSpan = RepeatOf(a, QLatin1StringView("number-columns-spanned"), kXLMaxCols);
                c.rowSpan = RepeatOf(a, QLatin1StringView("number-rows-spanned"), kXLMaxRows);
            }
            ReadCell(a, c.cell);
            const int advance = c.repeat;
            if (c.cell.HasValue() || c.colSpan > 1 || c.rowSpan > 1) {
                filled = filled || c.cell.HasValue();
                cells.push_back(std::move(c));
            }
            col += advance;
            if (col >= kXLMaxCols)
                col = kXLMaxCols;
        }
        if (filled || !cells.empty()) {
            const int rows = qMin(repeat, kXLMaxRows - m_row);
            qint64 perRow = 0;
            for (const TOdsCell &c : cells)
                perRow += c.cell.HasValue() ? qMin(c.repeat, kXLMaxCols - c.col) : 0;
            // Refused before any memory is spent on the copies.
            m_budget.SpendCells(perRow * rows);
            for (int r = 0; r < rows; ++r)
                Emit(m_row + r, cells, r == 0);
        }
        m_row = qMin(m_row + repeat, kXLMaxRows);
    }

    // The cells were paid for by the caller; merged ranges are paid here.
    void Emit(int row, const std::vector<TOdsCell> &cells, bool firstCopy)
    {
        for (const TOdsCell &c : cells) {
            const bool spans = firstCopy && (c.colSpan > 1 || c.rowSpan > 1);
            if (!c.cell.HasValue() && !spans)
                continue;
            for (int i = 0; i < c.repeat && c.col + i < kXLMaxCols; ++i) {
                if (c.cell.HasValue())
                    m_sheet->SetCell(row, c.col + i, c.cell);
                if (spans && m_sheet->Merges.size() < kMaxMergesPerSheet) {
                    m_budget.SpendCells(1);
                    TXLRange m;
                    m.row1 = row;
                    m.col1 = c.col + i;
                    m.row2 = qMin(row + c.rowSpan - 1, kXLMaxRows - 1);
                    m.col2 = qMin(m.col1 + c.colSpan - 1, kXLMaxCols - 1);
                    m_sheet->Merges.append(m);
                } else if (!c.cell.HasValue()) {
                    break; // no more merges kept on this sheet
                }
            }
        }
    }

    void ReadCell(const QXmlStreamAttributes &a, TXLCell &cell)
    {
        const QLatin1StringView office("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
        const QStringView type = a.value(office, QLatin1StringView("value-type"));
        const QString text = ReadCellText();
        if (type == QLatin1StringView("float") || type == QLatin1StringView("percentage") ||
            type == QLatin1StringView("currency")) {
            bool ok = false;
            const double v = a.value(office, QLatin1StringView("value")).toDouble(&ok);
            if (ok) {
                cell.kind = TXLCell::Number;
                cell.number = v;
                return;
            }
        } else if (type == QLatin1StringView("boolean")) {
            const QStringView v = a.value(office, QLatin1StringView("boolean-value"));
            cell.kind = TXLCell::Boolean;
            cell.number = (v == QLatin1StringView("true") || v == QLatin1StringView("1")) ? 1 : 0;
            return;
        } else if (type == QLatin1StringView("date")) {
            const QStringView v = a.value(office, QLatin1StringView("date-value"));
            if (!v.isEmpty()) {
                cell.kind = TXLCell::Text;
                cell.text = DateValueText(v);
                return;
            }
        } else if (type == QLatin1StringView("time")) {
            const QStringView v = a.value(office, QLatin1StringView("time-value"));
            if (!v.isEmpty()) {
                cell.kind = TXLCell::Text;
                cell.text = TimeValueText(v);
                return;
            }
        } else if (type == QLatin1StringView("string")) {
            const QStringView v = a.value(office, QLatin1StringView("string-value"));
            if (!v.isEmpty()) {
                SpendText(v.size());
                cell.kind = TXLCell::Text;
                cell.text = v.toString();
                return;
            }
        }
        if (!text.isEmpty()) {
            cell.kind = TXLCell::Text;
            cell.text = text;
        }
    }

    // The paragraphs of the cell joined by line breaks; notes are left out.
    QString ReadCellText()
    {
        QString out;
        bool firstParagraph = true;
        while (m_x.readNextStartElement()) {
            if (Is(m_x, "p") || Is(m_x, "h")) {
                if (!firstParagraph)
                    out += QLatin1Char('\n');
                firstParagraph = false;
                ReadInline(out);
            } else {
                m_x.skipCurrentElement(); // annotations, frames
            }
        }
        return out;
    }

    // The text of a paragraph and of the spans and links nested in it, read
    // in one loop, not one call a level.
    void ReadInline(QString &out)
    {
        int depth = 1;
        while (depth > 0 && !m_x.atEnd()) {
            m_x.readNext();
            if (m_x.isCharacters()) {
                SpendText(m_x.text().size());
                out += m_x.text();
            } else if (m_x.isStartElement()) {
                if (Is(m_x, "s")) {
                    const int n = SpacesOf(m_x.attributes());
                    SpendText(n);
                    out += QString(n, QLatin1Char(' '));
                    m_x.skipCurrentElement();
                } else if (Is(m_x, "tab")) {
                    out += QLatin1Char('\t');
                    m_x.skipCurrentElement();
                } else if (Is(m_x, "line-break")) {
                    out += QLatin1Char('\n');
                    m_x.skipCurrentElement();
                } else if (Is(m_x, "annotation") || Is(m_x, "note")) {
                    m_x.skipCurrentElement();
                } else if (++depth > kMaxDepth) { // span, a: their text counts
                    throw TBadOds("depth");
                }
            } else if (m_x.isEndElement()) {
                --depth;
            }
        }
    }

    // Cell texts count against the workbook's bytes as they are built.
    void SpendText(qsizetype chars) { m_budget.SpendBytes(qint64(chars) * qint64(sizeof(QChar))); }

    TXmlSource m_source;
    QXmlStreamReader m_x;
    TXLWorkbook &m_book;
    TWorkbookBudget &m_budget;
    TXLSheet *m_sheet = nullptr;
    int m_row = 0;
};

} // namespace

bool IsOdsPackage(const QByteArray &data)
{
    if (!data.startsWith("PK"))
        return false;
    TZipArchive zip(data);
    if (!zip.IsOpen())
        return false;
    QByteArray mime;
    try {
        if (zip.Read("mimetype", mime, 256))
            return mime.trimmed().startsWith("application/vnd.oasis.opendocument.spreadsheet");
    } catch (const TBadOds &) {
        return false;
    }
    return zip.Has("content.xml") && !zip.Has("xl/workbook.xml");
}

bool ReadOds(const QByteArray &data, TXLWorkbook &book, QString &msg)
{
    book.Clear();
    try {
        TZipArchive zip(data);
        QByteArray content;
        TWorkbookBudget budget;
        if (!zip.IsOpen() || !budget.Unpack(zip, "content.xml", content, kXLMaxPartSize)) {
            msg = QStringLiteral("不是可读的工作簿文件");
            return false;
        }
        TWorkbookBudget estimate = budget;
        TContentScan(content, estimate).Run();
        TContentReader(content, book, budget).Run();
    } catch (const std::bad_alloc &) {
        book.Clear();
        msg = QStringLiteral("工作簿太大，内存不足，无法读取");
        return false;
    } catch (const TBadOds &e) {
        book.Clear();
        const std::string what = e.what();
        if (what == "encrypted")
            msg = QStringLiteral("工作簿已加密，无法读取");
        else if (what == "too large")
            msg = QStringLiteral("工作簿文件超过256MB，无法读取");
        else if (what == "limits")
            msg = WorkbookLimitsMessage();
        else
            msg = QStringLiteral("工作簿文件已损坏，无法读取");
        return false;
    }
    if (book.SheetCount() == 0) {
        msg = QStringLiteral("工作簿中没有工作表");
        return false;
    }
    return true;
}
