/*
 * Turns lists of periods and weekdays into a grid described by plain values: texts, sizes, hidden
 * flags, merged ranges and lesson cells. Build copies its input, counts the shown weekdays,
 * records where the lessons of a time type begin and end, and lets buildColumns or buildRows lay
 * out the two axes before Resize gives them sizes. Inactive entries stay in the grid as hidden
 * rows or columns, so an axis index leads back to its input row by a fixed offset. Build has to
 * come before Resize, which writes into the arrays allocated there.
 */
#include "grids/base/WeekGridLayout.h"

#include "core/util/StrUtils.h"
#include "grids/base/TimeTypes.h"

#include <QSet>

namespace
{

const QString kLineBreak = QStringLiteral("\r\n");

// A period that carries lessons: a course period with its section number.
bool isLesson(const TWeekGridPeriod &p)
{
    // What fails this test is a public period when it has a number and a break when it has none,
    // so a course period numbered 0 is laid out as a break.
    return p.IsCourse && p.SectionIndex > 0;
}

} // namespace

// Both corner texts are filled in because the orientation is chosen separately, through
// WeekdaysAsColumns; the build step then picks the one that applies.
TWeekGridParams TWeekGridParams::ForCourseGrid()
{
    TWeekGridParams p;
    p.CornerTextColumns = QStringLiteral("星期") + kLineBreak + QStringLiteral("节次");
    p.CornerTextRows = QStringLiteral("节次") + kLineBreak + QStringLiteral("星期");
    p.PeriodColWidth = 100;
    return p;
}

TWeekGridParams TWeekGridParams::ForScheduleGrid()
{
    TWeekGridParams p;
    p.CornerTextColumns = QStringLiteral("节次");
    p.CornerTextRows = QStringLiteral("节次");
    p.PeriodColWidth = 80;
    return p;
}

QString PeriodCaption(const QString &name, const QString &from, const QString &to)
{
    if (name.isEmpty() || from.isEmpty() || to.isEmpty())
        return name;
    // "第1节" with "08:00" and "08:45" gives "第1节", a line break and "08:00~08:45".
    return name + kLineBreak + from + QLatin1Char('~') + to;
}

TWeekGridLayout TWeekGridLayout::Build(const QVector<TWeekGridPeriod> &periods,
                                       const QVector<TWeekGridWeekday> &weekdays,
                                       const TWeekGridParams &params)
{
    TWeekGridLayout l;
    l.m_params = params;
    l.m_periods = periods;
    l.m_weekdays = weekdays;
    l.m_defaultColWidth = params.DefaultColWidth;
    l.m_defaultRowHeight = params.DefaultRowHeight;
    for (const TWeekGridWeekday &w : weekdays)
        if (w.Active)
            ++l.m_activeWeekdays;
    // The spans are kept on the period axis, whose first period has index 1
    // in both orientations.
    for (int i = 0; i < periods.size(); ++i) {
        const TWeekGridPeriod &p = periods.at(i);
        if (!isLesson(p) || !p.Active)
            continue;
        // Lessons of one type at indices 1, 2 and 4 take the span from {1, 0} to {1, 2} and then
        // {1, 4}, so a break at index 3 ends up inside it. Hidden lessons neither open nor extend
        // a span.
        const int index = PeriodOffset + i;
        auto it = l.m_spans.find(p.TimeType);
        if (it == l.m_spans.end())
            l.m_spans.insert(p.TimeType, TWeekGridSpan{index, 0});
        else
            it->Last = index;
    }
    // The build step allocates the size arrays and decides on the total row, and Resize relies on
    // both, so it has to run last.
    if (params.WeekdaysAsColumns)
        l.buildColumns();
    else
        l.buildRows();
    l.Resize(params.GridSize);
    return l;
}

void TWeekGridLayout::setText(int col, int row, const QString &text)
{
    // An empty text removes the entry, so m_texts holds captions that have something to show and
    // nothing else.
    if (text.isEmpty())
        m_texts.remove({col, row});
    else
        m_texts.insert({col, row}, text);
}

QString TWeekGridLayout::periodCaption(const TWeekGridPeriod &p) const
{
    const QString name = QStringLiteral("第%1节").arg(p.SectionIndex);
    if (m_params.Term == QLatin1String("spr"))
        return PeriodCaption(name, p.FromTime, p.ToTime);
    if (m_params.Term == QLatin1String("fal"))
        return PeriodCaption(name, p.FromTimeBak, p.ToTimeBak);
    return name;
}

int TWeekGridLayout::breakSize(const TWeekGridPeriod &p) const
{
    // Meant for periods that are not lessons: a lesson has a number too and would get the public
    // size.
    return p.SectionIndex > 0 ? m_params.PublicPeriodSize : m_params.BreakSize;
}

// Weekdays across the columns, periods down the rows.
void TWeekGridLayout::buildColumns()
{
    // These counts match WeekdayOffset and PeriodOffset: the first weekday comes right after the
    // two caption columns, the first period right after the header row.
    m_fixedCols = 2;
    m_fixedRows = 1;
    m_colCount = m_fixedCols + int(m_weekdays.size());
    m_hasTotalRow = m_params.ShowTotals && !m_periods.isEmpty();
    // Eight periods with totals make 8 + 1 + 1 = 10 rows; without periods the header row alone
    // remains.
    m_rowCount = m_periods.isEmpty() ? m_fixedRows : int(m_periods.size()) + 1 + (m_hasTotalRow ? 1 : 0);
    m_colWidths.fill(-1, m_colCount);
    m_rowHeights.fill(-1, m_rowCount);
    m_colHidden.fill(false, m_colCount);
    m_rowHidden.fill(false, m_rowCount);

    for (int i = 0; i < m_weekdays.size(); ++i) {
        const int col = WeekdayOffset + i;
        setText(col, 0, m_weekdays.at(i).Name);
        m_colHidden[col] = !m_weekdays.at(i).Active;
    }
    for (int i = 0; i < m_periods.size(); ++i) {
        const TWeekGridPeriod &p = m_periods.at(i);
        const int row = PeriodOffset + i;
        if (!p.Active) {
            // The row is hidden rather than left out, so the indices of the periods after it still
            // match their place in m_periods.
            m_rowHidden[row] = true;
            continue;
        }
        // The merged range of such a row starts at column 0 outside its type's span and at column
        // 1 inside it, and the row is not merged at all when the type has fewer than two shown
        // lessons. The name is therefore written to several columns. Without weekdays column 2
        // does not exist, hence the check against m_colCount.
        if (!isLesson(p)) {
            // A public period shows its name; a break stays empty.
            if (p.SectionIndex > 0)
                for (int c = 0; c <= 2 && c < m_colCount; ++c)
                    setText(c, row, p.Name);
            continue;
        }
        // Repeated in each shown lesson row, so the first row of the merged time-type range has
        // the caption whichever lesson that is.
        setText(0, row, MakeVerticalText(GetTimeTypeCaption(p.TimeType)));
        setText(1, row, periodCaption(p));
        for (int c = WeekdayOffset; c < m_colCount; ++c) {
            // In this orientation the weekday index equals the column and the period index equals
            // the row; buildRows stores the same pair swapped.
            const TWeekGridWeekday &w = m_weekdays.at(c - WeekdayOffset);
            if (w.Active)
                m_cells.append({c, row, c, row, p.Id, w.Id, p.TimeType});
        }
    }
    if (m_hasTotalRow)
        setText(0, m_rowCount - 1, QStringLiteral("合计"));
    setText(0, 0, m_params.CornerTextColumns);
}

// Periods across the columns, weekdays down the rows.
void TWeekGridLayout::buildRows()
{
    m_fixedCols = 1;
    m_fixedRows = 2;
    m_colCount = m_fixedCols + int(m_periods.size());
    m_hasTotalRow = m_params.ShowTotals && !m_weekdays.isEmpty();
    // Five weekdays with totals make 5 + 2 + 1 = 8 rows, the 2 being the time-type row and the
    // caption row.
    m_rowCount = m_weekdays.isEmpty() ? m_fixedRows : int(m_weekdays.size()) + 2 + (m_hasTotalRow ? 1 : 0);
    m_colWidths.fill(-1, m_colCount);
    m_rowHeights.fill(-1, m_rowCount);
    m_colHidden.fill(false, m_colCount);
    m_rowHidden.fill(false, m_rowCount);

    for (int i = 0; i < m_periods.size(); ++i) {
        const TWeekGridPeriod &p = m_periods.at(i);
        const int col = PeriodOffset + i;
        if (!p.Active) {
            m_colHidden[col] = true;
            continue;
        }
        if (isLesson(p)) {
            setText(col, 0, GetTimeTypeCaption(p.TimeType));
            setText(col, 1, periodCaption(p));
        } else {
            // Written to both header rows because the merged column starts at row 0 outside its
            // type's span and at row 1 inside it. Breaks get their name here as well, unlike in
            // buildColumns.
            const QString vertical = MakeVerticalText(p.Name);
            setText(col, 0, vertical);
            setText(col, 1, vertical);
        }
    }
    for (int j = 0; j < m_weekdays.size(); ++j) {
        const TWeekGridWeekday &w = m_weekdays.at(j);
        const int row = WeekdayOffset + j;
        if (!w.Active) {
            m_rowHidden[row] = true;
            continue;
        }
        setText(0, row, w.Name);
        // Weekdays are the outer loop, which keeps m_cells in row-major order in this orientation
        // too.
        for (int c = PeriodOffset; c < m_colCount; ++c) {
            const TWeekGridPeriod &p = m_periods.at(c - PeriodOffset);
            if (p.Active && isLesson(p))
                m_cells.append({c, row, row, c, p.Id, w.Id, p.TimeType});
        }
    }
    if (m_hasTotalRow)
        setText(0, m_rowCount - 1, QStringLiteral("合计"));
    setText(0, 0, m_params.CornerTextRows);
}

// Can be called any number of times after Build: texts, hidden flags, spans and data cells do not
// depend on the size.
void TWeekGridLayout::Resize(const QSize &gridSize)
{
    m_params.GridSize = gridSize;
    if (m_params.WeekdaysAsColumns)
        sizeColumns();
    else
        sizeRows();
}

void TWeekGridLayout::sizeColumns()
{
    if (m_colCount >= 2) {
        m_colWidths[0] = m_params.TimeTypeColWidth;
        m_colWidths[1] = m_params.PeriodColWidth;
    }
    for (int c = WeekdayOffset; c < m_colCount; ++c)
        m_colWidths[c] = m_colHidden.at(c) ? 0 : -1;
    m_rowHeights[0] = m_params.HeaderHeight;
    if (m_periods.isEmpty())
        return;

    // Collects the height that the lesson rows cannot share: header, total row, public periods and
    // breaks.
    int fixedHeight = m_params.HeaderHeight + (m_hasTotalRow ? m_params.TotalRowHeight : 0);
    int lessons = 0;
    for (int i = 0; i < m_periods.size(); ++i) {
        const TWeekGridPeriod &p = m_periods.at(i);
        const int row = PeriodOffset + i;
        if (!p.Active) {
            m_rowHeights[row] = 0;
        } else if (isLesson(p)) {
            ++lessons;
        } else {
            m_rowHeights[row] = breakSize(p);
            fixedHeight += breakSize(p);
        }
    }
    if (m_hasTotalRow)
        m_rowHeights[m_rowCount - 1] = m_params.TotalRowHeight;

    const QSize size = m_params.GridSize;
    if (size.width() <= 0 || size.height() <= 0)
        return; // not placed yet: the defaults stay until the first resize
    // One pixel of grid line per lesson row.
    if (lessons > 0) {
        QVector<int> rows;
        for (int i = 0; i < m_periods.size(); ++i)
            if (m_periods.at(i).Active && isLesson(m_periods.at(i)))
                rows << PeriodOffset + i;
        // With a height of 700, a header of 54, a total row of 48, one break of 6 and 8 lessons,
        // the room is 700 - 108 - 8 = 584 and the share 73.
        m_defaultRowHeight = shareRows(rows, size.height() - fixedHeight - lessons);
    }
    const int slack = 6;
    // A width of 800 with caption columns of 30 and 100 leaves 800 - 136 = 664, so five weekdays
    // get 132 each and the remaining 4 pixels stay unused.
    if (m_activeWeekdays > 0)
        m_defaultColWidth =
            qMax(1, (size.width() - m_params.TimeTypeColWidth - m_params.PeriodColWidth - slack) /
                        m_activeWeekdays);
}

void TWeekGridLayout::sizeRows()
{
    if (m_colCount >= 1)
        m_colWidths[0] = m_params.WeekdayColWidth;
    m_rowHeights[0] = m_params.TitleRowHeight;
    if (m_rowCount >= 2)
        m_rowHeights[1] = m_params.HeaderHeight;
    if (m_periods.isEmpty())
        return;

    int fixedWidth = m_params.WeekdayColWidth + 1;
    int lessons = 0;
    for (int i = 0; i < m_periods.size(); ++i) {
        const TWeekGridPeriod &p = m_periods.at(i);
        const int col = PeriodOffset + i;
        if (!p.Active) {
            m_colWidths[col] = 0;
        } else if (isLesson(p)) {
            ++lessons;
        } else {
            m_colWidths[col] = breakSize(p);
            fixedWidth += breakSize(p);
        }
    }
    for (int j = 0; j < m_weekdays.size() && WeekdayOffset + j < m_rowCount; ++j)
        m_rowHeights[WeekdayOffset + j] = m_weekdays.at(j).Active ? -1 : 0;
    if (m_hasTotalRow)
        m_rowHeights[m_rowCount - 1] = m_params.TotalRowHeight;

    const QSize size = m_params.GridSize;
    if (size.width() <= 0 || size.height() <= 0)
        return;
    // A width of 800 with a weekday column of 70 and one break of 6 leaves 800 - 77 = 723, so
    // eight lessons get 90 each.
    if (lessons > 0)
        m_defaultColWidth = qMax(1, (size.width() - fixedWidth) / lessons);
    const int k = m_activeWeekdays;
    if (k > 0) {
        // The k at the end allows one pixel of grid line per shown weekday row, as sizeColumns
        // does for its lesson rows.
        const int fixedHeight = m_params.TitleRowHeight + m_params.HeaderHeight +
                                (m_hasTotalRow ? m_params.TotalRowHeight : 0) + k;
        QVector<int> rows;
        for (int j = 0; j < m_weekdays.size() && WeekdayOffset + j < m_rowCount; ++j)
            if (m_weekdays.at(j).Active)
                rows << WeekdayOffset + j;
        m_defaultRowHeight = shareRows(rows, size.height() - fixedHeight);
    }
}

// Returns the share instead of storing it. Rows that are not raised are marked -1 and resolve to
// m_defaultRowHeight, so the caller has to assign the result to that field.
int TWeekGridLayout::shareRows(const QVector<int> &rows, int room)
{
    auto floorOf = [this](int row) { return row < m_rowFloors.size() ? m_rowFloors.at(row) : 0; };
    // The rows whose floor is above the share take their floor; the share
    // of the others is what is left, until no other row is raised.
    QVector<bool> raised(rows.size(), false);
    int share = 1;
    // With a room of 300 and floors of 40, 40 and 160 the first share is 100, which raises the
    // third row; the others then share 140 and get 70 each. A raised row stays raised, since
    // raising one never makes the share larger, and so the loop ends.
    for (bool changed = true; changed;) {
        changed = false;
        int left = room, others = 0;
        for (int i = 0; i < rows.size(); ++i) {
            if (raised.at(i))
                left -= floorOf(rows.at(i));
            else
                ++others;
        }
        // With all rows raised nothing is left to divide, and the 1 returned is used by none of
        // these rows.
        share = others > 0 ? qMax(1, left / others) : 1;
        for (int i = 0; i < rows.size(); ++i)
            if (!raised.at(i) && floorOf(rows.at(i)) > share)
                raised[i] = changed = true;
    }
    for (int i = 0; i < rows.size(); ++i)
        m_rowHeights[rows.at(i)] = raised.at(i) ? floorOf(rows.at(i)) : -1;
    return share;
}

int TWeekGridLayout::TotalHeight() const
{
    int total = 0;
    // Adds up row heights alone, without the pixels set aside for grid lines.
    for (int r = 0; r < m_rowCount; ++r)
        if (!RowHidden(r))
            total += RowHeight(r);
    return total;
}

QString TWeekGridLayout::CellText(int col, int row) const
{
    return m_texts.value({col, row});
}

int TWeekGridLayout::ColWidth(int col) const
{
    if (col < 0 || col >= m_colWidths.size())
        return 0;
    // A negative entry stands for the default width, while 0 is a real width, used for hidden
    // columns.
    return m_colWidths.at(col) < 0 ? m_defaultColWidth : m_colWidths.at(col);
}

int TWeekGridLayout::RowHeight(int row) const
{
    if (row < 0 || row >= m_rowHeights.size())
        return 0;
    return m_rowHeights.at(row) < 0 ? m_defaultRowHeight : m_rowHeights.at(row);
}

bool TWeekGridLayout::ColHidden(int col) const
{
    return col >= 0 && col < m_colHidden.size() && m_colHidden.at(col);
}

bool TWeekGridLayout::RowHidden(int row) const
{
    return row >= 0 && row < m_rowHidden.size() && m_rowHidden.at(row);
}

bool TWeekGridLayout::GetTimeTypeSpan(int timeType, int index, int &position) const
{
    const auto it = m_spans.constFind(timeType);
    // A type with one lesson has Last at 0, below First, and fails here; position is then left as
    // the caller set it.
    if (it == m_spans.constEnd() || it->Last <= it->First)
        return false;
    // For a span of 1 to 4, index 3 gives 1 and index 5 gives 2.
    position = index < it->First || index > it->Last ? 2 : 1;
    return true;
}

TWeekGridRange TWeekGridLayout::MergedRange(int col, int row) const
{
    // An index outside the grid comes back as a range of its own, so callers need no bounds check
    // first.
    if (col < 0 || row < 0 || col >= m_colCount || row >= m_rowCount)
        return {col, row, col, row};
    TWeekGridRange r = m_params.WeekdaysAsColumns ? mergedColumns(col, row) : mergedRows(col, row);
    if (r.Right < r.Left)
        std::swap(r.Left, r.Right);
    if (r.Bottom < r.Top)
        std::swap(r.Top, r.Bottom);
    return r;
}

// The order of the tests matters: header and total row come first, then the time-type column, and
// what is left is checked for a break or public period. With a span of 1 to 4 and a break at row
// 3, column 0 belongs to rows 1 to 4 and the break covers column 1 to the last.
TWeekGridRange TWeekGridLayout::mergedColumns(int col, int row) const
{
    const TWeekGridRange self{col, row, col, row};
    const int lastCol = m_colCount - 1;
    if (row == 0)
        return col <= 1 ? TWeekGridRange{0, 0, 1, 0} : self;
    // The label takes columns 0 and 1 and the summary the rest, starting at the column SummaryCol
    // returns.
    if (m_hasTotalRow && row == m_rowCount - 1)
        return col <= 1 ? TWeekGridRange{0, row, 1, row} : TWeekGridRange{2, row, lastCol, row};
    if (col == 0)
        for (const TWeekGridSpan &s : m_spans)
            if (s.First < s.Last && row >= s.First && row <= s.Last)
                return {0, s.First, 0, s.Last};
    const TWeekGridPeriod *p = PeriodAt(row);
    int position = 0;
    if (p && !isLesson(*p) && GetTimeTypeSpan(p->TimeType, row, position)) {
        if (position == 2)
            return {0, row, lastCol, row};
        if (col >= 1)
            return {1, row, lastCol, row};
    }
    return self;
}

TWeekGridRange TWeekGridLayout::mergedRows(int col, int row) const
{
    const TWeekGridRange self{col, row, col, row};
    const int lastDataRow = m_rowCount - 1 - (m_hasTotalRow ? 1 : 0);
    // The total label stays a single cell here, because the summary range starts at column 1.
    if (col == 0)
        return row <= 1 ? TWeekGridRange{0, 0, 0, 1} : self;
    if (m_hasTotalRow && row == m_rowCount - 1)
        return {1, row, m_colCount - 1, row};
    if (row == 0)
        for (const TWeekGridSpan &s : m_spans)
            if (s.First < s.Last && col >= s.First && col <= s.Last)
                return {s.First, 0, s.Last, 0};
    const TWeekGridPeriod *p = PeriodAt(col);
    int position = 0;
    // A break column stops above the total row, which is merged across.
    if (p && !isLesson(*p) && GetTimeTypeSpan(p->TimeType, col, position)) {
        if (position == 2)
            return {col, 0, col, lastDataRow};
        if (row >= 1)
            return {col, 1, col, lastDataRow};
    }
    return self;
}

QVector<TWeekGridRange> TWeekGridLayout::MergedRanges() const
{
    QVector<TWeekGridRange> ranges;
    QSet<QPair<int, int>> seen;
    for (int row = 0; row < m_rowCount; ++row)
        for (int col = 0; col < m_colCount; ++col) {
            const TWeekGridRange r = MergedRange(col, row);
            // The cells of a range all report the same top left corner, so that corner is enough
            // to recognise a range already listed.
            if (r.IsSingle() || seen.contains({r.Left, r.Top}))
                continue;
            seen.insert({r.Left, r.Top});
            ranges.append(r);
        }
    return ranges;
}

// Swapping twice restores the pair, so the same call turns grid coordinates back into axis
// indices.
void TWeekGridLayout::MapToGrid(int a, int b, int &x, int &y) const
{
    if (m_params.WeekdaysAsColumns) {
        x = a;
        y = b;
    } else {
        x = b;
        y = a;
    }
}

bool TWeekGridLayout::IsValidCell(int weekdayIndex, int periodIndex) const
{
    int col = 0, row = 0;
    MapToGrid(weekdayIndex, periodIndex, col, row);
    // A bounds check and no more: caption cells and the total row pass as well.
    return col >= 0 && row >= 0 && col < m_colCount && row < m_rowCount;
}

// Header rows pass too; RowFloor and ReadableWidth leave them out by FixedRows.
bool TWeekGridLayout::IsDataRow(int row) const
{
    return m_hasTotalRow ? row < m_rowCount - 1 : row < m_rowCount;
}

// The pointer leads into m_periods and must not be kept once the layout is assigned anew.
const TWeekGridPeriod *TWeekGridLayout::PeriodAt(int periodIndex) const
{
    const int i = periodIndex - PeriodOffset;
    return i >= 0 && i < m_periods.size() ? &m_periods.at(i) : nullptr;
}

const TWeekGridWeekday *TWeekGridLayout::WeekdayAt(int weekdayIndex) const
{
    const int i = weekdayIndex - WeekdayOffset;
    return i >= 0 && i < m_weekdays.size() ? &m_weekdays.at(i) : nullptr;
}

int TWeekGridLayout::PeriodRecordNumber(int periodIndex) const
{
    // Hidden periods are counted as well, so the number is the position in the full input list.
    return PeriodAt(periodIndex) ? periodIndex - PeriodOffset + 1 : 0;
}

int TWeekGridLayout::WeekdayRecordNumber(int weekdayIndex) const
{
    return WeekdayAt(weekdayIndex) ? weekdayIndex - WeekdayOffset + 1 : 0;
}

bool TWeekGridLayout::IsLessonPeriod(int periodIndex) const
{
    const TWeekGridPeriod *p = PeriodAt(periodIndex);
    return p && p->Active && isLesson(*p);
}
