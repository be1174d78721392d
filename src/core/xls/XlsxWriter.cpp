/*
 * Saves a TXLWorkbook as an xlsx file through libxlsxwriter. WriteXlsx lets the library write to a
 * temporary name and commits it to the wanted one only when all steps succeeded. WriteSheets does
 * the work for each sheet in turn: sizes and page setup, merged ranges, cells, then notes, with
 * one TFormatCache shared by all sheets. Texts pass through CellString, which refuses what the
 * format cannot hold, and the first such refusal or failed cell write ends the export with a
 * message naming the cell.
 */
#include "core/xls/XlsxWriter.h"

#include "core/util/ReplacingFile.h"
#include "core/util/StorageWords.h"
#include "core/xls/XLWorkbook.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStorageInfo>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace
{

// Compared with QString::size(), so it counts UTF-16 units and not bytes of UTF-8.
constexpr int kMaxStringLength = 32767;
// Room left under which a failed write is taken for a full disk.
constexpr qint64 kLowRoom = 1024 * 1024;

// Turns style indexes into libxlsxwriter formats, one format per style however many cells use it.
// The formats belong to the workbook and are freed by workbook_close, so the cache must not be
// used after that; WriteSheets keeps it as a local for this reason.
class TFormatCache
{
public:
    explicit TFormatCache(lxw_workbook *wb, const TXLWorkbook &book) : m_wb(wb), m_book(book) {}

    // A null answer means no formatting, which the library's write functions accept. It is given
    // for index 0 and below, and for a style equal to the default.
    lxw_format *Get(int styleIndex)
    {
        if (styleIndex <= 0)
            return nullptr;
        // Looked up through the iterator because null is a valid stored answer; value() alone
        // could not tell it from a style not seen yet.
        const auto it = m_formats.constFind(styleIndex);
        if (it != m_formats.constEnd())
            return it.value();
        const TXLStyle &s = m_book.Style(styleIndex);
        lxw_format *f = nullptr;
        if (!s.IsDefault()) {
            f = workbook_add_format(m_wb);
            // The UTF-8 buffer lives only until the call returns, which is enough since the
            // library copies the text into the format.
            if (!s.numFormat.isEmpty())
                format_set_num_format(f, s.numFormat.toUtf8().constData());
            if (!s.fontName.isEmpty())
                format_set_font_name(f, s.fontName.toUtf8().constData());
            if (s.fontSize > 0)
                format_set_font_size(f, s.fontSize);
            if (s.bold)
                format_set_bold(f);
            if (s.italic)
                format_set_italic(f);
            if (s.wrap)
                format_set_text_wrap(f);
            switch (s.hAlign) {
            case TXLStyle::hLeft:
                format_set_align(f, LXW_ALIGN_LEFT);
                break;
            case TXLStyle::hCentre:
                format_set_align(f, LXW_ALIGN_CENTER);
                break;
            case TXLStyle::hRight:
                format_set_align(f, LXW_ALIGN_RIGHT);
                break;
            default:
                break;
            }
            // format_set_align serves both directions and tells them apart by the constant, so
            // this call does not undo the horizontal one above.
            switch (s.vAlign) {
            case TXLStyle::vTop:
                format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
                break;
            case TXLStyle::vCentre:
                format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
                break;
            case TXLStyle::vBottom:
                format_set_align(f, LXW_ALIGN_VERTICAL_BOTTOM);
                break;
            default:
                break;
            }
            // The style records only whether a side has a line, so each one is written thin.
            if (s.borders & TXLStyle::bLeft)
                format_set_left(f, LXW_BORDER_THIN);
            if (s.borders & TXLStyle::bRight)
                format_set_right(f, LXW_BORDER_THIN);
            if (s.borders & TXLStyle::bTop)
                format_set_top(f, LXW_BORDER_THIN);
            if (s.borders & TXLStyle::bBottom)
                format_set_bottom(f, LXW_BORDER_THIN);
            // Negative means no colour was given, for the font here and for the fill below.
            if (s.fontColor >= 0)
                format_set_font_color(f, lxw_color_t(s.fontColor));
            if (s.bgColor >= 0) {
                format_set_pattern(f, LXW_PATTERN_SOLID);
                format_set_bg_color(f, lxw_color_t(s.bgColor));
            }
        }
        // The null of a default style is stored as well, so its next use ends at the lookup.
        m_formats.insert(styleIndex, f);
        return f;
    }

private:
    lxw_workbook *m_wb;
    const TXLWorkbook &m_book;
    QHash<int, lxw_format *> m_formats;
};

// Plain ASCII digits only; QChar::isDigit() would let digits of other scripts pass.
bool IsHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// A text as SpreadsheetML stores it: readers turn "_xHHHH_" into the
// character HHHH, so a "_" that starts such a sequence in the text itself is
// written as "_x005F_"; control characters other than tab and line feed,
// which XML cannot carry as they are (a carriage return would be read as a
// line feed), are written as their "_xHHHH_" escape.
QString EscapeCellText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Only the "_" is replaced and the rest is copied by the following turns: "_x0041_"
        // becomes "_x005F_x0041_", which DecodeEscapes in the reader turns back into "_x0041_". An
        // "_" followed by anything else stays as it is.
        if (c == QLatin1Char('_') && i + 6 < text.size() && text[i + 1] == QLatin1Char('x') &&
            text[i + 6] == QLatin1Char('_') && IsHexDigit(text[i + 2]) && IsHexDigit(text[i + 3]) &&
            IsHexDigit(text[i + 4]) && IsHexDigit(text[i + 5]))
            out += QStringLiteral("_x005F_");
        else if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
            out += QStringLiteral("_x%1_").arg(
                QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')));
        else
            out += c;
    }
    return out;
}

// Rows and columns count from 0 inside the program and from 1 in messages: row 4, column 1 is
// shown as 5 and 2.
QString CellName(const QString &sheet, int row, int col)
{
    return QStringLiteral("工作表[%1]第%2行第%3列").arg(sheet).arg(row + 1).arg(col + 1);
}

// The text of a text cell as written, or false with `msg` for a text an xlsx
// file cannot hold as it is; such a text is never cut or changed.
bool CellString(const QString &text, const QString &where, QByteArray &out, QString &msg)
{
    // The text goes to the library as a C string, which would end at the first NUL and lose the
    // rest in silence.
    if (text.contains(QChar(0))) {
        msg = QStringLiteral("%1的文字含有空字符(NUL)，xlsx文件无法保存，文件未写入").arg(where);
        return false;
    }
    // Checked before escaping so that the message gives the length the user knows; the second
    // check below covers texts that only escaping makes too long.
    if (text.size() > kMaxStringLength) {
        msg = QStringLiteral("%1的文字有%2个字符，超过xlsx单元格的上限%3个字符，文件未写入")
                  .arg(where)
                  .arg(text.size())
                  .arg(kMaxStringLength);
        return false;
    }
    const QString escaped = EscapeCellText(text);
    // A text of 32767 characters with one carriage return passes the first check and grows to
    // 32773 here.
    if (escaped.size() > kMaxStringLength) {
        msg =
            QStringLiteral(
                "%1的文字含有的“_x”序列和控制字符须转义保存，保存后有%2个字符，超过xlsx单元格的上限%3个字符，"
                "文件未写入")
                .arg(where)
                .arg(escaped.size())
                .arg(kMaxStringLength);
        return false;
    }
    out = escaped.toUtf8();
    return true;
}

// The caller passes in text the escaped form of cell.text made by CellString; it is used for text
// and error cells only and is empty for the others.
lxw_error WriteCell(lxw_worksheet *ws, int row, int col, const TXLCell &cell, const QByteArray &text,
                    TFormatCache &formats)
{
    lxw_format *f = formats.Get(cell.style);
    switch (cell.kind) {
    case TXLCell::Number:
        return worksheet_write_number(ws, lxw_row_t(row), lxw_col_t(col), cell.number, f);
    case TXLCell::Boolean:
        return worksheet_write_boolean(ws, lxw_row_t(row), lxw_col_t(col), cell.number != 0, f);
    case TXLCell::Text:
    case TXLCell::Error:
        // The test is on the cell's own text. An empty one falls through to the blank case, so the
        // cell still keeps its borders and fill.
        if (!cell.text.isEmpty())
            return worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(col), text.constData(), f);
        [[fallthrough]];
    case TXLCell::Empty:
        // An empty cell without a format needs no entry in the file and counts as written.
        return f ? worksheet_write_blank(ws, lxw_row_t(row), lxw_col_t(col), f) : LXW_NO_ERROR;
    }
    return LXW_NO_ERROR;
}

// Names are compared in lower case because spreadsheet programs treat "Data" and "data" as the
// same sheet. The second one becomes "data(2)".
QString UniqueSheetName(const QString &name, QSet<QString> &used)
{
    QString candidate = name;
    for (int n = 2; used.contains(candidate.toLower()); ++n) {
        const QString suffix = QStringLiteral("(%1)").arg(n);
        // Each try starts from the original name, so suffixes do not pile up. Cutting keeps a
        // numbered name within 30 characters, below the limit of 31 for sheet names: a name of 30
        // keeps 27 of them before "(2)".
        candidate = name.left(30 - suffix.size()) + suffix;
    }
    used.insert(candidate.toLower());
    return candidate;
}

void WritePageSetup(lxw_worksheet *ws, const TXLSheet &sheet)
{
    // A4, as the printed and PDF pages; without it a sheet prints on Letter.
    constexpr uint8_t kPaperA4 = 9;
    worksheet_set_paper(ws, kPaperA4);
    if (sheet.Landscape)
        worksheet_set_landscape(ws);
    // Fitting to pages goes before a fixed scale. One page wide and 0 tall means as many pages
    // down as needed. The bounds also keep a negative or huge number from wrapping in the cast to
    // 16 bits. With none of the three set, the library's normal scale stays.
    if (sheet.FitPagesWide > 0 || sheet.FitPagesTall > 0)
        worksheet_fit_to_pages(ws, uint16_t(qBound(0, sheet.FitPagesWide, 32767)),
                               uint16_t(qBound(0, sheet.FitPagesTall, 32767)));
    else if (sheet.PrintScale > 0)
        worksheet_set_print_scale(ws, uint16_t(qBound(10, sheet.PrintScale, 400)));
    // An area with swapped corners or reaching beyond the sheet is left out, and the whole sheet
    // prints; it does not fail the export.
    if (const std::optional<TXLRange> &a = sheet.PrintArea; a && a->row1 >= 0 && a->col1 >= 0 &&
                                                            a->row2 >= a->row1 && a->col2 >= a->col1 &&
                                                            a->row2 < kXLMaxRows && a->col2 < kXLMaxCols)
        worksheet_print_area(ws, lxw_row_t(a->row1), lxw_col_t(a->col1), lxw_row_t(a->row2),
                             lxw_col_t(a->col2));
    // Rows in order, each once; row 0 has nothing above it and a 0 ends the
    // list; a sheet holds at most 1023 breaks.
    QVector<int> rows = sheet.RowBreaks;
    // std::unique removes only equal neighbours, so sorting has to come first. Breaks 20, 0, 10,
    // 20 become 0, 10, 20 and are handed over as 10, 20 and the closing 0.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<lxw_row_t> breaks;
    for (int row : rows)
        if (row > 0 && row < kXLMaxRows && breaks.size() < 1023)
            breaks.push_back(lxw_row_t(row));
    if (breaks.empty())
        return;
    breaks.push_back(0);
    // The library makes its own copy of the list, so the local vector may go.
    worksheet_set_h_pagebreaks(ws, breaks.data());
}

// Each note in a box wide enough to read a long text in.
bool WriteNotes(lxw_worksheet *ws, const QString &name, const TXLSheet &sheet, QString &msg)
{
    constexpr int kNoteWidth = 320;   // pixels
    constexpr int kCharsPerLine = 22; // of the note's font in that width
    constexpr int kLinePixels = 15;
    constexpr int kMostNoteHeight = 600; // pixels; a longer note scrolls
    for (auto it = sheet.Notes.cbegin(); it != sheet.Notes.cend(); ++it) {
        const int row = TXLSheet::RowOf(it.key()), col = TXLSheet::ColOf(it.key());
        const QString where = CellName(name, row, col) + QStringLiteral("的批注");
        QByteArray text;
        // A note obeys the same rules on NUL and length as a cell text, and a refusal ends the
        // export.
        if (!CellString(it.value(), where, text, msg))
            return false;
        lxw_comment_options options{};
        options.width = kNoteWidth;
        // An estimate: full lines, plus one for each line feed, plus two to spare. 100 characters
        // with 3 line feeds give 4 + 3 + 2 = 9 lines, or 135 pixels; from 40 lines on the height
        // stays at 600.
        const int lines =
            int(it.value().size()) / kCharsPerLine + int(it.value().count(QLatin1Char('\n'))) + 2;
        options.height = uint16_t(std::min(kMostNoteHeight, lines * kLinePixels));
        const lxw_error e =
            worksheet_write_comment_opt(ws, lxw_row_t(row), lxw_col_t(col), text.constData(), &options);
        if (e != LXW_NO_ERROR) {
            msg = QStringLiteral("%1无法写入：%2").arg(where, QString::fromUtf8(lxw_strerror(e)));
            return false;
        }
    }
    return true;
}

// Answers false with msg at the first sheet, cell or note that cannot be written. The workbook is
// then incomplete but still open, and WriteXlsx closes it.
bool WriteSheets(lxw_workbook *wb, const TXLWorkbook &book, QString &msg)
{
    TFormatCache formats(wb, book);
    QSet<QString> used;
    for (int i = 0; i < book.SheetCount(); ++i) {
        const TXLSheet &sheet = *book.Sheet(i);
        // Cleaned first and made unique afterwards, since two different names can become equal by
        // cleaning. Messages use the resulting name, the one the file would show.
        const QString name = UniqueSheetName(TXLWorkbook::CleanSheetName(sheet.Name), used);
        lxw_worksheet *ws = workbook_add_worksheet(wb, name.toUtf8().constData());
        if (!ws) {
            msg = QStringLiteral("无法创建工作表[%1]").arg(name);
            return false;
        }
        for (auto it = sheet.ColWidths.cbegin(); it != sheet.ColWidths.cend(); ++it)
            worksheet_set_column(ws, lxw_col_t(it.key()), lxw_col_t(it.key()), PointsToCharWidth(it.value()),
                                 nullptr);
        // A spreadsheet program takes no row taller than 409 points.
        for (auto it = sheet.RowHeights.cbegin(); it != sheet.RowHeights.cend(); ++it)
            worksheet_set_row(ws, lxw_row_t(it.key()), std::min(it.value(), kXLMostRowPoints), nullptr);
        WritePageSetup(ws, sheet);

        // Merges first: libxlsxwriter fills the covered cells with the
        // range's format; the cells written afterwards keep their own.
        QVector<TXLRange> merged;
        for (const TXLRange &m : sheet.Merges) {
            // The library refuses to merge a single cell, and such a range changes nothing on the
            // sheet.
            if (m.row1 == m.row2 && m.col1 == m.col2)
                continue;
            // Two ranges are apart when one lies wholly above, below, left or right of the other.
            // A1:B2 and B2:C3 share B2, so the later one is dropped; spreadsheet programs treat a
            // file with overlapping merges as damaged.
            bool overlaps = false;
            for (const TXLRange &o : merged)
                overlaps |= !(m.row2 < o.row1 || m.row1 > o.row2 || m.col2 < o.col1 || m.col1 > o.col2);
            if (overlaps)
                continue;
            // The whole range takes the style of its upper left cell. Its text is left empty here,
            // as the cell loop below writes the content.
            const TXLCell *first = sheet.Cell(m.row1, m.col1);
            worksheet_merge_range(ws, lxw_row_t(m.row1), lxw_col_t(m.col1), lxw_row_t(m.row2),
                                  lxw_col_t(m.col2), "", formats.Get(first ? first->style : 0));
            merged.append(m);
        }
        for (const auto &[key, cell] : sheet.Cells()) {
            const int row = TXLSheet::RowOf(key), col = TXLSheet::ColOf(key);
            QByteArray text;
            if ((cell.kind == TXLCell::Text || cell.kind == TXLCell::Error) &&
                !CellString(cell.text, CellName(name, row, col), text, msg))
                return false;
            const lxw_error e = WriteCell(ws, row, col, cell, text, formats);
            if (e != LXW_NO_ERROR) {
                msg = QStringLiteral("%1无法写入：%2")
                          .arg(CellName(name, row, col), QString::fromUtf8(lxw_strerror(e)));
                return false;
            }
        }
        if (!WriteNotes(ws, name, sheet, msg))
            return false;
    }
    // A book without sheets still gives a file with one empty sheet, named by the library.
    if (book.SheetCount() == 0 && !workbook_add_worksheet(wb, nullptr)) {
        msg = QStringLiteral("无法创建工作表");
        return false;
    }
    return true;
}

// Why the zip writer could not write the file: it names only its own step,
// so the system's error number says it, else the room left where the file
// goes (a write that fails with almost no room left failed for want of it).
QString closeFailureText(int code, const QString &fileName)
{
    // An error number that points to a storage failure is the best evidence, so it goes before the
    // guess from free space.
    if (StorageFailureOfErrno(code) != TStorageFailure::None)
        return FileErrnoText(code);
    // Asked for the folder rather than the file, which need not exist yet.
    const QStorageInfo disk(QFileInfo(fileName).absolutePath());
    if (disk.isValid() && disk.bytesAvailable() < kLowRoom)
        return StorageFailureText(TStorageFailure::DiskFull);
    return StorageFailureText(TStorageFailure::DiskError);
}

} // namespace

// Undoes the conversion in the reader, less the 5 pixels of padding that the library adds itself:
// 48 points are 64 pixels, and (64 - 5) / 7 gives 8.43 characters, stored again as 9.14. Widths of
// 5 pixels or less give 0 instead of a negative number.
double PointsToCharWidth(double points)
{
    const double pixels = points * 96.0 / 72.0;
    return pixels <= 5 ? 0 : (pixels - 5) / 7.0;
}

// Every return before Commit leaves the result uncommitted, so a failed export does not put a
// half-written workbook under fileName.
bool WriteXlsx(const TXLWorkbook &book, const QString &fileName, QString &msg)
{
    TReplacingFile target(fileName);
    QString reason;
    if (!target.Open(reason)) {
        msg = QStringLiteral("无法写入文件[%1]：%2").arg(fileName, reason);
        return false;
    }
    const QByteArray tempPath = QFile::encodeName(target.TempName());
    lxw_workbook_options options{};
    // WriteSheets fills merged ranges first and then goes back to earlier rows for the cells; the
    // library's constant memory mode takes rows in ascending order only.
    options.constant_memory = 0;
    options.use_zip64 = 1;
    lxw_workbook *wb = workbook_new_opt(tempPath.constData(), &options);
    if (!wb) {
        msg = QStringLiteral("无法写入文件[%1]").arg(fileName);
        return false;
    }
    const bool ok = WriteSheets(wb, book, msg);
    // Cleared so that an error number left by an earlier call is not taken for the reason of a
    // failed close.
    errno = 0;
    // Called even when WriteSheets failed, because nothing else frees the workbook.
    const lxw_error closed = workbook_close(wb); // writes the file and frees the workbook
    // Saved at once, before another call can overwrite it.
    const int closeErrno = errno;
    // WriteSheets has set msg already, and it names the sheet or cell; the outcome of closing adds
    // nothing to that.
    if (!ok)
        return false;
    if (closed != LXW_NO_ERROR) {
        msg = QStringLiteral("无法写入文件[%1]：%2").arg(fileName, closeFailureText(closeErrno, fileName));
        LogStorageFailure(msg, QString::fromUtf8(lxw_strerror(closed)));
        return false;
    }
    // Must follow workbook_close, which is what puts the content into the temporary file.
    if (!target.Commit(reason)) {
        msg = QStringLiteral("无法写入文件[%1]：%2").arg(fileName, reason);
        return false;
    }
    return true;
}
