#pragma once
// The program's own workbook model: sheets of cells with value and style,
// merged ranges, column widths and row heights. Readers fill it, TXLShelper
// edits it, the xlsx writer saves it. Rows and columns count from 0 here.
#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>
#include <QVector>

#include <map>
#include <memory>
#include <vector>

inline constexpr int kXLMaxRows = 1048576; // rows 0..1048575
inline constexpr int kXLMaxCols = 16384;   // columns 0..16383 (A..XFD)

// How a cell looks. Colours are 0xRRGGBB, -1 for none.
struct TXLStyle {
    enum HAlign { hGeneral, hLeft, hCentre, hRight };
    enum VAlign { vDefault, vTop, vCentre, vBottom };
    enum Border { bLeft = 1, bRight = 2, bTop = 4, bBottom = 8, bAll = 15 };

    QString numFormat; // empty: General
    int hAlign = hGeneral;
    int vAlign = vDefault;
    QString fontName; // empty: the workbook's default font
    double fontSize = 0;
    bool bold = false;
    bool italic = false;
    bool wrap = false;
    int borders = 0; // Border bits
    int fontColor = -1;
    int bgColor = -1;

    QByteArray Key() const; // equal for equal styles
    bool IsDefault() const { return Key() == TXLStyle().Key(); }
};

struct TXLCell {
    enum Kind : unsigned char { Empty, Number, Text, Boolean, Error };
    Kind kind = Empty;
    double number = 0; // Number; Boolean as 0/1
    QString text;      // Text; Error as its code ("#DIV/0!")
    int style = 0;     // index into the workbook's style table, 0 = default

    bool HasValue() const { return kind != Empty && !(kind == Text && text.isEmpty()); }
};

struct TXLRange {
    int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
    bool Contains(int row, int col) const { return row >= row1 && row <= row2 && col >= col1 && col <= col2; }
};

class TXLSheet
{
public:
    explicit TXLSheet(const QString &name) : Name(name) {}

    QString Name;
    QVector<TXLRange> Merges;
    QMap<int, double> ColWidths;  // points
    QMap<int, double> RowHeights; // points

    const TXLCell *Cell(int row, int col) const;
    TXLCell &CellRef(int row, int col); // creates an empty cell; change it before the next query
    // Appends or replaces; readers fill rows in order, which stays cheap.
    void SetCell(int row, int col, const TXLCell &cell);
    // Number of rows / columns up to the last cell holding a value; 0 when none.
    int UsedRowCount() const;
    int UsedColCount() const;
    const TXLRange *MergeAt(int row, int col) const;

    static quint64 Key(int row, int col) { return (quint64(quint32(row)) << 16) | quint32(col); }
    static int RowOf(quint64 key) { return int(key >> 16); }
    static int ColOf(quint64 key) { return int(key & 0xFFFF); }
    const std::map<quint64, TXLCell> &Cells() const { return m_cells; }

private:
    std::map<quint64, TXLCell> m_cells; // row-major order
    // Used counts, worked out on demand; -1 after any cell change.
    mutable int m_usedRows = -1;
    mutable int m_usedCols = -1;
};

class TXLWorkbook
{
public:
    TXLWorkbook();

    int SheetCount() const { return int(m_sheets.size()); }
    TXLSheet *Sheet(int index) const; // nullptr when out of range
    // Writers' names go through CleanSheetName; readers keep the file's name.
    TXLSheet *AddSheet(const QString &name, bool clean = true);
    void Clear(); // sheets go; styles stay
    bool Date1904 = false;

    const TXLStyle &Style(int index) const;
    int StyleCount() const { return int(m_styles.size()); }
    int InternStyle(const TXLStyle &style); // index of an equal style, added when new

    // The text a reader sees: texts as stored, numbers in shortest form
    // ("5" for 5.00), numbers under a date format as "yyyy-MM-dd",
    // "yyyy-MM-dd hh:mm:ss" or "hh:mm:ss", booleans "TRUE"/"FALSE".
    QString CellText(const TXLCell &cell) const;

    // First 30 characters, []:*?/\ as "_", "Sheet" when empty.
    static QString CleanSheetName(const QString &name);

private:
    std::vector<std::unique_ptr<TXLSheet>> m_sheets;
    QVector<TXLStyle> m_styles;
    QHash<QByteArray, int> m_styleIndex;
};

// 0 not a date, else the bits below; from a number format code.
namespace XLDateKind
{
inline constexpr int Date = 1, Time = 2;
}
int NumFormatDateKind(const QString &code);
// Shortest text that reads back as the same double ("5", "0.1", "1e+20").
QString ShortestNumberText(double value);
// A date serial as text of the given kind; empty when out of range.
QString SerialDateText(double serial, int dateKind, bool date1904);
// The code of a built-in number format id; empty for General or unknown.
QString BuiltinNumFormat(int id);
