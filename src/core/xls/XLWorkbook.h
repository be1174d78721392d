#pragma once
// The program's own workbook model: sheets of cells with value and style,
// merged ranges, column widths and row heights. Readers fill it, TXLShelper
// edits it, the xlsx writer saves it. Rows and columns count from 0 here.
#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

inline constexpr int kXLMaxRows = 1048576;      // rows 0..1048575
inline constexpr int kXLMaxCols = 16384;        // columns 0..16383 (A..XFD)
inline constexpr double kXLMostRowPoints = 409; // the tallest row a spreadsheet program takes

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
    int style = 0;     // index into the workbook's style table, 0 = default
    double number = 0; // Number; Boolean as 0/1
    QString text;      // Text; Error as its code ("#DIV/0!")

    bool HasValue() const { return kind != Empty && !(kind == Text && text.isEmpty()); }
};

// Watches a long read: told the number of cells stored so far every
// kXLWatchEvery cells; answering false stops the read, which then throws
// TXLReadStopped out of the reader (not a std::exception, so that no
// reader takes it for a damaged file).
using TXLReadWatch = std::function<bool(qint64 cells)>;
struct TXLReadStopped {
};
inline constexpr qint64 kXLWatchEvery = 4096;

// The sheets a read brings in: all, or the first alone (an import that uses
// no other sheet unpacks none of theirs; an .xlsx only).
enum class TXLSheetScope { All, First };

struct TXLRange {
    int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
    bool Contains(int row, int col) const { return row >= row1 && row <= row2 && col >= col1 && col <= col2; }
};

struct TXLWatchState;

class TXLSheet
{
public:
    explicit TXLSheet(const QString &name) : Name(name) {}

    QString Name;
    QVector<TXLRange> Merges;
    QMap<int, double> ColWidths;  // points
    QMap<int, double> RowHeights; // points
    // Printing: landscape paper; scaled to FitPagesWide x FitPagesTall pages
    // (0 leaves that direction free, both 0 no fitting), else printed at
    // PrintScale percent (0: as it is); a page break above each row listed
    // (0-based).
    bool Landscape = false;
    int FitPagesWide = 0;
    int FitPagesTall = 0;
    int PrintScale = 0;
    QVector<int> RowBreaks;
    // The cells that print (none: what the sheet uses, notes included).
    std::optional<TXLRange> PrintArea;
    // A note beside a cell (Key(row, col) -> its text), shown where the
    // pointer rests on the cell; written by the xlsx writer only.
    QMap<quint64, QString> Notes;

    // Pointers and references stay valid until the next cell change.
    const TXLCell *Cell(int row, int col) const;
    TXLCell &CellRef(int row, int col); // creates an empty cell; change it before the next query
    // Appends or replaces; readers fill rows in order, which stays cheap.
    void SetCell(int row, int col, const TXLCell &cell);
    // Number of rows / columns up to the last cell holding a value; 0 when none.
    int UsedRowCount() const;
    int UsedColCount() const;
    const TXLRange *MergeAt(int row, int col) const;
    qint64 CellCount() const { return m_cellCount; }

    static quint64 Key(int row, int col) { return (quint64(quint32(row)) << 16) | quint32(col); }
    static int RowOf(quint64 key) { return int(key >> 16); }
    static int ColOf(quint64 key) { return int(key & 0xFFFF); }

    // The stored cells, row by row, each row's by column.
    struct TRow {
        int row = 0;
        std::vector<std::pair<int, TXLCell>> cells; // (column, cell), never empty
    };
    // Walks the stored cells in row-major order as (Key, cell) pairs.
    class TCellIterator
    {
    public:
        using value_type = std::pair<quint64, const TXLCell &>;
        struct TArrow {
            value_type pair;
            const value_type *operator->() const { return &pair; }
        };
        TCellIterator(const std::vector<TRow> *rows, size_t r, size_t c) : m_rows(rows), m_r(r), m_c(c) {}
        value_type operator*() const
        {
            const TRow &row = (*m_rows)[m_r];
            return {Key(row.row, row.cells[m_c].first), row.cells[m_c].second};
        }
        TArrow operator->() const { return {**this}; }
        TCellIterator &operator++()
        {
            if (++m_c == (*m_rows)[m_r].cells.size()) {
                ++m_r;
                m_c = 0;
            }
            return *this;
        }
        bool operator==(const TCellIterator &o) const { return m_r == o.m_r && m_c == o.m_c; }
        bool operator!=(const TCellIterator &o) const { return !(*this == o); }

    private:
        const std::vector<TRow> *m_rows;
        size_t m_r, m_c;
    };
    class TCellRange
    {
    public:
        explicit TCellRange(const std::vector<TRow> &rows) : m_rows(&rows) {}
        TCellIterator begin() const { return {m_rows, 0, 0}; }
        TCellIterator end() const { return {m_rows, m_rows->size(), 0}; }
        TCellIterator lower_bound(quint64 key) const; // first cell at or after the key
        bool empty() const { return m_rows->empty(); }

    private:
        const std::vector<TRow> *m_rows;
    };
    TCellRange Cells() const { return TCellRange(m_rows); }

private:
    friend class TXLWorkbook;
    TXLCell &Place(int row, int col);
    std::vector<TRow>::iterator FindRow(int row);

    // Compact: a read of a million rows keeps about the size of its XML.
    std::vector<TRow> m_rows; // by row
    qint64 m_cellCount = 0;
    std::shared_ptr<TXLWatchState> m_watch; // the workbook's, while a read is watched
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

    // Watches the reads into this workbook from now on (an empty watch ends it).
    void SetReadWatch(TXLReadWatch watch);
    // A step of a read that stores no cell (a sheet, an entry of the sheet
    // list or of the shared strings): the watch is also asked every
    // kXLWatchEvery steps, so that a stop acts in a workbook of many small
    // sheets too. Throws TXLReadStopped as SetCell does.
    void ReadStep();

private:
    std::shared_ptr<TXLWatchState> m_watch;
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
