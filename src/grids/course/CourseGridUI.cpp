/*
 * Lays the cell store's periods and weekdays out as a week grid, then shows each slot's marks as
 * text and colour and sums up how many slots are still free. BuildLayout has to run first: it
 * fills the layout and registers each data cell with the store, and the later steps look slots up
 * through both. Texts are copied into the grid on refresh, while colours are read from the store
 * at every paint. Until a cell store is set, the refreshes return at once and each cell is painted
 * as one without a record.
 */
#include "grids/course/CourseGridUI.h"

#include "core/data/MemRowReaders.h"
#include "core/data/QMemTable.h"
#include "core/settings/Settings.h"
#include "grids/base/CellLines.h"
#include "grids/base/MCStringGrid.h"
#include "grids/course/CourseCellData.h"
#include "grids/course/CourseGridData.h"

#include <QPainter>
#include <QSet>

namespace
{

const QColor kWhite(255, 255, 255);
const QColor kGray(128, 128, 128);
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

} // namespace

// Picks the colours in order of weight: no record, then a period index of 0 or less, then the
// forbidden or fixed mark, then the exclusion. A mark of the edited object or group gives red on
// the button colour, a mark from elsewhere white on grey. For example is_schedule 1 with
// disable_type 99 is red on btnFace, with 1001 white on grey.
TRuleCellColors RuleCellColors(const TCourseGridData *rec, int periodIndex, bool lessonPeriod, bool hasText,
                               const QColor &btnFace)
{
    TRuleCellColors c{kWhite, hasText && lessonPeriod ? kRed : kBlack};
    if (!rec) {
        // Only the background changes here; the font chosen above stays, so text in a lesson
        // period is red even without a record.
        c.Background = btnFace;
        return c;
    }
    if (periodIndex <= 0)
        return c;
    // The forbidden/fixed mark is tested first: a school mark wins over an
    // exclusion in the same slot.
    if (rec->is_schedule > 0) {
        if (rec->disable_type == CourseMark::Own)
            c = {btnFace, kRed};
        else
            c = {kGray, kWhite};
    } else if (rec->is_mutex > 0) {
        if (rec->mutex_type == CourseMark::OwnMutex)
            c = {btnFace, kRed};
        else
            c = {kGray, kWhite};
    }
    return c;
}

// Worked example: reading 1, morning 4, afternoon 3, evening 0, study 2 and 5 days give g = 7 and
// total = (1 + 7 + 2) * 5 = 50. With 1 reading and 3 regular cells marked, usable is 46, and the
// parts read 5 with 4 usable, 35 with 32 usable, and 10 with 10 usable.
QString FreeSlotSummaryText(const TFreeSlotCounts &n, int objectCode)
{
    const int r = n.MorningReading;
    const int s = n.EveningStudy;
    const int d = n.Days;
    const int g = n.Morning + n.Afternoon + n.Evening;
    const int total = (r + n.Morning + n.Afternoon + n.Evening + s) * d;
    const int usable = total - n.MarkedReading - n.MarkedRegular - n.MarkedStudy;
    // Any other object code leaves the word empty, and the sentence then starts with "排位".
    const QString word = objectCode == 1002   ? QStringLiteral("班级")
                         : objectCode == 1006 ? QStringLiteral("教师")
                                              : QString();
    QString text = QStringLiteral(" %1排位：总计 %2 ,实际可用 %3 节, 其中 ").arg(word).arg(total).arg(usable);
    if (r > 0) {
        text += QStringLiteral(" 【早读】 %1 ").arg(d * r);
        if (n.MarkedReading > 0)
            text += QStringLiteral(",【禁固】 %1 ").arg(n.MarkedReading);
        text += QStringLiteral(", 可用 %1 ").arg(d * r - n.MarkedReading);
        // A semicolon when another part of the day follows, a full stop when this is the last one;
        // the regular part below does the same by looking at s alone.
        text += g > 0 || s > 0 ? QStringLiteral(";") : QStringLiteral(".");
    }
    if (g > 0) {
        text += QStringLiteral(" 【正课】 %1  ").arg(d * g);
        if (n.MarkedRegular > 0)
            text += QStringLiteral(" ,【禁固】 %1 ").arg(n.MarkedRegular);
        text += QStringLiteral(", 可用 %1 ").arg(d * g - n.MarkedRegular);
        text += s < 1 ? QStringLiteral(".") : QStringLiteral(";");
    }
    if (s > 0) {
        text += QStringLiteral(" 【晚修】 %1 ").arg(d * s);
        if (n.MarkedStudy > 0)
            text += QStringLiteral(" ,【禁固】 %1 ").arg(n.MarkedStudy);
        text += QStringLiteral(", 可用 %1 .").arg(d * s - n.MarkedStudy);
    }
    return text;
}

// The marked counts stay 0 here; ShowFreeSlotSummary fills them from the cell store.
TFreeSlotCounts FreeSlotCountsFromSettings()
{
    TFreeSlotCounts n;
    n.MorningReading = TSettings::GetInt(QStringLiteral("asmorningsessioncountselfstudy"));
    n.Morning = TSettings::GetInt(QStringLiteral("asmorningsessioncount"));
    n.Afternoon = TSettings::GetInt(QStringLiteral("asafternoonsessioncount"));
    n.Evening = TSettings::GetInt(QStringLiteral("aseveningsessioncount"));
    n.EveningStudy = TSettings::GetInt(QStringLiteral("aseveningsessioncountselfstudy"));
    n.Days = TSettings::GetInt(QStringLiteral("asdaysperweekselfstudy"));
    return n;
}

// Copies the rows in table order; a closed table gives an empty list. The column positions are
// looked up once, before the loop, as they are the same for each row.
QVector<TWeekGridPeriod> WeekGridPeriodsFromTable(TQMemTable &t)
{
    QVector<TWeekGridPeriod> rows;
    if (!t.Active())
        return rows;
    const int id = t.FieldIndex(QStringLiteral("id"));
    const int name = t.FieldIndex(QStringLiteral("name"));
    const int type = t.FieldIndex(QStringLiteral("time_type"));
    const int index = t.FieldIndex(QStringLiteral("section_index"));
    const int course = t.FieldIndex(QStringLiteral("is_course"));
    const int from = t.FieldIndex(QStringLiteral("from_time"));
    const int to = t.FieldIndex(QStringLiteral("to_time"));
    const int fromBak = t.FieldIndex(QStringLiteral("from_time_bak"));
    const int toBak = t.FieldIndex(QStringLiteral("to_time_bak"));
    const int active = t.FieldIndex(QStringLiteral("active"));
    rows.reserve(t.RecordCount());
    for (int i = 0; i < t.RecordCount(); ++i) {
        TWeekGridPeriod p;
        p.Id = IntAt(t, i, id);
        p.Name = TextAt(t, i, name);
        p.TimeType = IntAt(t, i, type);
        p.SectionIndex = IntAt(t, i, index);
        p.IsCourse = IntAt(t, i, course) != 0;
        p.FromTime = TextAt(t, i, from);
        p.ToTime = TextAt(t, i, to);
        p.FromTimeBak = TextAt(t, i, fromBak);
        p.ToTimeBak = TextAt(t, i, toBak);
        // A table without the "active" column counts each period as active; with the column, only
        // the value 1 does.
        p.Active = active < 0 || IntAt(t, i, active) == 1;
        rows.append(p);
    }
    return rows;
}

QVector<TWeekGridWeekday> WeekGridWeekdaysFromTable(TQMemTable &t)
{
    QVector<TWeekGridWeekday> rows;
    if (!t.Active())
        return rows;
    const int id = t.FieldIndex(QStringLiteral("id"));
    const int name = t.FieldIndex(QStringLiteral("name"));
    const int active = t.FieldIndex(QStringLiteral("active"));
    rows.reserve(t.RecordCount());
    for (int i = 0; i < t.RecordCount(); ++i)
        rows.append({IntAt(t, i, id), TextAt(t, i, name), (active < 0 || IntAt(t, i, active) == 1)});
    return rows;
}

TCourseGridUI::TCourseGridUI() = default;

TCourseGridUI::~TCourseGridUI() = default;

// Points at the store's own table rather than a copy; null while no cell store is set.
TQMemTable *TCourseGridUI::PeriodTable() const
{
    return m_cellData ? &m_cellData->Periods() : nullptr;
}

TQMemTable *TCourseGridUI::WeekdayTable() const
{
    return m_cellData ? &m_cellData->Weekdays() : nullptr;
}

void TCourseGridUI::BuildLayout(bool weekdaysAsColumns, TQMemTable &periods, TQMemTable &weekdays)
{
    BuildLayout(weekdaysAsColumns, WeekGridPeriodsFromTable(periods), WeekGridWeekdaysFromTable(weekdays));
}

// The order matters: BuildWeekLayout fills m_layout, from which the store then takes its fixed
// column and row counts and its cells. The layout is applied to the grid even when there is no
// store.
void TCourseGridUI::BuildLayout(bool weekdaysAsColumns, const QVector<TWeekGridPeriod> &periods,
                                const QVector<TWeekGridWeekday> &weekdays)
{
    BuildWeekLayout(periods, weekdays, TWeekGridParams::ForCourseGrid(), weekdaysAsColumns);
    if (m_cellData) {
        m_cellData->SetLayout(weekdaysAsColumns, m_layout.FixedCols(), m_layout.FixedRows());
        for (const TWeekGridDataCell &c : m_layout.DataCells())
            m_cellData->RegisterCell(c.PeriodId, c.WeekdayId, c.TimeType);
    }
    ApplyLayout();
}

// Takes the display texts from the store as a table of positions and writes them into the grid.
// MapToGrid turns store positions into grid positions here; DrawRuleCell uses the same mapping the
// other way round.
void TCourseGridUI::RefreshCellTexts()
{
    if (!m_grid || !m_cellData)
        return;
    TQMemTable table;
    m_cellData->ExportDisplay(table);
    const int colField = table.FieldIndex(QStringLiteral("col"));
    const int rowField = table.FieldIndex(QStringLiteral("row"));
    const int textField = table.FieldIndex(QStringLiteral("display_name"));
    for (int i = 0; i < table.RecordCount(); ++i) {
        int col = 0, row = 0;
        MapToGrid(IntAt(table, i, colField), IntAt(table, i, rowField), col, row);
        // A position outside the current layout is skipped, so no text is written past the grid's
        // edge.
        if (col >= 0 && row >= 0 && col < m_layout.ColCount() && row < m_layout.RowCount())
            m_grid->SetCells(col, row, TextAt(table, i, textField));
    }
    // The rows take the height the new texts need.
    if (!m_layout.Periods().isEmpty())
        UpdateLayout();
    // Needed even when no text changed: the colours come from the store's marks at paint time.
    m_grid->viewport()->update();
}

void TCourseGridUI::ShowFreeSlotSummary()
{
    if (!m_cellData)
        return;
    TFreeSlotCounts counts = FreeSlotCountsFromSettings();
    // The grid's own days and periods where it has them: the stored session
    // counts need not match the week the school keeps (a 7-day week whose
    // settings still say 5 days).
    if (ActiveWeekdayCount() > 0 && !m_layout.DataCells().isEmpty()) {
        // One set of period ids per time type, 1 to 5 at index 0 to 4. A period has a data cell on
        // each day, so counting cells would multiply by the days twice: 4 morning periods over 7
        // days are 28 cells but 4 ids, and the summary does the multiplying.
        QSet<int> periods[5];
        for (const TWeekGridDataCell &c : m_layout.DataCells())
            if (c.TimeType >= 1 && c.TimeType <= 5)
                periods[c.TimeType - 1].insert(c.PeriodId);
        counts.Days = ActiveWeekdayCount();
        counts.MorningReading = int(periods[0].size());
        counts.Morning = int(periods[1].size());
        counts.Afternoon = int(periods[2].size());
        counts.Evening = int(periods[3].size());
        counts.EveningStudy = int(periods[4].size());
    }
    // The argument is a part of the day, not a time type: 2 stands for the regular lessons, time
    // types 2 to 4.
    counts.MarkedReading = m_cellData->CountRuleCellsByKind(1);
    counts.MarkedRegular = m_cellData->CountRuleCellsByKind(2);
    counts.MarkedStudy = m_cellData->CountRuleCellsByKind(3);
    SetSummaryText(FreeSlotSummaryText(counts, m_cellData->ObjectCode()));
}

void TCourseGridUI::DrawRuleCell(QPainter &painter, int col, int row, bool moveAllowed, const QString &text,
                                 const QRect &rect, int hoverRow, int hoverCol) const
{
    int weekdayIndex = 0, periodIndex = 0;
    MapToGrid(col, row, weekdayIndex, periodIndex);
    TCourseGridData rec;
    // A position without a period or weekday is looked up with id 0. If the store finds nothing,
    // rec is not used and the cell gets the button colour.
    const bool hasRecord =
        m_cellData && m_cellData->GetCellByKey(
                          m_layout.PeriodAt(periodIndex) ? m_layout.PeriodAt(periodIndex)->Id : 0,
                          m_layout.WeekdayAt(weekdayIndex) ? m_layout.WeekdayAt(weekdayIndex)->Id : 0, rec);
    // Text in the top grid row does not count as text, so it is not turned red.
    const TRuleCellColors colors =
        RuleCellColors(hasRecord ? &rec : nullptr, periodIndex, m_layout.IsLessonPeriod(periodIndex),
                       !text.isEmpty() && row > 0, ButtonFace());
    // The grid line on the right and bottom edges stays.
    const QRect cell = InnerRect(rect);
    painter.save();
    painter.fillRect(cell, colors.Background);
    // Frame for the drop target. The right and bottom lines sit one pixel further in than the
    // cell's edge.
    if (moveAllowed && row == hoverRow && col == hoverCol) {
        painter.setPen(QPen(kRed, 3));
        painter.drawLine(cell.left(), cell.top(), cell.right(), cell.top());
        painter.drawLine(cell.left(), cell.top(), cell.left(), cell.bottom());
        painter.drawLine(cell.left(), cell.bottom() - 1, cell.right(), cell.bottom() - 1);
        painter.drawLine(cell.right() - 1, cell.top(), cell.right() - 1, cell.bottom());
    }
    if (!text.isEmpty()) {
        painter.setPen(colors.Font);
        const QString shown = DisplayText(text);
        DrawDataText(painter, col, row, rect, shown);
    }
    // Gives the painter back with its former pen, so the frame's wide red pen does not reach the
    // next cell.
    painter.restore();
}
