/*
 * Builds, fills and paints the timetable grid from the cell store. BuildLayout arranges the period
 * and weekday rows and registers a cell in the store for each data slot. RefreshCells then copies
 * the store's texts into the grid and asks for lesson pictures through the store. DrawDataCell
 * reads the same store at paint time to pick colours and clash frames, so marks show without being
 * written into the grid. Without a store, building and refreshing do nothing, and cells are
 * painted as if the slot had none.
 */
#include "grids/schedule/ScheduleGridUI.h"

#include "core/data/QMemTable.h"
#include "engine/rules/ClassManager.h"
#include "engine/timetable/Individual.h"
#include "grids/base/CellLines.h"
#include "grids/base/MCStringGrid.h"
#include "grids/schedule/ScheduleCellData.h"
#include "grids/schedule/ScheduleCore.h"
#include "grids/schedule/ScheduleGridData.h"

#include <QFontMetrics>
#include <QPainter>

namespace
{

const QColor kWhite(255, 255, 255);
const QColor kGray(128, 128, 128);
const QColor kGreen(0, 128, 0);
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);
const QColor kClash(200, 40, 40);
// A slot with a note (a swap stored for the dates shown): pale amber.
const QColor kNoted(255, 226, 140);

} // namespace

QString SchedulePicture::Name(int kind)
{
    switch (kind) {
    case Pass:
        return QStringLiteral("PASS");
    case PartAssign:
        return QStringLiteral("partassign");
    case Exception:
        return QStringLiteral("EXCEPTION");
    case Merge:
        return QStringLiteral("MERGE");
    case Locked:
        return QStringLiteral("LOCKED");
    case Unlock:
        return QStringLiteral("UNLOCK");
    case Cross:
        return QStringLiteral("CROSS");
    case Fixed:
        return QStringLiteral("FIXED");
    default:
        return QStringLiteral("CELLEMPTY");
    }
}

QString SchedulePicture::Hint(const QString &name)
{
    // The comparison goes through Name, so hints and picture names cannot drift apart. Any other
    // name, such as those of the status pictures, falls through to the empty string.
    if (name == Name(Merge))
        return QStringLiteral("合班课：几个班一起上的课");
    if (name == Name(Cross))
        return QStringLiteral("跨班连堂");
    if (name == Name(Fixed))
        return QStringLiteral("固排课：排课时保持不动");
    if (name == Name(Locked))
        return QStringLiteral("课表已锁定，点击解锁");
    if (name == Name(Unlock))
        return QStringLiteral("课表未锁定，点击锁定");
    return QString();
}

TScheduleCellColors ScheduleCellColors(const TScheduleGridData *cell, int periodIndex, const QColor &btnFace,
                                       bool noted)
{
    // A lesson in its cell is nothing to worry about: black on white.
    TScheduleCellColors c{kWhite, kBlack};
    // A slot without a store cell blends into the button face; this comes before the period check,
    // so it holds for any period index.
    if (!cell)
        return {btnFace, c.Font};
    if (periodIndex <= 0)
        return c;
    // The order of the tests is the priority of the marks: a rule hides a marked lesson, a marked
    // lesson hides a refused swap, and a note shows only when none of these is set. A cell with
    // RuleKind 999 that is also marked is therefore gray, not green.
    if (cell->RuleKind > 0)
        return {kGray, kWhite};
    if (cell->IsMarkedLesson)
        return {kGreen, kWhite};
    if (cell->IsSwapRefused)
        return {btnFace, kBlack};
    if (noted)
        return {kNoted, kBlack};
    return c;
}

TScheduleGridUI::TScheduleGridUI()
{
    SetFloorLines(2); // course and teacher, or class and course
}

TScheduleGridUI::~TScheduleGridUI() = default;

TQMemTable *TScheduleGridUI::PeriodTable() const
{
    return m_cellData ? &m_cellData->Periods() : nullptr;
}

TQMemTable *TScheduleGridUI::WeekdayTable() const
{
    return m_cellData ? &m_cellData->Weekdays() : nullptr;
}

void TScheduleGridUI::BuildLayout(bool dateCol)
{
    if (!m_cellData)
        return;
    // The layout has to be built first, because the fixed column and row counts handed to the
    // store and the data cells registered below are read from it. ApplyLayout comes last, when the
    // store already knows its cells.
    BuildWeekLayout(m_cellData->PeriodRows(), m_cellData->WeekdayRows(), TWeekGridParams::ForScheduleGrid(),
                    dateCol);
    m_cellData->SetLayout(dateCol, m_layout.FixedCols(), m_layout.FixedRows());
    for (const TWeekGridDataCell &c : m_layout.DataCells())
        m_cellData->NewCell(c.PeriodId, c.WeekdayId);
    ApplyLayout();
}

void TScheduleGridUI::UpdateSizes()
{
    // No periods means that no layout has been built yet, so there is nothing to size.
    if (m_layout.Periods().isEmpty())
        return;
    UpdateLayout();
}

bool TScheduleGridUI::InGridBounds(int weekdayIndex, int periodIndex) const
{
    int col = 0, row = 0;
    MapToGrid(weekdayIndex, periodIndex, col, row);
    return col >= 0 && row >= 0 && col < m_layout.ColCount() && row < m_layout.RowCount();
}

void TScheduleGridUI::RefreshCells()
{
    if (!m_grid || !m_cellData)
        return;
    TQMemTable table;
    m_cellData->BuildCellRecords(table);
    // Field positions are looked up once here and reused for each record in the loop.
    const int periodField = table.FieldIndex(QStringLiteral("section_period_id"));
    const int weeklyField = table.FieldIndex(QStringLiteral("weekly_id"));
    const int lessonField = table.FieldIndex(QStringLiteral("class_hours_id"));
    const int colField = table.FieldIndex(QStringLiteral("col"));
    const int rowField = table.FieldIndex(QStringLiteral("row"));
    const int textField = table.FieldIndex(QStringLiteral("display_name"));
    TScheduleCore *core = m_cellData->Core;
    for (int i = 0; i < table.RecordCount(); ++i) {
        const int w = table.RowValue(i, colField).toInt();
        const int p = table.RowValue(i, rowField).toInt();
        int col = 0, row = 0;
        MapToGrid(w, p, col, row);
        // Records that map outside the built layout are skipped, so neither text nor picture is
        // set for them.
        if (col < 0 || row < 0 || col >= m_layout.ColCount() || row >= m_layout.RowCount())
            continue;
        m_grid->SetCells(col, row, table.RowValue(i, textField).toString());
        const int lesson = table.RowValue(i, lessonField).toInt();
        int day = 0, period = 0;
        // The text is already written at this point; only the picture is left out when there is no
        // core, no lesson, or the slot ids do not translate into a day and period.
        if (!core || lesson <= 0 ||
            !core->RuleStore().IdsToDayPeriod(table.RowValue(i, weeklyField).toInt(),
                                              table.RowValue(i, periodField).toInt(), day, period))
            continue;
        // One picture at most is asked for per record: fixed comes before merged, and merged
        // before cross-class. In Fixed mode the first test fails even for a fixed lesson, which
        // can then still get the merged or cross picture.
        if (core->RuleStore().IsFixedAt(lesson, day, period) &&
            m_cellData->ScheduleMode != ScheduleMode::Fixed)
            m_cellData->FireCellImage(w, p, SchedulePicture::Fixed, 2);
        else if (core->Individual().IsMergedGroupAt(lesson, day, period))
            m_cellData->FireCellImage(w, p, SchedulePicture::Merge, 2);
        else if (core->Individual().IsCrossClassGroupAt(lesson, day, period))
            m_cellData->FireCellImage(w, p, SchedulePicture::Cross, 2);
    }
    // The rows take the height the new texts need.
    UpdateSizes();
    m_grid->viewport()->update();
}

// A teacher cell can hold several lessons, one per position, so each is tested until the first one
// with a clash text is found. Ids of 0 or below are passed over, and without a store or core no
// clash is reported.
bool TScheduleGridUI::HoldsClash(const TScheduleGridData &cell) const
{
    const TScheduleCore *core = m_cellData ? m_cellData->Core : nullptr;
    if (!core)
        return false;
    for (const auto &[position, lesson] : cell.Lessons)
        if (lesson > 0 && !core->ClashAt(lesson, cell.SectionPeriodId, cell.WeeklyId).isEmpty())
            return true;
    return false;
}

void TScheduleGridUI::DrawDataCell(QPainter &painter, int col, int row, bool dragAccept, const QString &text,
                                   const QRect &rect, int hoverCol, int hoverRow) const
{
    int w = 0, p = 0;
    // Here the mapping runs the other way than in RefreshCells: grid column and row go in, weekday
    // and period indexes come out.
    MapToGrid(col, row, w, p);
    const TScheduleGridData *cell = m_cellData ? m_cellData->GetCellAt(w, p) : nullptr;
    const bool noted =
        cell && m_cellData->SlotNotes.contains(ScheduleCellKey(cell->SectionPeriodId, cell->WeeklyId));
    TScheduleCellColors colors = ScheduleCellColors(cell, p, ButtonFace(), noted);
    // A stored lesson the rules refuse where it stands (a teacher in two
    // classes): shown on red, or framed in red while it is marked, so that
    // it can be moved away.
    const bool clash = cell && cell->RuleKind <= 0 && HoldsClash(*cell);
    // A marked cell keeps its green background, so a clash shows there only as the frame drawn
    // below.
    if (clash && !cell->IsMarkedLesson)
        colors = {kClash, kWhite};
    const QRect inner = InnerRect(rect);
    painter.save();
    painter.fillRect(inner, colors.Background);
    if (clash) {
        painter.setPen(QPen(kClash, 3));
        // The pen is 3 wide and centred on its line, so the rectangle is pulled in to keep the
        // frame within the inner area. With inner pixels 0 to 99, the lines run at 1 and 98 and
        // cover 0 to 2 and 97 to 99.
        painter.drawRect(inner.adjusted(1, 1, -2, -2));
    }
    // The drop target's frame is drawn after the clash frame and so covers it while a drag that
    // may be dropped hovers over the cell.
    if (dragAccept && col == hoverCol && row == hoverRow) {
        painter.setPen(QPen(kRed, 3));
        painter.drawLine(inner.left(), inner.top() + 1, inner.right(), inner.top() + 1);
        painter.drawLine(inner.left() + 1, inner.top(), inner.left() + 1, inner.bottom());
        painter.drawLine(inner.left(), inner.bottom() - 1, inner.right(), inner.bottom() - 1);
        painter.drawLine(inner.right() - 1, inner.top(), inner.right() - 1, inner.bottom());
    }
    if (!text.isEmpty()) {
        painter.setPen(colors.Font);
        // Long text is cut at the inner area; the restore at the end lifts this clip again for the
        // next cell.
        painter.setClipRect(inner);
        const QString shown = DisplayText(text);
        DrawDataText(painter, col, row, rect, shown);
    }
    painter.restore();
}
