/*
 * Keeps a workbook in memory as sparse sheets: rows sorted by number, each with its cells sorted
 * by column, so lookups are binary searches and filling in order is an append. Cells hold an index
 * into the workbook's style table, which InternStyle extends and CellText consults to decide
 * whether a number reads as a date. The sheets share one watch state with their workbook, so
 * progress is counted across the whole read, and SetCell or ReadStep ends it by throwing
 * TXLReadStopped.
 */
#include "core/xls/XLWorkbook.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <charconv>
#include <cmath>

// InternStyle compares styles by this key alone. A field added to TXLStyle must be added here too,
// or styles differing just in that field would be merged.
QByteArray TXLStyle::Key() const
{
    QByteArray k;
    k.reserve(64);
    k += numFormat.toUtf8();
    k += '\x1f';
    k += fontName.toUtf8();
    k += '\x1f';
    // The three flags share one number: bold 1, italic 2, wrap 4, so bold with wrap gives 5.
    k += QByteArray::number(hAlign) + ',' + QByteArray::number(vAlign) + ',' + QByteArray::number(fontSize) +
         ',' + QByteArray::number(int(bold) | int(italic) << 1 | int(wrap) << 2) + ',' +
         QByteArray::number(borders) + ',' + QByteArray::number(fontColor) + ',' +
         QByteArray::number(bgColor);
    return k;
}

// ---------------------------------------------------------------- sheet

struct TXLWatchState {
    TXLReadWatch watch;
    // Counts SetCell calls over the sheets together, so replacing a cell counts again.
    qint64 cells = 0;
    qint64 steps = 0; // of the read that store no cell
};

// With cells at (2,0), (2,3) and (5,1), the key of (2,1) leads to (2,3), while those of (2,4) and
// (3,9) both lead to (5,1).
TXLSheet::TCellIterator TXLSheet::TCellRange::lower_bound(quint64 key) const
{
    const int row = RowOf(key), col = ColOf(key);
    const auto r =
        std::lower_bound(m_rows->begin(), m_rows->end(), row, [](const TRow &a, int v) { return a.row < v; });
    if (r == m_rows->end())
        return end();
    size_t c = 0;
    if (r->row == row) {
        c = size_t(std::lower_bound(r->cells.begin(), r->cells.end(), col,
                                    [](const auto &a, int v) { return a.first < v; }) -
                   r->cells.begin());
        // Past the row's last cell the position must become the start of the next row, as
        // operator++ does. After the last row that equals end(); any other form would never
        // compare equal to it.
        if (c == r->cells.size())
            return {m_rows, size_t(r - m_rows->begin()) + 1, 0};
    }
    return {m_rows, size_t(r - m_rows->begin()), c};
}

// Gives the row or, if it is not stored, the place to insert it. The caller must check both for
// end and for the row number.
std::vector<TXLSheet::TRow>::iterator TXLSheet::FindRow(int row)
{
    return std::lower_bound(m_rows.begin(), m_rows.end(), row,
                            [](const TRow &a, int v) { return a.row < v; });
}

// A null result means that nothing is stored there. A cell that has a style but no value is stored
// and comes back non-null.
const TXLCell *TXLSheet::Cell(int row, int col) const
{
    if (row < 0 || col < 0 || col >= kXLMaxCols)
        return nullptr;
    const auto r =
        std::lower_bound(m_rows.begin(), m_rows.end(), row, [](const TRow &a, int v) { return a.row < v; });
    if (r == m_rows.end() || r->row != row)
        return nullptr;
    const auto c = std::lower_bound(r->cells.begin(), r->cells.end(), col,
                                    [](const auto &a, int v) { return a.first < v; });
    return c == r->cells.end() || c->first != col ? nullptr : &c->second;
}

// Finds the cell or inserts an empty one at its sorted place. Appending a row or a column is
// cheap; anything earlier shifts the elements behind it.
TXLCell &TXLSheet::Place(int row, int col)
{
    // The caller writes through the returned reference after this reset. A used count asked for in
    // between would be cached without the new value.
    m_usedRows = m_usedCols = -1;
    if (m_rows.empty() || m_rows.back().row < row) {
        // Rows come in order while reading: the finished row gives back its spare room.
        if (!m_rows.empty())
            m_rows.back().cells.shrink_to_fit();
        m_rows.push_back(TRow{row, {}});
        // The new row gets its cell at once, since the iterator relies on rows never being empty.
        ++m_cellCount;
        return m_rows.back().cells.emplace_back(col, TXLCell()).second;
    }
    // The last row is tried before the search, because in-order filling keeps hitting it.
    auto r = m_rows.back().row == row ? m_rows.end() - 1 : FindRow(row);
    if (r == m_rows.end() || r->row != row)
        r = m_rows.insert(r, TRow{row, {}});
    auto &cells = r->cells;
    // The row is empty here just when it was inserted above, so it too gets its first cell right
    // away.
    if (cells.empty() || cells.back().first < col) {
        ++m_cellCount;
        return cells.emplace_back(col, TXLCell()).second;
    }
    auto c =
        std::lower_bound(cells.begin(), cells.end(), col, [](const auto &a, int v) { return a.first < v; });
    if (c == cells.end() || c->first != col) {
        ++m_cellCount;
        c = cells.insert(c, std::make_pair(col, TXLCell()));
    }
    return c->second;
}

// Cells created this way are not counted by the watch.
TXLCell &TXLSheet::CellRef(int row, int col)
{
    return Place(row, col);
}

void TXLSheet::SetCell(int row, int col, const TXLCell &cell)
{
    Place(row, col) = cell;
    // The cell is already stored when the watch is asked, at the 4096th call, the 8192nd and so
    // on, so a stop leaves it in the sheet.
    if (m_watch && m_watch->watch && ++m_watch->cells % kXLWatchEvery == 0 && !m_watch->watch(m_watch->cells))
        throw TXLReadStopped();
}

int TXLSheet::UsedRowCount() const
{
    if (m_usedRows < 0) {
        m_usedRows = 0;
        // Searches from the bottom and stops at the first row with a value, as row + 1 is then
        // above 0. A value in row 3 and a merely styled cell in row 9 give 4.
        for (auto r = m_rows.rbegin(); r != m_rows.rend() && m_usedRows == 0; ++r)
            for (const auto &c : r->cells)
                if (c.second.HasValue()) {
                    m_usedRows = r->row + 1;
                    break;
                }
    }
    return m_usedRows;
}

int TXLSheet::UsedColCount() const
{
    if (m_usedCols < 0) {
        // Starting from -1 makes the result 0 when no cell holds a value. A row can raise it just
        // with a cell further right than the best so far.
        int last = -1;
        for (const TRow &r : m_rows)
            for (auto c = r.cells.rbegin(); c != r.cells.rend(); ++c)
                if (c->first > last && c->second.HasValue()) {
                    last = c->first;
                    break;
                }
        m_usedCols = last + 1;
    }
    return m_usedCols;
}

// Both corners of a range are included. If ranges overlap, the first in the list wins; the pointer
// goes stale when Merges changes.
const TXLRange *TXLSheet::MergeAt(int row, int col) const
{
    for (const TXLRange &r : Merges)
        if (r.Contains(row, col))
            return &r;
    return nullptr;
}

// ---------------------------------------------------------------- workbook

TXLWorkbook::TXLWorkbook()
{
    // The default style joins the index on the first InternStyle: most
    // workbooks read (csv, refused files) never style a cell, and the index
    // costs a hash table.
    m_styles.append(TXLStyle());
}

TXLSheet *TXLWorkbook::Sheet(int index) const
{
    return index >= 0 && index < SheetCount() ? m_sheets[size_t(index)].get() : nullptr;
}

// The workbook owns the sheet. Each is allocated separately, so the pointer survives further
// AddSheet calls and ends with Clear.
TXLSheet *TXLWorkbook::AddSheet(const QString &name, bool clean)
{
    m_sheets.push_back(std::make_unique<TXLSheet>(clean ? CleanSheetName(name) : name));
    m_sheets.back()->m_watch = m_watch;
    return m_sheets.back().get();
}

void TXLWorkbook::SetReadWatch(TXLReadWatch watch)
{
    // A new watch starts with fresh counts; an empty one detaches the sheets as well.
    m_watch = watch ? std::make_shared<TXLWatchState>(TXLWatchState{std::move(watch), 0, 0}) : nullptr;
    for (const auto &sheet : m_sheets)
        sheet->m_watch = m_watch;
}

// The watch is told the number of cells, not steps, so it may hear the same number several times.
void TXLWorkbook::ReadStep()
{
    if (m_watch && m_watch->watch && ++m_watch->steps % kXLWatchEvery == 0 && !m_watch->watch(m_watch->cells))
        throw TXLReadStopped();
}

// Style indexes handed out earlier stay valid, and the watch remains for sheets added afterwards.
void TXLWorkbook::Clear()
{
    m_sheets.clear();
    Date1904 = false;
}

// Any index outside the table falls back to the default in slot 0. The reference may go stale when
// InternStyle appends.
const TXLStyle &TXLWorkbook::Style(int index) const
{
    return index > 0 && index < m_styles.size() ? m_styles[index] : m_styles[0];
}

int TXLWorkbook::InternStyle(const TXLStyle &style)
{
    // Registering slot 0 first lets a default style come back as 0 instead of being appended
    // again.
    if (m_styleIndex.isEmpty())
        m_styleIndex.insert(m_styles[0].Key(), 0);
    const QByteArray key = style.Key();
    const auto it = m_styleIndex.constFind(key);
    if (it != m_styleIndex.constEnd())
        return it.value();
    m_styles.append(style);
    m_styleIndex.insert(key, int(m_styles.size() - 1));
    return int(m_styles.size() - 1);
}

QString TXLWorkbook::CellText(const TXLCell &cell) const
{
    switch (cell.kind) {
    case TXLCell::Empty:
        return QString();
    case TXLCell::Text:
    case TXLCell::Error:
        return cell.text;
    case TXLCell::Boolean:
        return cell.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case TXLCell::Number:
        break;
    }
    // Formats that are not dates leave the text alone: 0.5 under "0%" reads "0.5". A serial out of
    // date range, such as -1, also falls through to the plain number.
    const QString &format = Style(cell.style).numFormat;
    if (!format.isEmpty()) {
        if (const int kind = NumFormatDateKind(format)) {
            const QString text = SerialDateText(cell.number, kind, Date1904);
            if (!text.isEmpty())
                return text;
        }
    }
    return ShortestNumberText(cell.number);
}

QString TXLWorkbook::CleanSheetName(const QString &name)
{
    // The cut counts UTF-16 units, which is why it can split a pair.
    QString s = name.left(30);
    // A surrogate pair cut in half would make an invalid name.
    if (!s.isEmpty() && s.back().isHighSurrogate())
        s.chop(1);
    for (QChar &c : s)
        if (QStringView(u"[]:*?/\\").contains(c))
            c = QLatin1Char('_');
    return s.isEmpty() ? QStringLiteral("Sheet") : s;
}

// ---------------------------------------------------------------- numbers and dates

int NumFormatDateKind(const QString &code)
{
    // Letters count outside quotes, brackets and escapes. "yyyy-mm-dd" gives Date, "h:mm" Time and
    // "m/d/yyyy h:mm" both. An unclosed quote or bracket ends the scan, and the flags found so far
    // decide.
    bool y = false, m = false, d = false, h = false, s = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('"')) {
            const qsizetype end = code.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0)
                break;
            i = end;
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0)
                break;
            // Elapsed time ([h], [mm], [ss]) is time; colours and locales are not.
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            // True when the bracket holds one letter repeated: "hh" passes, "red" does not.
            if (!inner.isEmpty() && inner.count(inner[0]) == inner.size()) {
                h |= inner[0] == QLatin1Char('h');
                s |= inner[0] == QLatin1Char('s');
                m |= inner[0] == QLatin1Char('m');
            }
            i = end;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i; // escaped, padding or fill character
        } else if (c == QLatin1Char(';')) {
            break; // the first section decides
        } else {
            switch (c.toLower().unicode()) {
            case 'y':
                y = true;
                break;
            case 'm':
                m = true;
                break;
            case 'd':
                d = true;
                break;
            case 'h':
                h = true;
                break;
            case 's':
                s = true;
                break;
            case 'e': // "e" is a year code in East Asian formats, but E+ is scientific
                if (i + 1 < code.size() &&
                    (code[i + 1] == QLatin1Char('+') || code[i + 1] == QLatin1Char('-')))
                    return 0;
                break;
            default:
                break;
            }
        }
    }
    int kind = 0;
    // An m alone means month, but next to h or s it means minutes, so "mmm" is a date and "mm:ss"
    // is not.
    if (y || d || (m && !h && !s))
        kind |= XLDateKind::Date;
    if (h || s)
        kind |= XLDateKind::Time;
    return kind;
}

QString ShortestNumberText(double value)
{
    // Also catches negative zero, which would otherwise print as "-0".
    if (value == 0 || std::isnan(value))
        return QStringLiteral("0");
    char buf[400];
    const double a = std::fabs(value);
    // Plain digits are used from 0.00001 up to below 1e15, beyond that the general form, which may
    // carry an exponent.
    const auto fmt = a < 1e15 && a >= 1e-5 ? std::chars_format::fixed : std::chars_format::general;
    const auto res = std::to_chars(buf, buf + sizeof buf, value, fmt);
    if (res.ec != std::errc())
        return QString::number(value, 'g', 17);
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

QString SerialDateText(double serial, int dateKind, bool date1904)
{
    // In the 1900 system serial 2958465 is 9999-12-31, the last day accepted.
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return QString();
    double whole = std::floor(serial);
    qint64 seconds = std::llround((serial - whole) * 86400.0);
    // Rounding can reach a full day: 5.999999 gives 86400 seconds, which becomes day 6 at
    // 00:00:00. Without the carry the time would wrap to midnight on day 5.
    if (seconds >= 86400) {
        seconds -= 86400;
        whole += 1;
    }
    QDate date;
    // Serial 0 is the first day of the 1904 system. In the other one, 59 is 1900-02-28, while 60
    // and 61 both come out as 1900-03-01.
    if (date1904)
        date = QDate(1904, 1, 1).addDays(qint64(whole));
    else if (whole >= 61)
        date = QDate(1899, 12, 30).addDays(qint64(whole));
    else
        date = QDate(1899, 12, 31).addDays(qint64(whole)); // before the phantom 1900-02-29
    const QTime time = QTime(0, 0).addSecs(int(seconds));
    const QString d = date.toString(QStringLiteral("yyyy-MM-dd"));
    const QString t = time.toString(QStringLiteral("hh:mm:ss"));
    // A pure time format drops the whole days, so 1.5 reads "12:00:00".
    if ((dateKind & XLDateKind::Date) && (dateKind & XLDateKind::Time))
        return d + QLatin1Char(' ') + t;
    return (dateKind & XLDateKind::Date) ? d : t;
}

QString BuiltinNumFormat(int id)
{
    // Ids not listed give an empty code, which CellText treats as a plain number.
    switch (id) {
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 3:
        return QStringLiteral("#,##0");
    case 4:
        return QStringLiteral("#,##0.00");
    case 9:
        return QStringLiteral("0%");
    case 10:
        return QStringLiteral("0.00%");
    case 11:
        return QStringLiteral("0.00E+00");
    case 12:
        return QStringLiteral("# ?/?");
    case 13:
        return QStringLiteral("# ?\?/?\?");
    // The order of the parts does not reach CellText's output, as it takes just the date kind from
    // the code.
    case 14:
        return QStringLiteral("m/d/yyyy");
    case 15:
        return QStringLiteral("d-mmm-yy");
    case 16:
        return QStringLiteral("d-mmm");
    case 17:
        return QStringLiteral("mmm-yy");
    case 18:
        return QStringLiteral("h:mm AM/PM");
    case 19:
        return QStringLiteral("h:mm:ss AM/PM");
    case 20:
        return QStringLiteral("h:mm");
    case 21:
        return QStringLiteral("h:mm:ss");
    case 22:
        return QStringLiteral("m/d/yyyy h:mm");
    case 37:
        return QStringLiteral("#,##0 ;(#,##0)");
    case 38:
        return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39:
        return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40:
        return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 45:
        return QStringLiteral("mm:ss");
    case 46:
        return QStringLiteral("[h]:mm:ss");
    case 47:
        return QStringLiteral("mm:ss.0");
    case 48:
        return QStringLiteral("##0.0E+0");
    case 49:
        return QStringLiteral("@");
    default:
        return QString();
    }
}
