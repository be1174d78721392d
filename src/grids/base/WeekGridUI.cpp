#include "grids/base/WeekGridUI.h"

#include "core/data/QMemTable.h"
#include "core/settings/Settings.h"
#include "grids/base/GridPainting.h"
#include "grids/base/HintPopup.h"
#include "grids/base/MCStringGrid.h"
#include "shell/session/MenuCommands.h"

#include <QPainter>
#include <QPalette>
#include <QStringList>

namespace
{

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kBlack(0, 0, 0);

} // namespace

TWeekGridUI::TWeekGridUI() = default;

TWeekGridUI::~TWeekGridUI() = default;

QString TWeekGridUI::DisplayText(const QString &text)
{
    QString out = text;
    out.remove(QLatin1Char('\r'));
    return out;
}

QRect TWeekGridUI::InnerRect(const QRect &rect)
{
    return QRect(rect.left(), rect.top(), qMax(0, rect.width() - 1), qMax(0, rect.height() - 1));
}

void TWeekGridUI::BuildWeekLayout(const QVector<TWeekGridPeriod> &periods,
                                  const QVector<TWeekGridWeekday> &weekdays, TWeekGridParams params,
                                  bool weekdaysAsColumns)
{
    m_weekdaysAsColumns = weekdaysAsColumns;
    params.WeekdaysAsColumns = weekdaysAsColumns;
    params.ShowTotals = m_showTotals;
    params.Term = TSettings::GetStr(QStringLiteral("asterm"));
    if (m_grid)
        params.GridSize = m_grid->size();
    m_layout = TWeekGridLayout::Build(periods, weekdays, params);
}

void TWeekGridUI::ApplyLayout()
{
    if (!m_grid)
        return;
    // The widget's own setting: a frozen parent must not stick to it.
    const bool updates = !m_grid->testAttribute(Qt::WA_ForceUpdatesDisabled);
    m_grid->setUpdatesEnabled(false);
    m_grid->SetColSpanning(true);
    if (!m_grid->OnMergeCells)
        m_grid->OnMergeCells = [this](TMCStringGrid *, int col, int row, int &l, int &t, int &r, int &b) {
            GetMergedRange(col, row, l, t, r, b);
        };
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

void TWeekGridUI::applySizes()
{
    if (!m_grid)
        return;
    for (int c = 0; c < m_layout.ColCount(); ++c)
        m_grid->SetColWidths(c, m_layout.ColWidth(c));
    for (int r = 0; r < m_layout.RowCount(); ++r)
        m_grid->SetRowHeights(r, m_layout.RowHeight(r));
}

void TWeekGridUI::UpdateLayout()
{
    if (!m_grid)
        return;
    m_layout.Resize(m_grid->size());
    applySizes();
}

void TWeekGridUI::Locate(int weekdayIndex, int periodIndex)
{
    if (!m_grid)
        return;
    int col = 0, row = 0;
    MapToGrid(weekdayIndex, periodIndex, col, row);
    m_grid->SetCurrentCell(col, row);
    m_focusFrame = true;
    m_grid->viewport()->update();
}

void TWeekGridUI::GetMergedRange(int ACol, int ARow, int &left, int &top, int &right, int &bottom) const
{
    const TWeekGridRange r = m_layout.MergedRange(ACol, ARow);
    left = r.Left;
    top = r.Top;
    right = r.Right;
    bottom = r.Bottom;
}

bool TWeekGridUI::EditPeriodAt(int periodIndex)
{
    const int recNo = m_layout.PeriodRecordNumber(periodIndex);
    TQMemTable *periods = PeriodTable();
    if (!periods || recNo <= 0)
        return false;
    return ::EditSectionPeriod(recNo, periods);
}

bool TWeekGridUI::EditWeekdayAt(int weekdayIndex)
{
    const int recNo = m_layout.WeekdayRecordNumber(weekdayIndex);
    TQMemTable *weekdays = WeekdayTable();
    if (!weekdays || recNo <= 0)
        return false;
    return ::EditWeekday(recNo, weekdays);
}

void TWeekGridUI::ShowCellHint(int col, int row, const QString &text)
{
    if (!m_grid)
        return;
    if (!m_hint)
        m_hint = std::make_unique<THintPopup>();
    m_hint->ShowHint(text, m_grid->viewport(), m_grid->CellRect(col, row));
}

void TWeekGridUI::HideHint()
{
    if (m_hint)
        m_hint->HideHint();
}

void TWeekGridUI::SetSummaryText(const QString &text, bool attention, int pictureSpace)
{
    m_summaryAttention = attention;
    m_summaryPictureSpace = pictureSpace;
    if (!m_grid || !m_layout.HasTotalRow())
        return;
    m_grid->SetCells(m_layout.SummaryCol(), m_layout.TotalRow(), text);
}

QColor TWeekGridUI::ButtonFace() const
{
    return (m_grid ? m_grid->palette() : QPalette()).color(QPalette::Button);
}

QString TWeekGridUI::FitCaption(const QString &text, const QFontMetrics &metrics, const QRect &rect)
{
    const QStringList lines = DisplayText(text).split(QLatin1Char('\n'));
    if (lines.size() < 2)
        return text;
    for (const QString &line : lines)
        if (line.size() != 1)
            return text;
    if (int(lines.size()) * metrics.lineSpacing() <= rect.height())
        return text;
    return lines.join(QString());
}

void TWeekGridUI::DrawFixedColumnText(QPainter &painter, int row, const QRect &rect,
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
    painter.drawText(rect, Qt::AlignCenter | Qt::TextWordWrap,
                     DisplayText(FitCaption(text, QFontMetrics(font), rect)));
    painter.restore();
}

bool TWeekGridUI::DrawTotalRowText(QPainter &painter, int col, int row, const QRect &rect,
                                   const QString &text) const
{
    if (!m_layout.HasTotalRow() || row != m_layout.TotalRow() || col < 1)
        return false;
    const QRect cell = InnerRect(rect);
    painter.save();
    DrawGradientBackground(painter, cell);
    DrawRaisedFrame(painter, cell);
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(m_summaryAttention ? kRed : kBlack);
    painter.setClipRect(cell);
    painter.drawText(cell.adjusted(4, 0, -2 - m_summaryPictureSpace, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, DisplayText(text));
    painter.restore();
    return true;
}

void TWeekGridUI::DrawFocusFrame(QPainter &painter, int col, int row, const QRect &rect) const
{
    if (!m_focusFrame || !IsDataRow(row))
        return;
    int weekdayIndex = 0, periodIndex = 0;
    MapToGrid(col, row, weekdayIndex, periodIndex);
    if (!m_layout.IsLessonPeriod(periodIndex))
        return;
    painter.save();
    painter.setPen(QPen(kBlue, 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(InnerRect(rect).adjusted(1, 1, -1, -1));
    painter.restore();
}
