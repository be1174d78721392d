#include "grids/schedule/ScheduleGridUI.h"

#include "core/data/QMemTable.h"
#include "core/settings/Settings.h"
#include "engine/rules/ClassManager.h"
#include "engine/timetable/Individual.h"
#include "grids/base/GridPainting.h"
#include "grids/base/HintPopup.h"
#include "grids/base/MCStringGrid.h"
#include "grids/schedule/ScheduleCellData.h"
#include "grids/schedule/ScheduleCore.h"
#include "grids/schedule/ScheduleGridData.h"
#include "shell/session/MenuCommands.h"

#include <QPainter>
#include <QPalette>

namespace
{

const QColor kWhite(255, 255, 255);
const QColor kGray(128, 128, 128);
const QColor kGreen(0, 128, 0);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kBlack(0, 0, 0);

// Stored texts break lines with "\r\n"; Qt breaks on "\n" alone.
QString displayText(const QString &text)
{
    QString out = text;
    out.remove(QLatin1Char('\r'));
    return out;
}

// The cell without the grid line drawn on its right and bottom.
QRect innerRect(const QRect &rect)
{
    return QRect(rect.left(), rect.top(), qMax(0, rect.width() - 1), qMax(0, rect.height() - 1));
}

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

TScheduleCellColors ScheduleCellColors(const TScheduleGridData *cell, int periodIndex, bool teaching,
                                       bool hasText, const QColor &btnFace)
{
    TScheduleCellColors c{kWhite, hasText && teaching ? kRed : kBlack};
    if (!cell)
        return {btnFace, c.Font};
    if (periodIndex <= 0)
        return c;
    if (cell->RuleKind > 0)
        return {kGray, kWhite};
    if (cell->IsMarkedLesson)
        return {kGreen, kWhite};
    if (cell->IsSwapRefused)
        return {btnFace, kBlack};
    return c;
}

TScheduleGridUI::TScheduleGridUI() = default;

TScheduleGridUI::~TScheduleGridUI() = default;

void TScheduleGridUI::BuildLayout(bool dateCol)
{
    if (!m_cellData)
        return;
    m_dateCol = dateCol;
    TWeekGridParams params = TWeekGridParams::ForScheduleGrid();
    params.WeekdaysAsColumns = dateCol;
    params.ShowTotals = m_showTotals;
    params.Term = TSettings::GetStr(QStringLiteral("asterm"));
    if (m_grid)
        params.GridSize = m_grid->size();
    m_layout = TWeekGridLayout::Build(m_cellData->PeriodRows(), m_cellData->WeekdayRows(), params);
    m_cellData->SetLayout(dateCol, m_layout.FixedCols(), m_layout.FixedRows());
    for (const TWeekGridDataCell &c : m_layout.DataCells())
        m_cellData->NewCell(c.PeriodId, c.WeekdayId);
    applyLayout();
}

void TScheduleGridUI::applyLayout()
{
    if (!m_grid)
        return;
    const bool updates = m_grid->updatesEnabled();
    m_grid->setUpdatesEnabled(false);
    m_grid->SetColSpanning(true);
    m_grid->SetColCount(m_layout.ColCount());
    m_grid->SetRowCount(m_layout.RowCount());
    m_grid->SetFixedCols(qMin(m_layout.FixedCols(), m_layout.ColCount()));
    m_grid->SetFixedRows(qMin(m_layout.FixedRows(), m_layout.RowCount()));
    m_grid->ClearCells();
    const auto &texts = m_layout.CellTexts();
    for (auto it = texts.constBegin(); it != texts.constEnd(); ++it)
        m_grid->SetCells(it.key().first, it.key().second, it.value());
    for (int c = 0; c < m_layout.ColCount(); ++c)
        m_grid->SetColHidden(c, m_layout.ColHidden(c));
    for (int r = 0; r < m_layout.RowCount(); ++r)
        m_grid->SetRowHidden(r, m_layout.RowHidden(r));
    applySizes();
    m_grid->BuildMerges();
    m_grid->setUpdatesEnabled(updates);
}

void TScheduleGridUI::applySizes()
{
    if (!m_grid)
        return;
    for (int c = 0; c < m_layout.ColCount(); ++c)
        m_grid->SetColWidths(c, m_layout.ColWidth(c));
    for (int r = 0; r < m_layout.RowCount(); ++r)
        m_grid->SetRowHeights(r, m_layout.RowHeight(r));
}

void TScheduleGridUI::UpdateSizes()
{
    if (!m_grid || m_layout.Periods().isEmpty())
        return;
    m_layout.Resize(m_grid->size());
    applySizes();
}

bool TScheduleGridUI::InGridBounds(int weekdayIndex, int periodIndex) const
{
    int col = 0, row = 0;
    MapCell(weekdayIndex, periodIndex, col, row);
    return col >= 0 && row >= 0 && col < m_layout.ColCount() && row < m_layout.RowCount();
}

void TScheduleGridUI::SelectCell(int weekdayIndex, int periodIndex)
{
    if (!m_grid)
        return;
    int col = 0, row = 0;
    MapCell(weekdayIndex, periodIndex, col, row);
    m_grid->SetCurrentCell(col, row);
    m_focusFrame = true;
    m_grid->viewport()->update();
}

void TScheduleGridUI::ShowHintAt(int col, int row, const QString &text)
{
    if (!m_grid)
        return;
    if (!m_hint)
        m_hint = std::make_unique<THintPopup>();
    m_hint->ShowHint(text, m_grid->viewport(), m_grid->CellRect(col, row));
}

void TScheduleGridUI::HideHint()
{
    if (m_hint)
        m_hint->HideHint();
}

void TScheduleGridUI::SetTotalsText(const QString &text)
{
    if (!m_grid || !m_layout.HasTotalRow())
        return;
    m_grid->SetCells(m_layout.SummaryCol(), m_layout.TotalRow(), text);
}

void TScheduleGridUI::MergeCells(int col, int row, int &left, int &top, int &right, int &bottom) const
{
    const TWeekGridRange r = m_layout.MergedRange(col, row);
    left = r.Left;
    top = r.Top;
    right = r.Right;
    bottom = r.Bottom;
}

void TScheduleGridUI::RefreshCells()
{
    if (!m_grid || !m_cellData)
        return;
    TQMemTable table;
    m_cellData->BuildCellRecords(table);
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
        MapCell(w, p, col, row);
        if (col < 0 || row < 0 || col >= m_layout.ColCount() || row >= m_layout.RowCount())
            continue;
        m_grid->SetCells(col, row, table.RowValue(i, textField).toString());
        const int lesson = table.RowValue(i, lessonField).toInt();
        int day = 0, period = 0;
        if (!core || lesson <= 0 ||
            !core->RuleStore().IdsToDayPeriod(table.RowValue(i, weeklyField).toInt(),
                                              table.RowValue(i, periodField).toInt(), day, period))
            continue;
        if (core->RuleStore().IsFixedAt(lesson, day, period) &&
            m_cellData->ScheduleMode != ScheduleMode::Fixed)
            m_cellData->FireCellImage(w, p, SchedulePicture::Fixed, 2);
        else if (core->Individual().IsMergedGroupAt(lesson, day, period))
            m_cellData->FireCellImage(w, p, SchedulePicture::Merge, 2);
        else if (core->Individual().IsCrossClassGroupAt(lesson, day, period))
            m_cellData->FireCellImage(w, p, SchedulePicture::Cross, 2);
    }
    m_grid->viewport()->update();
}

bool TScheduleGridUI::EditPeriod(int periodIndex)
{
    const int recNo = m_layout.PeriodRecordNumber(periodIndex);
    if (!m_cellData || recNo <= 0)
        return false;
    return ::EditSectionPeriod(recNo, &m_cellData->Periods());
}

bool TScheduleGridUI::EditWeekday(int weekdayIndex)
{
    const int recNo = m_layout.WeekdayRecordNumber(weekdayIndex);
    if (!m_cellData || recNo <= 0)
        return false;
    return ::EditWeekday(recNo, &m_cellData->Weekdays());
}

QColor TScheduleGridUI::ButtonFace() const
{
    return (m_grid ? m_grid->palette() : QPalette()).color(QPalette::Button);
}

void TScheduleGridUI::DrawFixedColText(QPainter &painter, int row, const QRect &rect,
                                       const QString &text) const
{
    painter.save();
    QFont font = painter.font();
    if (row == 0) {
        font.setBold(true);
        painter.setPen(kRed);
    } else {
        painter.setPen(kBlack);
    }
    painter.setFont(font);
    painter.setClipRect(rect);
    painter.drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, displayText(text));
    painter.restore();
}

void TScheduleGridUI::DrawDataCell(QPainter &painter, int col, int row, bool dragAccept, const QString &text,
                                   const QRect &rect, int hoverCol, int hoverRow) const
{
    int w = 0, p = 0;
    MapCell(col, row, w, p);
    const TScheduleGridData *cell = m_cellData ? m_cellData->GetCellAt(w, p) : nullptr;
    const TScheduleCellColors colors =
        ScheduleCellColors(cell, p, IsTeachingPeriod(p), !text.isEmpty() && row > 0, ButtonFace());
    const QRect inner = innerRect(rect);
    painter.save();
    painter.fillRect(inner, colors.Background);
    if (dragAccept && col == hoverCol && row == hoverRow) {
        painter.setPen(QPen(kRed, 3));
        painter.drawLine(inner.left(), inner.top() + 1, inner.right(), inner.top() + 1);
        painter.drawLine(inner.left() + 1, inner.top(), inner.left() + 1, inner.bottom());
        painter.drawLine(inner.left(), inner.bottom() - 1, inner.right(), inner.bottom() - 1);
        painter.drawLine(inner.right() - 1, inner.top(), inner.right() - 1, inner.bottom());
    }
    if (!text.isEmpty()) {
        painter.setPen(colors.Font);
        painter.setClipRect(inner);
        painter.drawText(inner.adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextWordWrap, displayText(text));
    }
    painter.restore();
}

bool TScheduleGridUI::DrawTotals(QPainter &painter, int col, int row, const QString &text,
                                 const QRect &rect) const
{
    if (!m_layout.HasTotalRow() || row != m_layout.TotalRow() || col < 1)
        return false;
    const QRect cell = innerRect(rect);
    painter.save();
    DrawGradientBackground(painter, cell);
    DrawRaisedFrame(painter, cell);
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(kRed);
    painter.setClipRect(cell);
    painter.drawText(cell.adjusted(4, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                     displayText(text));
    painter.restore();
    return true;
}

void TScheduleGridUI::DrawFocus(QPainter &painter, int col, int row, const QRect &rect) const
{
    if (!m_focusFrame || !IsDataRow(row))
        return;
    int w = 0, p = 0;
    MapCell(col, row, w, p);
    if (!IsTeachingPeriod(p))
        return;
    painter.save();
    painter.setPen(QPen(kBlue, 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(innerRect(rect).adjusted(1, 1, -1, -1));
    painter.restore();
}
