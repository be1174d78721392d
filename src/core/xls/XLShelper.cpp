#include "core/xls/XLShelper.h"

#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "core/xls/WorkbookHooks.h"
#include "core/xls/WorkbookLoader.h"
#include "core/xls/XlsxReader.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>

#include <cmath>

TXLShelper::TXLShelper()
    : m_placeholders(std::make_unique<TQMemTable>()), m_spare(std::make_unique<TQMemTable>()),
      m_columnMap(std::make_unique<TQMemTable>()), m_dataObject(std::make_unique<TRemoteApi>())
{
    m_placeholders->AddField(QStringLiteral("name"), ftWideString, 32);
    m_placeholders->AddField(QStringLiteral("value"), ftWideString, 512);
    m_placeholders->AddField(QStringLiteral("datastyle"), ftInteger);
    m_placeholders->Open();

    m_columnMap->AddField(QStringLiteral("res_name"), ftWideString, 48);
    m_columnMap->AddField(QStringLiteral("field_name"), ftWideString, 32);
    for (const char *name : {"sheet_index", "col_index", "translate", "align_type", "font_size"})
        m_columnMap->AddField(QString::fromLatin1(name), ftInteger);
    m_columnMap->AddField(QStringLiteral("font_name"), ftWideString, 32);
    m_columnMap->Open();

    InitPlaceholders();
}

TXLShelper::~TXLShelper() = default;

// ---------------------------------------------------------------- reading

QString TXLShelper::ReadStoppedText()
{
    return QStringLiteral("已取消读取工作簿");
}

bool TXLShelper::LoadFromStream(QIODevice &stream)
{
    m_sheet = nullptr;
    m_loadedFile.clear();
    m_lastError.clear();
    const qint64 size = stream.isSequential() ? -1 : stream.size() - stream.pos();
    if (size > kXLMaxPartSize) {
        m_book.Clear();
        m_lastError = QStringLiteral("工作簿文件超过256MB，无法读取");
        return false;
    }
    // Read in steps: one read of the largest size would allocate 256 MB
    // for every workbook, however small.
    QByteArray data;
    if (size > 0)
        data.reserve(qsizetype(size));
    while (data.size() <= kXLMaxPartSize) {
        const qint64 left = size >= 0 ? size + 1 - data.size() : qint64(4 << 20);
        const QByteArray chunk =
            stream.read(qBound<qint64>(1, left, qMin<qint64>(4 << 20, kXLMaxPartSize + 1 - data.size())));
        if (chunk.isEmpty())
            break;
        data += chunk;
    }
    if (data.size() > kXLMaxPartSize) {
        m_book.Clear();
        m_lastError = QStringLiteral("工作簿文件超过256MB，无法读取");
        return false;
    }
    try {
        if (!LoadWorkbookFromBytes(data, m_book, m_lastError, SheetScope))
            return false;
    } catch (const TXLReadStopped &) {
        m_book.Clear();
        m_lastError = ReadStoppedText();
        return false;
    }
    if (SheetCount() == 0)
        m_lastError = QStringLiteral("工作簿中没有工作表");
    return SheetCount() > 0;
}

bool TXLShelper::LoadFromFile(const QString &fileName)
{
    m_sheet = nullptr;
    m_lastError.clear();
    m_loadedFile = fileName;
    try {
        if (!LoadWorkbookFromFile(fileName, m_book, m_lastError, SheetScope))
            return false;
    } catch (const TXLReadStopped &) {
        m_book.Clear();
        m_lastError = ReadStoppedText();
        return false;
    }
    if (SheetCount() == 0)
        m_lastError = QStringLiteral("工作簿中没有工作表");
    return SheetCount() > 0;
}

bool TXLShelper::OpenFileWithDialog()
{
    m_lastError.clear();
    const auto &ask = WorkbookDialogs().OpenFileName;
    const QString fileName = ask ? ask(QStringLiteral("打开"), QString(), WorkbookFileFilter()) : QString();
    if (fileName.isEmpty())
        return false;
    return LoadFromFile(fileName);
}

void TXLShelper::SelectSheet(int n)
{
    m_sheet = m_book.Sheet(n - 1);
}

void TXLShelper::AddSheet(const QString &name)
{
    m_sheet = m_book.AddSheet(name);
}

void TXLShelper::ClearWorkbook()
{
    m_book.Clear();
    m_sheet = nullptr;
}

int TXLShelper::UsedRowCount() const
{
    return m_sheet ? m_sheet->UsedRowCount() : 0;
}

int TXLShelper::UsedColCount() const
{
    return m_sheet ? m_sheet->UsedColCount() : 0;
}

int TXLShelper::LastRowIndex() const
{
    return qMax(0, UsedRowCount() - 1);
}

int TXLShelper::LastColIndex() const
{
    return qMax(0, UsedColCount() - 1);
}

const TXLCell *TXLShelper::GetCell(int row, int col) const
{
    if (!m_sheet || row < 1 || col < 1)
        return nullptr;
    const TXLCell *cell = m_sheet->Cell(row - 1, col - 1);
    if (FillMergedCells && (!cell || !cell->HasValue())) {
        if (const TXLRange *m = m_sheet->MergeAt(row - 1, col - 1))
            return m_sheet->Cell(m->row1, m->col1);
    }
    return cell;
}

QString TXLShelper::GetCellText(int row, int col) const
{
    const TXLCell *cell = GetCell(row, col);
    return cell ? m_book.CellText(*cell) : QString();
}

int TXLShelper::GetCellInt(int row, int col) const
{
    bool ok = false;
    const int v = GetCellText(row, col).trimmed().toInt(&ok);
    return ok ? v : 0;
}

// ---------------------------------------------------------------- writing

TXLCell *TXLShelper::EditCell(int row, int col)
{
    if (!m_sheet || row < 0 || col < 0 || row >= kXLMaxRows || col >= kXLMaxCols)
        return nullptr;
    return &m_sheet->CellRef(row, col);
}

template <class F> void TXLShelper::EditStyle(int row, int col, F change)
{
    TXLCell *cell = EditCell(row, col);
    if (!cell)
        return;
    TXLStyle style = m_book.Style(cell->style);
    change(style);
    cell->style = m_book.InternStyle(style);
}

void TXLShelper::SetCellBold(int row, int col)
{
    EditStyle(row, col, [](TXLStyle &s) { s.bold = true; });
}

void TXLShelper::SetColWidth(int col, double points)
{
    if (m_sheet && col >= 0 && col < kXLMaxCols)
        m_sheet->ColWidths.insert(col, points);
}

void TXLShelper::SetRowHeight(int row, double points)
{
    if (m_sheet && row >= 0 && row < kXLMaxRows)
        m_sheet->RowHeights.insert(row, points);
}

namespace
{

QString CurrencyFormat(int decimals)
{
    decimals = qBound(0, decimals, 15);
    return decimals == 0 ? QStringLiteral("#,##0")
                         : QStringLiteral("#,##0.") + QString(decimals, QLatin1Char('0'));
}

// A value's text as the program shows it.
QString ShownText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

} // namespace

void TXLShelper::SetCellValue(int row, int col, const QVariant &value, int decimals)
{
    TXLCell *cell = EditCell(row, col);
    if (!cell)
        return;
    TXLStyle style = m_book.Style(cell->style);
    cell->kind = TXLCell::Text;
    cell->text.clear();
    cell->number = 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::SChar:
    case QMetaType::UChar: {
        const double v = value.toDouble();
        if (v != 0) {
            cell->kind = TXLCell::Number;
            cell->number = v;
            style.numFormat.clear();
        }
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double v = value.toDouble();
        if (v != 0 && std::isfinite(v)) {
            cell->kind = TXLCell::Number;
            cell->number = v;
            style.numFormat = CurrencyFormat(decimals);
        }
        break;
    }
    default: {
        const QString text = value.isNull() ? QString() : ShownText(value);
        if (!text.contains(QLatin1String("1900-01-01")))
            cell->text = text;
        break;
    }
    }
    style.hAlign = TXLStyle::hLeft;
    style.vAlign = TXLStyle::vCentre;
    cell->style = m_book.InternStyle(style);
}

void TXLShelper::SetCellAlignment(int row, int col, int code)
{
    EditStyle(row, col, [code](TXLStyle &s) {
        if (code < 0 || code > 8) {
            s.hAlign = TXLStyle::hGeneral;
            s.vAlign = TXLStyle::vDefault;
            return;
        }
        static constexpr int v[] = {TXLStyle::vTop, TXLStyle::vCentre, TXLStyle::vBottom};
        static constexpr int h[] = {TXLStyle::hLeft, TXLStyle::hCentre, TXLStyle::hRight};
        s.vAlign = v[code / 3];
        s.hAlign = h[code % 3];
    });
}

void TXLShelper::SetCellColors(int row, int col, const QString &fontColor, const QString &backColor)
{
    const int font = fontColor.isEmpty() ? -2 : ParseHtmlColour(fontColor);
    const int back = backColor.isEmpty() ? -2 : ParseHtmlColour(backColor);
    EditStyle(row, col, [font, back](TXLStyle &s) {
        if (font != -2)
            s.fontColor = font;
        if (back != -2)
            s.bgColor = back;
    });
}

void TXLShelper::SetCellFont(int row, int col, const QString &fontName, double fontSize, int style,
                             bool wordWrap)
{
    EditStyle(row, col, [&](TXLStyle &s) {
        s.italic = style == 1 || style == 3;
        s.bold = style == 2 || style == 3;
        s.fontName = fontName.isEmpty() ? QStringLiteral("宋体") : fontName;
        if (fontSize != 0)
            s.fontSize = fontSize;
        s.wrap = wordWrap;
    });
}

void TXLShelper::SetCellBorders(int row, int col, bool left, bool right, bool top, bool bottom)
{
    const int bits = (left ? TXLStyle::bLeft : 0) | (right ? TXLStyle::bRight : 0) |
                     (top ? TXLStyle::bTop : 0) | (bottom ? TXLStyle::bBottom : 0);
    EditStyle(row, col, [bits](TXLStyle &s) { s.borders = bits; });
}

void TXLShelper::SetCellNote(int row, int col, const QString &text)
{
    if (!m_sheet || row < 0 || col < 0 || row >= kXLMaxRows || col >= kXLMaxCols)
        return;
    if (text.isEmpty())
        m_sheet->Notes.remove(TXLSheet::Key(row, col));
    else
        m_sheet->Notes.insert(TXLSheet::Key(row, col), text);
}

void TXLShelper::MergeCells(int row1, int col1, int row2, int col2)
{
    if (!m_sheet)
        return;
    TXLRange r{qMin(row1, row2), qMin(col1, col2), qMax(row1, row2), qMax(col1, col2)};
    if (r.row1 < 0 || r.col1 < 0 || r.row2 >= kXLMaxRows || r.col2 >= kXLMaxCols)
        return;
    // A new merge replaces the ones it overlaps, as in a spreadsheet program.
    m_sheet->Merges.erase(std::remove_if(m_sheet->Merges.begin(), m_sheet->Merges.end(),
                                         [&r](const TXLRange &o) {
                                             return !(r.row2 < o.row1 || r.row1 > o.row2 || r.col2 < o.col1 ||
                                                      r.col1 > o.col2);
                                         }),
                          m_sheet->Merges.end());
    m_sheet->Merges.append(r);
}

void TXLShelper::WriteCell(int row, int col, const QVariant &value, int decimals, int alignment,
                           const QString &fontName, double fontSize, int fontStyle, double rowHeight,
                           double colWidth, bool wordWrap, bool left, bool right, bool top, bool bottom,
                           const QString &fontColor, const QString &backColor)
{
    if (rowHeight != 0)
        SetRowHeight(row, rowHeight);
    if (colWidth != 0)
        SetColWidth(col, colWidth);
    SetCellValue(row, col, value, decimals);
    SetCellFont(row, col, fontName, fontSize, fontStyle, wordWrap);
    SetCellBorders(row, col, left, right, top, bottom);
    SetCellAlignment(row, col, alignment);
    SetCellColors(row, col, fontColor, backColor);
}

void TXLShelper::WriteRowSpanCell(int firstCol, int lastCol, int row, const QString &text, int alignment,
                                  double colWidth, double rowHeight, const QString &fontName, double fontSize,
                                  int fontStyle, bool wordWrap, bool borders)
{
    if (rowHeight != 0)
        SetRowHeight(row, rowHeight);
    SetCellValue(row, firstCol, text, 2);
    MergeCells(row, firstCol, row, lastCol);
    SetCellAlignment(row, firstCol, alignment);
    SetCellFont(row, firstCol, fontName, fontSize, fontStyle, wordWrap);
    for (int c = firstCol; c <= lastCol; ++c) {
        if (colWidth != 0)
            SetColWidth(c, colWidth);
        if (borders)
            SetCellBorders(row, c, true, true, true, true);
    }
}

void TXLShelper::WriteColumnSpanCell(int col, int firstRow, int lastRow, const QString &text, int alignment,
                                     double colWidth, double rowHeight, const QString &fontName,
                                     double fontSize, int fontStyle, bool wordWrap, bool borders)
{
    MergeCells(firstRow, col, lastRow, col);
    SetCellValue(firstRow, col, text, 2);
    SetCellAlignment(firstRow, col, alignment);
    SetCellFont(firstRow, col, fontName, fontSize, fontStyle, wordWrap);
    if (colWidth != 0)
        SetColWidth(col, colWidth);
    for (int r = firstRow; r <= lastRow; ++r) {
        if (rowHeight != 0)
            SetRowHeight(r, rowHeight);
        if (borders)
            SetCellBorders(r, col, true, true, true, true);
    }
}

void TXLShelper::WriteTitleRow(const QString &title, int lastCol, bool borders, double fontSize)
{
    SetRowHeight(0, 20);
    if (borders)
        SetCellBorders(0, 0, true, true, true, true);
    SetCellValue(0, 0, title, 2);
    SetCellAlignment(0, 0, 4);
    SetCellFont(0, 0, QString(), fontSize, 2, false);
    MergeCells(0, 0, 0, lastCol);
}

void TXLShelper::WriteHeaderCell(const QString &text, int row, int col, double width, bool borders)
{
    SetColWidth(col, width);
    SetCellValue(row, col, text, 2);
    SetCellBold(row, col);
    if (borders)
        SetCellBorders(row, col, true, true, true, true);
    SetCellAlignment(row, col, 4);
}

// ---------------------------------------------------------------- colours

int ParseHtmlColour(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const uint v = t.mid(1).toUInt(&ok, 16);
        if (!ok)
            return -1;
        if (t.size() == 7)
            return int(v);
        if (t.size() == 4)
            return int(((v >> 8) & 0xF) * 0x110000 + ((v >> 4) & 0xF) * 0x1100 + (v & 0xF) * 0x11);
        return -1;
    }
    static const QHash<QString, int> names = {
        {QStringLiteral("black"), 0x000000},  {QStringLiteral("silver"), 0xC0C0C0},
        {QStringLiteral("gray"), 0x808080},   {QStringLiteral("white"), 0xFFFFFF},
        {QStringLiteral("maroon"), 0x800000}, {QStringLiteral("red"), 0xFF0000},
        {QStringLiteral("purple"), 0x800080}, {QStringLiteral("fuchsia"), 0xFF00FF},
        {QStringLiteral("green"), 0x008000},  {QStringLiteral("lime"), 0x00FF00},
        {QStringLiteral("olive"), 0x808000},  {QStringLiteral("yellow"), 0xFFFF00},
        {QStringLiteral("navy"), 0x000080},   {QStringLiteral("blue"), 0x0000FF},
        {QStringLiteral("teal"), 0x008080},   {QStringLiteral("aqua"), 0x00FFFF},
    };
    return names.value(t, -1);
}
