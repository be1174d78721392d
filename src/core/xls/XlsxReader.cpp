/*
 * Turns the bytes of an xlsx package into sheets, cells and styles of a TXLWorkbook. ReadXlsx
 * opens the zip and hands it to TXlsxReader::Run, which reads the relationships, then the workbook
 * part, then shared strings and styles, and the sheets last, because cells refer to strings and
 * styles by index. One budget object is charged throughout for unpacked bytes, cells, merges and
 * column widths. Helpers report bad input by throwing TXLReadError; ReadXlsx catches it, clears
 * the workbook and picks the message from the word thrown.
 */
#include "core/xls/XlsxReader.h"

#include "core/xls/WorkbookLimits.h"
#include "core/xls/XLWorkbook.h"
#include "core/xls/XmlSource.h"
#include "core/xls/ZipArchive.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVector>
#include <QXmlStreamReader>

#include <stdexcept>

namespace
{

using TBadWorkbook = TXLReadError;

// The word decides which message the user sees: ReadXlsx compares it with "encrypted", "too large"
// and "limits", and reports a word it does not know as a damaged file. A new kind of failure with
// its own message needs a branch there too.
[[noreturn]] void Bad(const char *what)
{
    throw TBadWorkbook(what);
}

// ---------------------------------------------------------------- XML helpers

void CheckXml(const QXmlStreamReader &x)
{
    // QXmlStreamReader also answers atEnd() after an error, so a parse loop over broken XML ends
    // just like one over a complete part. Each loop is therefore followed by this check; without
    // it a truncated sheet would pass as a short one.
    if (x.hasError())
        Bad("xml");
}

// "_xHHHH_" escapes of SpreadsheetML strings.
QString DecodeEscapes(const QString &s)
{
    // Most texts hold no escape and are returned without building a second string.
    if (!s.contains(QLatin1String("_x")))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // An escape is seven characters long, so index i + 6 must still exist. "_x000A_" becomes a
        // line feed: i moves on by 6 here and by 1 in the loop. The result is not scanned again,
        // so "_x005F_x000A_" gives the literal text "_x000A_".
        if (s[i] == QLatin1Char('_') && i + 6 < s.size() && s[i + 1] == QLatin1Char('x') &&
            s[i + 6] == QLatin1Char('_')) {
            bool ok = false;
            const ushort code = s.mid(i + 2, 4).toUShort(&ok, 16);
            // Four characters that are no hexadecimal number are no escape; the "_" is then copied
            // as it is and the scan goes on behind it.
            if (ok) {
                out += QChar(code);
                i += 6;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// The text of an <si> or <is> element: every <t>, phonetic runs skipped.
QString ReadRichText(QXmlStreamReader &x)
{
    // Expects the reader to stand on the start tag of the element and leaves it on the matching
    // end tag. The start tag already read is why depth begins at 1.
    const QString endName = x.name().toString();
    QString text;
    int depth = 1;
    int phonetic = 0;
    while (depth > 0 && !x.atEnd()) {
        const auto token = x.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            // While the counter is above zero a t element is only walked through, so the reading
            // aid inside rPh does not end up in the cell text.
            if (x.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (x.name() == QLatin1String("t") && phonetic == 0) {
                // readElementText() also consumes the end tag of the t element, which the
                // EndElement branch will thus not see; the depth raised above is taken back by
                // hand. Without that the loop would run past the end of the string item.
                text += x.readElementText();
                --depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
            if (x.name() == QLatin1String("rPh"))
                --phonetic;
        }
    }
    CheckXml(x);
    // The runs are joined before decoding, so a string split into several formatted runs comes out
    // as one plain text: "ab" and "cd" give "abcd".
    return DecodeEscapes(text);
}

// A missing attribute arrives as an empty view and counts as false. Callers whose attribute
// defaults to true, such as the val of a bold element, must test for its presence first.
bool ParseBool(QStringView v)
{
    return v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// "B12" -> row 11, col 1; false beyond XFD1048576 or malformed.
bool ParseRef(QStringView ref, int &row, int &col)
{
    // Both results are written only on success; a caller's variables stay as they were when the
    // reference is refused.
    qsizetype i = 0;
    qint64 c = 0;
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        // Letters are digits of base 26 running from 1 to 26, without a zero: "AB" is 1 * 26 + 2 =
        // 28, stored as column 27. The limit is tested inside the loop, so a long row of letters
        // is refused before the number can overflow.
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (c > kXLMaxCols)
            return false;
        ++i;
    }
    // Letters and digits are both required: "12" stops with i at 0, "B" with i at the end.
    if (i == 0 || i == ref.size())
        return false;
    qint64 r = 0;
    for (; i < ref.size(); ++i) {
        // isDigit() also accepts digits of other scripts, for which subtracting '0' would give
        // nonsense; hence the ASCII test.
        if (!ref[i].isDigit() || ref[i].unicode() >= 128)
            return false;
        r = r * 10 + (ref[i].unicode() - '0');
        if (r > kXLMaxRows)
            return false;
    }
    // Row numbers in a reference start at 1, so "A0" is refused rather than becoming row -1.
    if (r < 1)
        return false;
    row = int(r - 1);
    col = int(c - 1);
    return true;
}

// A relationship target of the workbook as a part name: relative targets
// start from "xl/", targets starting with "/" from the package root; "." and
// ".." are folded in one pass. Empty when the target leaves the package.
QString PartName(QStringView target)
{
    // With "xl" as the start, "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml" and
    // "../a.xml" becomes "a.xml"; "/xl/a.xml" starts from nothing and gives "xl/a.xml".
    QStringList parts;
    if (!target.startsWith(QLatin1Char('/')))
        parts << QStringLiteral("xl");
    for (const QStringView segment : target.split(QLatin1Char('/'))) {
        // The empty segment before a leading slash, and those between doubled slashes, add nothing
        // to the name.
        if (segment.isEmpty() || segment == QLatin1String("."))
            continue;
        if (segment == QLatin1String("..")) {
            // There is no folder left to go up from: "../../a.xml" removes "xl" first and fails at
            // the second "..". Run refuses a sheet whose target is empty.
            if (parts.isEmpty())
                return QString();
            parts.removeLast();
            continue;
        }
        parts << segment.toString();
    }
    return parts.join(QLatin1Char('/'));
}

// Fonts a styles part may list; no spreadsheet program writes more.
constexpr qsizetype kMaxFonts = 65536;

// Takes the hexadecimal ARGB form and drops the alpha byte, so "FF112233" gives 0x112233. Text
// that is no number gives -1, the same value that fonts and fills start with when they have no
// colour.
int ParseColour(QStringView argb)
{
    bool ok = false;
    const uint v = argb.toUInt(&ok, 16);
    return ok ? int(v & 0xFFFFFF) : -1;
}

// ---------------------------------------------------------------- the reader

class TXlsxReader
{
public:
    TXlsxReader(TZipArchive &zip, TXLWorkbook &book, TXLSheetScope scope)
        : m_zip(zip), m_book(book), m_scope(scope)
    {
    }

    // Meant to run once on a cleared workbook. Every failure leaves by exception, possibly with
    // some sheets already added; ReadXlsx does the clearing.
    void Run()
    {
        QByteArray xml;
        // Comes first because the loop below looks up each sheet's part in m_rels as it meets the
        // sheet.
        ReadRels(QStringLiteral("xl/_rels/workbook.xml.rels"));
        if (!ReadPart("xl/workbook.xml", xml))
            Bad("no workbook");
        struct TSheetRef {
            QString name, target;
        };
        QVector<TSheetRef> sheets;
        QXmlStreamReader x(xml);
        while (!x.atEnd()) {
            if (x.readNext() != QXmlStreamReader::StartElement)
                continue;
            m_book.ReadStep();
            if (x.name() == QLatin1String("workbookPr")) {
                m_book.Date1904 = ParseBool(x.attributes().value(QLatin1String("date1904")));
            } else if (x.name() == QLatin1String("sheet")) {
                m_budget.SpendCells(1); // a sheet of no cells still costs
                QString rid;
                // Attributes are compared by local name, since the namespace prefix of the
                // relationship id is up to the program that wrote the file. sheetId has a
                // different local name and does not match.
                for (const auto &a : x.attributes())
                    if (a.name() == QLatin1String("id"))
                        rid = a.value().toString();
                sheets.append({x.attributes().value(QLatin1String("name")).toString(), m_rels.value(rid)});
            }
        }
        CheckXml(x);
        // Cut here, before the targets are checked, so that a missing or huge part of a later
        // sheet does not stop the reading of the first one.
        if (m_scope == TXLSheetScope::First && sheets.size() > 1)
            sheets.resize(1);
        // What the rest declares is checked before any of it is unpacked; a
        // part named by several sheets is unpacked once.
        QStringList parts = {QStringLiteral("xl/sharedStrings.xml"), QStringLiteral("xl/styles.xml")};
        QSet<QString> seen;
        for (const TSheetRef &s : sheets) {
            // An id without a relationship was looked up as an empty string, and a target outside
            // the package was folded to one; both end here.
            if (s.target.isEmpty())
                Bad("missing sheet");
            if (!seen.contains(s.target)) {
                seen.insert(s.target);
                parts << s.target;
            }
        }
        // The sum is held at one byte above the workbook limit, which is enough to show that the
        // limit is passed, however many parts follow. A negative declared size counts as zero.
        qint64 declared = 0;
        for (const QString &part : parts)
            declared =
                qMin(kXLMaxWorkbookBytes + 1, declared + qMax<qint64>(0, m_zip.DeclaredSize(part.toUtf8())));
        m_budget.CheckBytes(declared);
        // Both parts may be absent. Without strings a cell that refers to one fails on its index;
        // without styles every cell falls back to style 0.
        if (ReadPart("xl/sharedStrings.xml", xml))
            ReadSharedStrings(xml);
        if (ReadPart("xl/styles.xml", xml))
            ReadStyles(xml);
        // Maps a part name to the index of the sheet that was read from it. Only sheets really
        // read are entered, so a copy always points to a filled sheet and not to another copy.
        QHash<QString, int> sheetOfPart;
        QVector<QPair<int, int>> copies; // sheet, sheet read from the same part
        for (const TSheetRef &s : sheets) {
            m_book.ReadStep();
            const auto read = sheetOfPart.constFind(s.target);
            if (read != sheetOfPart.constEnd()) {
                // SheetCount() is taken before AddSheet, so it is the index of the sheet about to
                // be added. The empty sheet goes in now to keep the workbook's order: with sheets
                // on parts A, B, A, the third is noted as copy 2 of sheet 0.
                copies.append({m_book.SheetCount(), *read});
                m_book.AddSheet(s.name, false);
                continue;
            }
            if (!ReadPart(s.target.toUtf8(), xml))
                Bad("missing sheet");
            sheetOfPart.insert(s.target, m_book.SheetCount());
            ReadSheet(xml, *m_book.AddSheet(s.name, false));
        }
        // Sheets showing a part already read are copies of it: all of them
        // are paid for before the first is made.
        for (const auto &[copy, from] : copies) {
            const TXLSheet &first = *m_book.Sheet(from);
            m_budget.SpendCells(first.CellCount() + first.Merges.size() + first.RowHeights.size() +
                                first.ColWidths.size());
        }
        for (const auto &[copy, from] : copies) {
            m_book.ReadStep();
            TXLSheet &sheet = *m_book.Sheet(copy);
            // The assignment replaces the whole sheet, name included, so the copy's own name is
            // set aside and put back.
            const QString name = sheet.Name;
            sheet = *m_book.Sheet(from);
            sheet.Name = name;
        }
    }

private:
    // Unpacks a part, paying for its bytes as they are inflated.
    bool ReadPart(const QByteArray &name, QByteArray &xml)
    {
        // kXLMaxPartSize is handed over for the single part, while m_budget is shared by all parts
        // of the workbook.
        return m_budget.Unpack(m_zip, name, xml, kXLMaxPartSize);
    }

    // A package without this part leaves m_rels empty, and Run then stops at the first sheet for
    // lack of a target.
    void ReadRels(const QString &part)
    {
        QByteArray xml;
        if (!ReadPart(part.toUtf8(), xml))
            return;
        QXmlStreamReader x(xml);
        while (!x.atEnd()) {
            if (x.readNext() != QXmlStreamReader::StartElement || x.name() != QLatin1String("Relationship"))
                continue;
            m_book.ReadStep();
            const auto a = x.attributes();
            // Targets are brought to one spelling here, which lets Run recognise
            // "worksheets/sheet1.xml" and "/xl/worksheets/sheet1.xml" as the same part and unpack
            // it once. A repeated Id replaces the earlier entry.
            m_rels.insert(a.value(QLatin1String("Id")).toString(),
                          PartName(a.value(QLatin1String("Target"))));
        }
        CheckXml(x);
    }

    void ReadSharedStrings(const QByteArray &xml)
    {
        TXmlSource source(xml);
        QXmlStreamReader x(&source);
        while (!x.atEnd()) {
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("si")) {
                m_book.ReadStep();
                // Tested before the text is read and added, so the table stops at the limit. The
                // word "limits" selects the message about workbook limits in ReadXlsx.
                if (m_strings.size() >= kXLMaxWorkbookCells)
                    throw TXLReadError("limits");
                // An item without text is added as an empty string too; skipping it would shift
                // the index of every string after it.
                m_strings.append(ReadRichText(x));
            }
        }
        CheckXml(x);
    }

    // Fonts, fills and borders are gathered into lists by position, and each xf of cellXfs then
    // picks from them by index. This works in one pass because the stylesheet schema puts those
    // lists ahead of cellXfs.
    void ReadStyles(const QByteArray &xml)
    {
        QHash<int, QString> numFmts;
        struct TFont {
            QString name;
            double size = 0;
            bool bold = false, italic = false;
            int colour = -1;
        };
        QVector<TFont> fonts;
        QVector<int> fills;
        QVector<int> borders;
        QXmlStreamReader x(xml);
        // Name of the list being read, cleared at its end tag. The font, fill and border elements
        // of the later conditional formats thus fall in no section and do not lengthen the lists.
        // An xf inside cellStyleXfs is passed over because no branch handles that section.
        QString section;
        while (!x.atEnd()) {
            const auto token = x.readNext();
            if (token == QXmlStreamReader::EndElement) {
                const auto n = x.name();
                if (n == QLatin1String("fonts") || n == QLatin1String("fills") ||
                    n == QLatin1String("borders") || n == QLatin1String("cellXfs") ||
                    n == QLatin1String("cellStyleXfs"))
                    section.clear();
                continue;
            }
            if (token != QXmlStreamReader::StartElement)
                continue;
            m_book.ReadStep();
            const auto n = x.name();
            const auto a = x.attributes();
            if (n == QLatin1String("numFmt")) {
                numFmts.insert(a.value(QLatin1String("numFmtId")).toInt(),
                               a.value(QLatin1String("formatCode")).toString());
            } else if (n == QLatin1String("fonts") || n == QLatin1String("fills") ||
                       n == QLatin1String("borders") || n == QLatin1String("cellXfs") ||
                       n == QLatin1String("cellStyleXfs")) {
                section = n.toString();
            } else if (section == QLatin1String("fonts")) {
                // Elements before the first font are ignored, the rest change the font added last.
                // A b element without val means bold, while val="0" turns it off. A colour given
                // by theme or index has no rgb attribute and leaves -1.
                if (n == QLatin1String("font")) {
                    if (fonts.size() >= kMaxFonts)
                        Bad("styles");
                    fonts.append(TFont());
                } else if (fonts.isEmpty())
                    continue;
                else if (n == QLatin1String("name"))
                    fonts.last().name = a.value(QLatin1String("val")).toString();
                else if (n == QLatin1String("sz"))
                    fonts.last().size = a.value(QLatin1String("val")).toDouble();
                else if (n == QLatin1String("b"))
                    fonts.last().bold =
                        !a.hasAttribute(QLatin1String("val")) || ParseBool(a.value(QLatin1String("val")));
                else if (n == QLatin1String("i"))
                    fonts.last().italic =
                        !a.hasAttribute(QLatin1String("val")) || ParseBool(a.value(QLatin1String("val")));
                else if (n == QLatin1String("color") && a.hasAttribute(QLatin1String("rgb")))
                    fonts.last().colour = ParseColour(a.value(QLatin1String("rgb")));
            } else if (section == QLatin1String("fills")) {
                // Each fill takes a place in the list even when it has no colour, so fillId keeps
                // pointing to the right one. Only a foreground colour given as rgb is taken.
                if (n == QLatin1String("fill"))
                    fills.append(-1);
                else if (!fills.isEmpty() && n == QLatin1String("fgColor") &&
                         a.hasAttribute(QLatin1String("rgb")))
                    fills.last() = ParseColour(a.value(QLatin1String("rgb")));
            } else if (section == QLatin1String("borders")) {
                // A border is kept as a set of side bits: left and top lines give bLeft | bTop.
                // Line style and colour are dropped, and a side with no style or with "none" adds
                // no bit.
                if (n == QLatin1String("border")) {
                    borders.append(0);
                } else if (!borders.isEmpty() && a.hasAttribute(QLatin1String("style")) &&
                           a.value(QLatin1String("style")) != QLatin1String("none")) {
                    if (n == QLatin1String("left") || n == QLatin1String("start"))
                        borders.last() |= TXLStyle::bLeft;
                    else if (n == QLatin1String("right") || n == QLatin1String("end"))
                        borders.last() |= TXLStyle::bRight;
                    else if (n == QLatin1String("top"))
                        borders.last() |= TXLStyle::bTop;
                    else if (n == QLatin1String("bottom"))
                        borders.last() |= TXLStyle::bBottom;
                }
            } else if (section == QLatin1String("cellXfs")) {
                if (n == QLatin1String("xf")) {
                    TXLStyle s;
                    const int fmt = a.value(QLatin1String("numFmtId")).toInt();
                    // Codes defined in the workbook go before the built-in ones with the same id.
                    s.numFormat = numFmts.contains(fmt) ? numFmts.value(fmt) : BuiltinNumFormat(fmt);
                    const int font = a.value(QLatin1String("fontId")).toInt();
                    // Font 0 is the workbook's default font: only its bold and italic are taken
                    // below, while name, size and colour keep the defaults of TXLStyle. An index
                    // outside the list leaves the font of the style untouched.
                    if (font > 0 && font < fonts.size()) {
                        const TFont &f = fonts[font];
                        s.fontName = f.name;
                        s.fontSize = f.size;
                        s.bold = f.bold;
                        s.italic = f.italic;
                        s.fontColor = f.colour;
                    } else if (font == 0 && !fonts.isEmpty()) {
                        s.bold = fonts[0].bold;
                        s.italic = fonts[0].italic;
                    }
                    const int fill = a.value(QLatin1String("fillId")).toInt();
                    if (fill >= 0 && fill < fills.size())
                        s.bgColor = fills[fill];
                    const int border = a.value(QLatin1String("borderId")).toInt();
                    if (border >= 0 && border < borders.size())
                        s.borders = borders[border];
                    // One entry per xf, in file order, because the s attribute of a cell is an
                    // index into this list.
                    m_xfStyles.append(m_book.InternStyle(s));
                } else if (n == QLatin1String("alignment") && !m_xfStyles.isEmpty()) {
                    // The alignment element comes inside an xf that is already interned. The style
                    // is copied, completed and interned again, and the last entry is pointed to
                    // the result, so other xf entries with the earlier style are not changed.
                    TXLStyle s = m_book.Style(m_xfStyles.last());
                    const auto h = a.value(QLatin1String("horizontal"));
                    s.hAlign = h == QLatin1String("left")     ? TXLStyle::hLeft
                               : h == QLatin1String("center") ? TXLStyle::hCentre
                               : h == QLatin1String("right")  ? TXLStyle::hRight
                                                              : TXLStyle::hGeneral;
                    const auto v = a.value(QLatin1String("vertical"));
                    s.vAlign = v == QLatin1String("top")      ? TXLStyle::vTop
                               : v == QLatin1String("center") ? TXLStyle::vCentre
                                                              : TXLStyle::vBottom; // the default
                    s.wrap = ParseBool(a.value(QLatin1String("wrapText")));
                    m_xfStyles.last() = m_book.InternStyle(s);
                }
            }
        }
        CheckXml(x);
    }

    void ReadSheet(const QByteArray &xml, TXLSheet &sheet)
    {
        TXmlSource source(xml);
        QXmlStreamReader x(&source);
        // Position of the cell read last. Minus one means none yet, so that a first row or cell
        // without a reference lands on index 0.
        int row = -1;
        int col = -1;
        while (!x.atEnd()) {
            if (x.readNext() != QXmlStreamReader::StartElement)
                continue;
            const auto n = x.name();
            if (n == QLatin1String("row")) {
                const auto a = x.attributes();
                const auto r = a.value(QLatin1String("r"));
                // The r attribute is optional: a row without it follows the one before, and one
                // with r="5" becomes index 4.
                if (r.isEmpty()) {
                    ++row;
                } else {
                    bool ok = false;
                    const int v = r.toInt(&ok);
                    if (!ok || v < 1 || v > kXLMaxRows)
                        Bad("reference");
                    row = v - 1;
                }
                col = -1;
                // Only heights set by hand are kept; a height the writing program merely worked
                // out is ignored.
                if (ParseBool(a.value(QLatin1String("customHeight"))) && a.hasAttribute(QLatin1String("ht")))
                    sheet.RowHeights.insert(row, a.value(QLatin1String("ht")).toDouble());
            } else if (n == QLatin1String("c")) {
                // A cell ahead of any row element has no row to go into.
                if (row < 0)
                    Bad("reference");
                ReadCell(x, sheet, row, col);
            } else if (n == QLatin1String("col")) {
                // Only widths set by hand are kept. A stored width of 9.14 gives 63.98, rounded to
                // 64 pixels, which is 48 points.
                const auto a = x.attributes();
                if (!a.hasAttribute(QLatin1String("width")) ||
                    !ParseBool(a.value(QLatin1String("customWidth"))))
                    continue;
                const int first = a.value(QLatin1String("min")).toInt();
                const int last = a.value(QLatin1String("max")).toInt();
                if (first < 1 || last < first || last > kXLMaxCols)
                    Bad("reference");
                // Stored width includes 5 px padding of 7 px digits; points at 96 dpi.
                const double points = qRound(a.value(QLatin1String("width")).toDouble() * 7.0) * 0.75;
                // One element can cover the whole sheet. At most 256 of its columns get the width,
                // and the same number is charged: a range of 1 to 16384 costs 256 and fills
                // columns 0 to 255.
                m_budget.SpendCells(qMin(last - first + 1, 256));
                for (int c = first; c <= last && c - first < 256; ++c)
                    sheet.ColWidths.insert(c - 1, points);
            } else if (n == QLatin1String("mergeCell")) {
                const QString ref = x.attributes().value(QLatin1String("ref")).toString();
                const qsizetype colon = ref.indexOf(QLatin1Char(':'));
                TXLRange m;
                if (colon < 0 || !ParseRef(QStringView(ref).left(colon), m.row1, m.col1) ||
                    !ParseRef(QStringView(ref).mid(colon + 1), m.row2, m.col2))
                    Bad("reference");
                // Corners may come in any order; after the swaps row1 and col1 are the upper left
                // one, so "C3:A1" is stored like "A1:C3".
                if (m.row2 < m.row1)
                    std::swap(m.row1, m.row2);
                if (m.col2 < m.col1)
                    std::swap(m.col1, m.col2);
                m_budget.SpendCells(1);
                sheet.Merges.append(m);
            }
        }
        CheckXml(x);
    }

    // Reads one c element up to its end tag and stores it. The caller's col is updated, because
    // the next cell without a reference continues from it.
    void ReadCell(QXmlStreamReader &x, TXLSheet &sheet, int row, int &col)
    {
        const auto a = x.attributes();
        const auto ref = a.value(QLatin1String("r"));
        if (ref.isEmpty()) {
            if (++col >= kXLMaxCols)
                Bad("reference");
        } else {
            int r = 0;
            // Only the column of the reference is used; the cell is stored in the row of the
            // enclosing row element.
            if (!ParseRef(ref, r, col))
                Bad("reference");
        }
        const QString type = a.value(QLatin1String("t")).toString();
        const int xf = a.value(QLatin1String("s")).toInt();
        TXLCell cell;
        // A style index outside the list falls back to style 0 instead of failing the file.
        cell.style = xf >= 0 && xf < m_xfStyles.size() ? m_xfStyles[xf] : 0;
        QString value;
        bool hasValue = false;
        // The children are consumed whole, each up to its own end tag, so the first end tag named
        // c closes this cell.
        while (!x.atEnd()) {
            const auto token = x.readNext();
            if (token == QXmlStreamReader::EndElement && x.name() == QLatin1String("c"))
                break;
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (x.name() == QLatin1String("v")) {
                value = x.readElementText();
                hasValue = true;
            } else if (x.name() == QLatin1String("is")) {
                value = ReadRichText(x);
                hasValue = true;
            } else {
                x.skipCurrentElement(); // <f> and extensions
            }
        }
        CheckXml(x);
        if (hasValue) {
            if (type == QLatin1String("s")) {
                bool ok = false;
                const qint64 index = value.trimmed().toLongLong(&ok);
                // Unlike a wrong style index, this refuses the workbook: without the string the
                // cell's content would be lost unnoticed.
                if (!ok || index < 0 || index >= m_strings.size())
                    Bad("string index");
                cell.kind = TXLCell::Text;
                cell.text = m_strings[qsizetype(index)];
            } else if (type == QLatin1String("inlineStr")) {
                cell.kind = TXLCell::Text;
                cell.text = value;
            } else if (type == QLatin1String("str") || type == QLatin1String("d")) {
                cell.kind = TXLCell::Text;
                // This text comes raw from the v element and is decoded here. Inline strings went
                // through ReadRichText, which has done so already; decoding twice would turn an
                // escaped "_x000A_" into a line feed.
                cell.text = DecodeEscapes(value);
            } else if (type == QLatin1String("b")) {
                cell.kind = TXLCell::Boolean;
                cell.number = value.trimmed() == QLatin1String("1") ? 1 : 0;
            } else if (type == QLatin1String("e")) {
                cell.kind = TXLCell::Error;
                cell.text = value;
            } else {
                bool ok = false;
                // Numbers, and any type not named above, land here. A value that cannot be read as
                // a number makes the cell empty rather than failing the file.
                cell.number = value.trimmed().toDouble(&ok);
                cell.kind = ok ? TXLCell::Number : TXLCell::Empty;
            }
        }
        // A cell with neither value nor style is dropped and costs nothing. A styled empty cell is
        // kept for its borders and colours, and is charged before it is stored.
        if (cell.kind != TXLCell::Empty || cell.style != 0) {
            m_budget.SpendCells(1);
            sheet.SetCell(row, col, cell);
        }
    }

    TZipArchive &m_zip;
    TXLWorkbook &m_book;
    const TXLSheetScope m_scope;
    TWorkbookBudget m_budget;
    // Relationship id to part name, already folded by PartName.
    QHash<QString, QString> m_rels;
    QVector<QString> m_strings;
    QVector<int> m_xfStyles; // cellXfs index -> workbook style
};

} // namespace

bool IsXlsxPackage(const QByteArray &data)
{
    // The signature test spares other kinds of file the attempt to open them as a zip.
    if (!data.startsWith("PK"))
        return false;
    TZipArchive zip(data);
    return zip.IsOpen() && zip.Has("xl/workbook.xml");
}

bool ReadXlsx(const QByteArray &data, TXLWorkbook &book, QString &msg, TXLSheetScope scope)
{
    book.Clear();
    TZipArchive zip(data);
    if (!zip.IsOpen() || !zip.Has("xl/workbook.xml")) {
        msg = QStringLiteral("不是可读的工作簿文件");
        return false;
    }
    try {
        TXlsxReader(zip, book, scope).Run();
        return true;
    } catch (const TBadWorkbook &e) {
        // Sheets read before the failure are thrown away, so a caller does not mistake part of a
        // workbook for the whole.
        book.Clear();
        const QByteArray what(e.what());
        if (what == "encrypted")
            msg = QStringLiteral("工作簿已加密，无法读取");
        else if (what == "too large")
            msg = QStringLiteral("工作簿中的部件超过256MB，无法读取");
        else if (what == "limits")
            msg = WorkbookLimitsMessage();
        else
            msg = QStringLiteral("工作簿文件已损坏，无法读取");
        return false;
    } catch (const std::bad_alloc &) {
        // Clearing comes first, which gives memory back before the message is built.
        book.Clear();
        msg = QStringLiteral("工作簿太大，内存不足，无法读取");
        return false;
    }
}

bool ReadXlsx(const QByteArray &data, TXLWorkbook &book, QString &msg)
{
    return ReadXlsx(data, book, msg, TXLSheetScope::All);
}
