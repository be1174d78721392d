#include "timetable/export/TimetablePageFit.h"

#include "timetable/TimetablePageSetup.h"
#include "timetable/TimetableSheet.h"
#include "timetable/export/WorkbookCellFit.h"

#include <QFont>
#include <QMap>

#include <algorithm>
#include <cmath>

namespace TimetablePageFit
{
namespace
{

using WorkbookCellFit::kMostRowPoints;

// What a workbook shows of a row nobody sized: the one above the first
// timetable.
constexpr double kDefaultRowPoints = 15;
// The size of a cell that names none.
constexpr double kDefaultFontSize = 11;

// The smallest size that prints at 6 points or more at the scale (percent),
// rounded up to a tenth of a point.
double smallestSize(int scale)
{
    return std::ceil(kSmallestPrintedSize * 1000 / scale) / 10;
}

// The largest scale (percent, at most 100) at which that much fits into
// that much.
int scaleFor(double room, double needed)
{
    if (needed <= 0)
        return 100;
    return std::clamp(int(std::floor(room / needed * 100)), kSmallestPageScale, 100);
}

// One text of the sheet: a cell with the rows and the width of its range.
struct TText {
    int Row = 0, Col = 0, LastRow = 0;
    double Width = 0;
    QString Text;
    double Size = kDefaultFontSize;
    bool Bold = false;
    QMap<double, double> Heights; // size -> points, as measured

    double Height(double size)
    {
        auto it = Heights.constFind(size);
        if (it == Heights.cend())
            it = Heights.insert(
                size, WorkbookCellFit::TextHeight(Text, WorkbookCellFit::CellFont(size, Bold), Width));
        return it.value();
    }
};

class TSheetFit
{
public:
    TSheetFit(const TTimetableSheet &sheet, const QVector<double> &rowPoints,
              const QVector<double> &colPoints, const QVector<int> &firstRows);
    TFit Fit();

private:
    QVector<double> rowsAt(int scale);
    int pagesAt(int scale);
    TFit finish(int scale);

    QVector<TText> m_texts;
    QVector<double> m_given;           // the rows as given, up to what a workbook takes
    QVector<QPair<int, int>> m_blocks; // each timetable's rows [first, end)
    double m_width = 0;
};

TSheetFit::TSheetFit(const TTimetableSheet &sheet, const QVector<double> &rowPoints,
                     const QVector<double> &colPoints, const QVector<int> &firstRows)
{
    const int rows = sheet.RowCount();
    m_given.resize(rows);
    for (int r = 0; r < rows; ++r) {
        const double given = rowPoints.value(r);
        m_given[r] = given > 0 ? std::min(given, kMostRowPoints) : kDefaultRowPoints;
    }
    for (int c = 0; c < sheet.ColCount(); ++c)
        m_width += WorkbookCellFit::ShownColumnPoints(colPoints.value(c));

    for (int r = 1; r < rows; ++r)
        for (int c = 0; c < sheet.ColCount(); ++c) {
            const TSheetCell &cell = sheet.Cell(r, c);
            if (cell.Text.isEmpty())
                continue;
            const TSheetRange *m = sheet.MergeAt(r, c);
            if (m && (m->Row1 != r || m->Col1 != c))
                continue; // covered by the range's first cell
            TText t;
            t.Row = r;
            t.Col = c;
            t.LastRow = m ? std::min(m->Row2, rows - 1) : r;
            for (int k = c; k <= (m ? m->Col2 : c); ++k)
                t.Width += colPoints.value(k);
            t.Text = cell.Text;
            t.Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            t.Size = cell.FontSize > 0 ? cell.FontSize : kDefaultFontSize;
            t.Bold = cell.Bold;
            m_texts << t;
        }
    QVector<int> starts;
    for (int r : firstRows)
        if (r > 0 && r < rows)
            starts << r;
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    // The first timetable's page starts at the row above it.
    if (starts.isEmpty())
        starts << 0;
    starts[0] = 0;
    for (int k = 0; k < starts.size(); ++k)
        m_blocks << QPair<int, int>{starts[k], k + 1 < starts.size() ? starts[k + 1] : rows};
}

// The rows at the scale: as tall as their texts, up to the tallest row a
// workbook takes; a text too long for that as tall as it is set smaller.
// Texts of one row first, so that a range over several rows counts the
// heights its rows got from them; a range grows its last row.
QVector<double> TSheetFit::rowsAt(int scale)
{
    QVector<double> rows = m_given;
    const double smallest = smallestSize(scale);
    for (const bool spanning : {false, true})
        for (TText &t : m_texts) {
            if ((t.LastRow > t.Row) != spanning)
                continue;
            double above = 0;
            for (int r = t.Row; r < t.LastRow; ++r)
                above += rows[r];
            double needed = t.Height(t.Size) - above;
            if (needed > kMostRowPoints)
                needed = t.Height(std::min(t.Size, smallest)) - above;
            rows[t.LastRow] = std::max(rows[t.LastRow], std::min(kMostRowPoints, needed));
        }
    return rows;
}

// The pages the timetables take at the scale: each starts a page, and a row
// that no longer fits the page starts the next, as spreadsheet programs
// print.
int TSheetFit::pagesAt(int scale)
{
    const double room = kPageHeightPoints * kPageSlack * 100 / scale;
    const QVector<double> rows = rowsAt(scale);
    int pages = 0;
    for (const auto &[from, to] : m_blocks) {
        double used = 0;
        ++pages;
        for (int r = from; r < to; ++r) {
            if (used > 0 && used + rows[r] > room) {
                ++pages;
                used = 0;
            }
            used += rows[r];
        }
    }
    return pages;
}

TFit TSheetFit::finish(int scale)
{
    TFit fit;
    fit.Scale = scale;
    fit.RowPoints = rowsAt(scale);
    // A text too long for the tallest row a workbook takes is set smaller,
    // down to what prints at 6 points, and cut when still too long.
    const double smallest = smallestSize(scale);
    for (TText &t : m_texts) {
        double room = 0;
        for (int r = t.Row; r <= t.LastRow; ++r)
            room += fit.RowPoints[r];
        if (t.Height(t.Size) <= room)
            continue;
        const double least = std::min(t.Size, smallest);
        double size = t.Size;
        while (size > least && t.Height(size) > room)
            size = std::max(least, size - WorkbookCellFit::kShrinkStep);
        if (size != t.Size)
            fit.FontSizes.insert({t.Row, t.Col}, size);
        if (t.Height(size) > room)
            fit.Shown.insert(
                {t.Row, t.Col},
                WorkbookCellFit::CutToHeight(t.Text, WorkbookCellFit::CellFont(size, t.Bold), t.Width, room));
    }
    return fit;
}

TFit TSheetFit::Fit()
{
    // One page wide: the widest scale; no text smaller than 6 points on
    // paper: the smallest (a sheet too wide for that prints one page wide
    // all the same).
    const int widest = scaleFor(kPageWidthPoints * kPageSlack, m_width);
    double smallestGiven = m_texts.isEmpty() ? kDefaultFontSize : m_texts.first().Size;
    for (const TText &t : m_texts)
        smallestGiven = std::min(smallestGiven, t.Size);
    const int lowest = std::min(widest, std::clamp(int(std::ceil(kSmallestPrintedSize * 100 / smallestGiven)),
                                                   kSmallestPageScale, 100));
    // The largest scale at which the timetables take the fewest pages: one
    // each where they fit, a tall one going on over the pages it needs.
    int best = widest, fewest = pagesAt(widest);
    for (int scale = widest - 1; scale >= lowest && fewest > int(m_blocks.size()); --scale)
        if (const int pages = pagesAt(scale); pages < fewest) {
            best = scale;
            fewest = pages;
        }
    return finish(best);
}
} // namespace

TFit FitSheet(const TTimetableSheet &sheet, const QVector<double> &rowPoints,
              const QVector<double> &colPoints, const QVector<int> &firstRows)
{
    return TSheetFit(sheet, rowPoints, colPoints, firstRows).Fit();
}

} // namespace TimetablePageFit
