#pragma once
// A report template: one page set-up and a list of bands, each holding the
// objects it prints (text, line, rectangle, image, table, diagonal header).
// Positions and sizes of objects are report units (kReportUnitsPerMm per
// millimetre, 96 per inch); page sizes and margins are millimetres.
#include <QByteArray>
#include <QColor>
#include <QString>
#include <QVector>

#include <Qt>

inline constexpr double kReportUnitsPerMm = 3.77953;
inline constexpr double kReportUnitsPerInch = 96.0;

// The family every template names by default; it and any family the machine
// lacks are drawn with kReportFallbackFamily (whose PDF text extracts right).
inline constexpr const char *kReportDefaultFamily = "宋体";
inline constexpr const char *kReportFallbackFamily = "WenQuanYi Micro Hei";

struct TReportFont {
    QString Family = QString::fromUtf8(kReportDefaultFamily);
    double Size = 11; // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool operator==(const TReportFont &) const = default;
};

// Which sides of an object get a frame line.
enum TReportFrameSide { fsNone = 0, fsLeft = 1, fsTop = 2, fsRight = 4, fsBottom = 8, fsAll = 15 };

struct TReportFrame {
    int Sides = fsNone; // TReportFrameSide bits
    double Width = 1;   // report units
    QColor Color = Qt::black;
    bool operator==(const TReportFrame &) const = default;
};

// What a text shows: Text with [expressions] in it, or, when DataField is
// set, the value of that field of DataSet (DataSet empty: the band's own).
struct TReportTextContent {
    QString Text;
    QString DataSet;
    QString DataField;
    TReportFont Font;
    Qt::Alignment Align = Qt::AlignLeft | Qt::AlignTop;
    bool WordWrap = true;
    QColor TextColor = Qt::black;
    // Lines break only between names (timetable cells): the text shrinks
    // before a name is broken. Set by the layout of the timetable, not stored.
    bool KeepNames = false;
    bool operator==(const TReportTextContent &) const = default;
};

// One cell of a table object. A joined cell covers ColSpan x RowSpan
// positions from its own; the positions it covers are Covered.
struct TReportTableCell {
    TReportTextContent Content;
    int ColSpan = 1;
    int RowSpan = 1;
    bool Covered = false;
    QColor Fill; // invalid: none
    TReportFrame Frame{fsAll, 1, Qt::black};
    bool operator==(const TReportTableCell &) const = default;
};

// The grid of a table object, stored row by row.
class TReportTable
{
public:
    int ColumnCount() const { return int(m_columnWidths.size()); }
    int RowCount() const { return int(m_rowHeights.size()); }
    // Resizing keeps the cells that stay inside and undoes joins that no
    // longer fit; new columns and rows are 0 wide or high.
    void SetColumnCount(int count);
    void SetRowCount(int count);
    // No columns and no rows.
    void Clear();

    double ColumnWidth(int col) const { return m_columnWidths.value(col); }
    double RowHeight(int row) const { return m_rowHeights.value(row); }
    void SetColumnWidth(int col, double units);
    void SetRowHeight(int row, double units);
    double TotalWidth() const;
    double TotalHeight() const;

    // Outside the grid: a shared empty cell (reads) / nullptr (writes).
    const TReportTableCell &Cell(int row, int col) const;
    TReportTableCell *EditCell(int row, int col);

    // Joins the range (left, top)..(right, bottom), corners included: the
    // top-left cell spans it, the others become covered. A range that
    // overlaps another join first undoes that join. False when the range
    // is empty or leaves the grid.
    bool JoinCells(int left, int top, int right, int bottom);

    bool operator==(const TReportTable &) const = default;

private:
    void Unjoin(int row, int col);
    void FindHeads();

    QVector<double> m_columnWidths;
    QVector<double> m_rowHeights;
    QVector<TReportTableCell> m_cells; // RowCount x ColumnCount
    // For each covered position the index of the cell that spans it, else
    // -1: a join finds the joins it overlaps without scanning the table.
    QVector<int> m_heads;
};

// Grid: the dynamic table ("报表动态表格"), expanded from the report's grid
// cell store into rows of its own when its band prints.
enum class TReportObjectKind { Text, Line, Rect, Image, Table, Diagonal, Grid };

// An object of a band. Left and Top count from the band's top-left corner.
// Line: from (Left, Top) to (Left + Width, Top + Height).
// Diagonal: a corner header cut by two lines from its top-left corner; its
// Content.Text holds three parts separated by ";" for the top-right, middle
// and bottom-left areas.
struct TReportObject {
    TReportObjectKind Kind = TReportObjectKind::Text;
    QString Name;
    double Left = 0, Top = 0, Width = 0, Height = 0;
    TReportTextContent Content; // Text, Diagonal
    TReportFrame Frame;         // Text, Rect, Image, Diagonal
    QColor Fill;                // Text, Rect, Diagonal; invalid: none
    double LineWidth = 1;       // Line, Diagonal
    QColor LineColor = Qt::black;
    QByteArray Image;       // Image: the picture's file bytes (PNG, JPEG ...)
    bool KeepAspect = true; // Image
    TReportTable Table;     // Table
    double FontSaled = 1.0; // Grid: factor on every cell's font size
    bool operator==(const TReportObject &) const = default;
};

enum class TReportBandKind {
    ReportTitle,   // once, at the top of the first page
    PageHeader,    // at the top of every page
    MasterData,    // once per row of DataSet (once when DataSet is empty)
    DetailData,    // after each master row, once per row of DataSet linked to it
    ReportSummary, // once, after the last data band
    PageFooter     // at the bottom of every page
};

struct TReportBand {
    TReportBandKind Kind = TReportBandKind::MasterData;
    QString Name;
    double Height = 0; // report units
    QString DataSet;
    // DetailData: the detail rows whose DetailField equals the current
    // master row's MasterField; both empty: every row of DataSet.
    QString MasterField;
    QString DetailField;
    bool StartNewPage = false; // MasterData, DetailData: every row after the first begins a page
    QVector<TReportObject> Objects;
    bool operator==(const TReportBand &) const = default;
};

// The largest sheet a printer takes: A0, either way round (mm).
inline constexpr double kReportMaxPaperShort = 841;
inline constexpr double kReportMaxPaperLong = 1189;
bool ReportPaperFits(double widthMm, double heightMm);
// "报表的纸张大小%g×%g毫米超过A0（841×1189毫米），无法使用"
QString ReportPaperTooLargeText(double widthMm, double heightMm);

struct TReportPageSetup {
    double PaperWidth = 210;                                                     // mm
    double PaperHeight = 297;                                                    // mm
    double LeftMargin = 10, TopMargin = 10, RightMargin = 10, BottomMargin = 10; // mm
    // Rows > 1: a sheet holds that many pages stacked, each
    // (PaperHeight - RowGap) / Rows high, RowGap mm apart.
    int Rows = 1;
    double RowGap = 0; // mm
    bool operator==(const TReportPageSetup &) const = default;

    double PrintableWidth() const { return PaperWidth - LeftMargin - RightMargin; } // mm
    // Height of one page's printable area in mm (the whole slot when Rows > 1).
    double PrintableHeight() const;
};

struct TReportTemplate {
    TReportPageSetup Page;
    QVector<TReportBand> Bands;
    bool operator==(const TReportTemplate &) const = default;

    bool IsEmpty() const { return Bands.isEmpty(); }
    // The first object of that name in any band, with its band; nullptr when absent.
    TReportObject *FindObject(const QString &name, TReportBand **band = nullptr);
    const TReportObject *FindObject(const QString &name, const TReportBand **band = nullptr) const;
    // Top of a band in mm when the bands are stacked in template order from
    // the page's top margin (what a designer shows).
    double BandTopMm(const TReportBand &band) const;
};
