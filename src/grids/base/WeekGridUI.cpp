/*
 * Connects a week layout to the string grid that displays it. BuildWeekLayout computes the layout,
 * ApplyLayout transfers its counts, captions, hidden flags and sizes to the grid, and UpdateLayout
 * fits the sizes to the widget again, raising rows whose text needs more height. The measuring and
 * drawing methods share the same margins and marker handling, so a row is measured for the room
 * its text is later drawn in. The summary text is not part of the layout and has to be set after
 * ApplyLayout, which clears the cells.
 */
#include "grids/base/WeekGridUI.h"

#include "core/data/QMemTable.h"
#include "core/settings/Settings.h"
#include "grids/base/CellLines.h"
#include "grids/base/GridPainting.h"
#include "grids/base/HintPopup.h"
#include "grids/base/MCStringGrid.h"
#include "shell/session/MenuCommands.h"

#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>

#include <algorithm>
#include <tuple>

namespace
{

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kBlack(0, 0, 0);

} // namespace

TWeekGridUI::TWeekGridUI() = default;

// Defaulted here, where HintPopup.h is included, because destroying m_hint needs the complete
// THintPopup type.
TWeekGridUI::~TWeekGridUI() = default;

// Captions are stored with "\r\n" breaks; without the carriage returns the measuring and drawing
// code has a single line separator to deal with.
QString TWeekGridUI::DisplayText(const QString &text)
{
    QString out = text;
    out.remove(QLatin1Char('\r'));
    return out;
}

QRect TWeekGridUI::InnerRect(const QRect &rect)
{
    // A cell of 100 by 100 gives 99 by 99, and an empty one stays at 0 instead of going negative.
    return QRect(rect.left(), rect.top(), qMax(0, rect.width() - 1), qMax(0, rect.height() - 1));
}

// Takes params by value because orientation, totals and term are overwritten here, whatever the
// caller put there. The widget itself is not touched until ApplyLayout.
void TWeekGridUI::BuildWeekLayout(const QVector<TWeekGridPeriod> &periods,
                                  const QVector<TWeekGridWeekday> &weekdays, TWeekGridParams params,
                                  bool weekdaysAsColumns)
{
    m_weekdaysAsColumns = weekdaysAsColumns;
    params.WeekdaysAsColumns = weekdaysAsColumns;
    params.ShowTotals = m_showTotals;
    params.Term = TSettings::GetStr(QStringLiteral("asterm"));
    // Without a grid the size stays as passed in; a default QSize is negative, and the layout then
    // keeps its default sizes.
    if (m_grid) {
        params.GridSize = m_grid->size();
        // The column may grow with the font but never shrinks: a text 24 wide needs 34 and
        // replaces a preset of 30, one 18 wide needs 28 and leaves it.
        params.TimeTypeColWidth =
            qMax(params.TimeTypeColWidth,
                 QFontMetrics(m_grid->font()).horizontalAdvance(QStringLiteral("晚修")) + 10);
    }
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
    // A handler that is already set is kept. This one reads m_layout when it is called, so it also
    // serves later layouts, and it captures this, so the object must live as long as the grid may
    // call it.
    if (!m_grid->OnMergeCells)
        m_grid->OnMergeCells = [this](TMCStringGrid *, int col, int row, int &l, int &t, int &r, int &b) {
            GetMergedRange(col, row, l, t, r, b);
        };
    m_grid->SetColCount(m_layout.ColCount());
    m_grid->SetRowCount(m_layout.RowCount());
    m_grid->SetFixedCols(qMin(m_layout.FixedCols(), m_layout.ColCount()));
    m_grid->SetFixedRows(qMin(m_layout.FixedRows(), m_layout.RowCount()));
    // The layout lists no empty texts, so captions of the previous layout would survive in cells
    // that have none now.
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
    // If the updates were already off for the grid itself, they stay off for whoever switched them
    // off.
    m_grid->setUpdatesEnabled(updates);
}

void TWeekGridUI::applySizes()
{
    if (!m_grid)
        return;
    // ColWidth and RowHeight have already replaced the -1 markers by the default sizes, so the
    // grid receives real pixel values.
    for (int c = 0; c < m_layout.ColCount(); ++c)
        m_grid->SetColWidths(c, m_layout.ColWidth(c));
    for (int r = 0; r < m_layout.RowCount(); ++r)
        m_grid->SetRowHeights(r, m_layout.RowHeight(r));
}

// Changes sizes and leaves texts, merges and hidden flags alone, which makes it enough for a
// resize.
void TWeekGridUI::UpdateLayout()
{
    if (!m_grid)
        return;
    QSize size = m_grid->size();
    fitRows(size);
    // Rows that need more than the height scroll; the scroll bar takes its
    // width from the columns.
    const int frame = 2 * m_grid->frameWidth();
    if (m_layout.TotalHeight() > size.height() - frame) {
        size.rwidth() -= m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_grid);
        // Narrower columns can wrap a text into more lines, so the floors are measured again. With
        // caption columns of 30 and 100, five weekdays and a scroll bar of 17, a width of 800
        // becomes 783 and the columns go from 132 to 129.
        fitRows(size);
    }
    applySizes();
}

void TWeekGridUI::fitRows(const QSize &size)
{
    // The columns first: the floors depend on their widths.
    m_layout.SetRowFloors({});
    m_layout.Resize(size);
    QVector<int> floors(m_layout.RowCount(), 0);
    for (int r = 0; r < m_layout.RowCount(); ++r)
        floors[r] = RowFloor(r);
    // New floors take effect at a Resize, so a second one shares out the height again; the column
    // widths come out the same, as the size has not changed.
    m_layout.SetRowFloors(floors);
    m_layout.Resize(size);
}

// Returns how far the marker image reaches from the cell's top left corner, offset included: an
// offset of 2 and a bitmap of 16 give 18. An empty size means that the text needs to leave no
// room.
QSize TWeekGridUI::markerCorner(int col, int row) const
{
    const int i = m_grid ? m_grid->FindImage(col, row) : -1;
    if (i < 0)
        return {};
    const TImageData &d = m_grid->Image(i);
    if (d.BitmapWidth <= 0 || d.BitmapHeight <= 0 || d.Alignment != 0)
        return {};
    return {d.OffsetX + d.BitmapWidth, d.OffsetY + d.BitmapHeight};
}

QRect TWeekGridUI::DataTextRoom(int col, int row, const QRect &cell, const QString &text,
                                const QFont &font) const
{
    // Goes through the same calculation as DrawDataText, so the room reported is the one used for
    // drawing, provided the font is the same.
    return LayDataText(col, row, cell, text, font).Room;
}

void TWeekGridUI::DrawDataText(QPainter &painter, int col, int row, const QRect &cell,
                               const QString &text) const
{
    // The painter's current font is the starting point for the fit, so the caller sets it
    // beforehand.
    const TDataText laid = LayDataText(col, row, cell, text, painter.font());
    CellLines::DrawFitted(painter, laid.Room, laid.Fitted);
}

TWeekGridUI::TDataText TWeekGridUI::LayDataText(int col, int row, const QRect &cell, const QString &text,
                                                const QFont &font) const
{
    const QRect room = InnerRect(cell).adjusted(2, 1, -2, -1);
    const QString shown = DisplayText(text);
    const QSize corner = markerCorner(col, row);
    if (corner.isEmpty())
        return {room, CellLines::Fit(shown, font, room.size())};
    // In a cell of 100 by 100 with a marker reaching 16 by 16, the text room is 95 by 97; below
    // the marker it is 95 by 81, beside it 80 by 97.
    QRect below = room, beside = room;
    below.setTop(cell.top() + corner.height() + 1);
    beside.setLeft(cell.left() + corner.width() + 1);
    // Below unless beside shows the text better: every line, no name
    // shortened, no name over two lines, larger, in more lines.
    const CellLines::TFitted underneath = CellLines::Fit(shown, font, below.size());
    const CellLines::TFitted aside = CellLines::Fit(shown, font, beside.size());
    // Tuples compare from left to right, so a later criterion counts only when the earlier ones
    // are equal.
    const auto rank = [](const CellLines::TFitted &f, const QRect &r) {
        return std::make_tuple(f.Needed <= r.height(), f.Whole, !f.Split, f.Font.pointSizeF(),
                               f.Lines.size());
    };
    // The strict comparison leaves a tie to the room below the marker.
    if (rank(aside, beside) > rank(underneath, below))
        return {beside, aside};
    return {below, underneath};
}

QRect TWeekGridUI::CaptionRoom(const QRect &cell)
{
    return InnerRect(cell).adjusted(1, 1, -1, -1);
}

QRect TWeekGridUI::CaptionTextRoom(int col, int row, const QRect &cell) const
{
    QRect room = CaptionRoom(cell);
    const QSize corner = markerCorner(col, row);
    // The left edge is held at the right one at most, so a marker wider than the cell still leaves
    // a room one pixel wide instead of a negative one.
    if (!corner.isEmpty())
        room.setLeft(std::min(room.right(), cell.left() + corner.width() + 1));
    return room;
}

int TWeekGridUI::RowFloor(int row) const
{
    // The grid can still have the row count of an earlier layout, since BuildWeekLayout changes
    // the layout alone; such rows have no cells to measure.
    if (!m_grid || row >= m_grid->RowCount() || row < m_layout.FixedRows() || m_layout.RowHidden(row) ||
        !m_layout.IsDataRow(row))
        return 0;
    const QFont font = m_grid->font();
    // Rows across the periods are weekdays: each of them holds lessons.
    const bool lessons =
        m_layout.WeekdaysAsColumns() ? m_layout.IsLessonPeriod(row) : m_layout.WeekdayAt(row) != nullptr;
    // A sample square that yields the margins: 97 of 100 pixels remain in height, so 3 are added
    // to the height of the text lines.
    const QRect margins = InnerRect(QRect(0, 0, 100, 100)).adjusted(2, 1, -2, -1);
    // An empty lesson row stays as readable as a full one.
    int floor = lessons ? CellLines::Height(m_floorLines, font) + 100 - margins.height() : 0;
    // Upper limit for what a cell's text can demand; the minimum for lesson rows is not cut by it.
    const int most = CellLines::Height(CellLines::kMostLines, font) + 100 - margins.height();
    // The data cells only: a caption keeps its first line and the rest in
    // its tooltip rather than push the week off the screen.
    for (int c = m_layout.FixedCols(); c < m_layout.ColCount(); ++c) {
        const TWeekGridRange range = m_layout.MergedRange(c, row);
        // A range over several rows shares them; a cell covered by one to
        // its left is that one's.
        if (m_layout.ColHidden(c) || range.Top != range.Bottom || range.Left != c)
            continue;
        const QString text = DisplayText(m_grid->Cells(c, row)).trimmed();
        if (text.isEmpty())
            continue;
        // A merged cell has the width of its shown columns together, so a long text there needs
        // fewer lines.
        int width = 0;
        for (int x = range.Left; x <= range.Right; ++x)
            width += m_layout.ColHidden(x) ? 0 : m_layout.ColWidth(x);
        // The room DataTextRoom gives, in a cell of this width.
        const QRect cell(0, 0, width, 1000);
        const QRect room = InnerRect(cell).adjusted(2, 1, -2, -1);
        // The height of 1000 is arbitrary, as just the difference to the room is used: 1000 - 997
        // = 3.
        const int margins = cell.height() - room.height();
        // Measured in the size the painter draws it (Fit), in a row no
        // taller than the most it grows for.
        int needed = CellLines::RowTextHeight(text, font, room.width()) + margins;
        const QSize corner = markerCorner(c, row);
        if (!corner.isEmpty()) {
            // LayDataText can place the text below the marker or beside it, so the smaller need is
            // enough. The width beside matches the room there: in a cell 100 wide with a marker
            // reaching 16 it is 96 - 16 = 80.
            const int below = needed + corner.height();
            const int beside = CellLines::RowTextHeight(text, font, room.right() - corner.width()) + margins;
            needed = qMin(below, beside);
        }
        // A long list of names shows what fits rather than take the week.
        floor = qMax(floor, qMin(needed, most));
    }
    return floor;
}

// Finds the width at which the widest word of the data cells still fits on one line in the
// smallest font size used. Room for a vertical scroll bar is included whether or not one is
// showing.
int TWeekGridUI::ReadableWidth() const
{
    if (!m_grid)
        return 0;
    QFont least = m_grid->font();
    // A font that is already smaller is left as it is, not enlarged to the limit.
    if (least.pointSizeF() > CellLines::kLeastPointSize)
        least.setPointSizeF(CellLines::kLeastPointSize);
    int word = 0;
    for (int r = m_layout.FixedRows(); r < m_layout.RowCount(); ++r) {
        if (m_layout.RowHidden(r) || !m_layout.IsDataRow(r))
            continue;
        for (int c = m_layout.FixedCols(); c < m_layout.ColCount(); ++c)
            if (!m_layout.ColHidden(c))
                word = std::max(word, CellLines::WidestWord(DisplayText(m_grid->Cells(c, r)), least));
    }
    // The margins DataTextRoom leaves.
    const QRect cell(0, 0, 100, 100);
    const int column = word + cell.width() - InnerRect(cell).adjusted(2, 1, -2, -1).width();
    int width =
        2 * m_grid->frameWidth() + m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_grid);
    // With a widest word of 40 a data column takes 45; five of them, caption columns of 130, a
    // scroll bar of 17 and a frame of 2 make 374.
    for (int c = 0; c < m_layout.ColCount(); ++c)
        if (!m_layout.ColHidden(c))
            width += c < m_layout.FixedCols() ? m_layout.ColWidth(c) : column;
    return width;
}

// Expects axis indices, not grid coordinates, and does not check them; IsValidCell is there for
// that.
void TWeekGridUI::Locate(int weekdayIndex, int periodIndex)
{
    if (!m_grid)
        return;
    int col = 0, row = 0;
    MapToGrid(weekdayIndex, periodIndex, col, row);
    m_grid->SetCurrentCell(col, row);
    // DrawFocusFrame draws nothing until this flag is set, and setting it repaints nothing by
    // itself, hence the update request.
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
    // The record number is the position in the list the layout was built from, so it fits the
    // table as long as the table still has the same rows in the same order.
    const int recNo = m_layout.PeriodRecordNumber(periodIndex);
    TQMemTable *periods = PeriodTable();
    if (!periods || recNo <= 0)
        return false;
    return ::EditSectionPeriod(recNo, periods);
}

bool TWeekGridUI::EditWeekdayAt(int weekdayIndex)
{
    // Weekday index 2 is record 1; caption indices and those past the end give 0 and are refused
    // below.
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
    // The popup is created at the first hint and reused afterwards.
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
    // Both values are kept even without a total row, and are stored before the text so that a
    // repaint caused by it already uses them.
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

// Turns a caption written downwards, one character per line, into a horizontal one when it is too
// tall for its room. "上" over "午" at a line spacing of 16 needs 32 pixels, so at a height of 30 it
// becomes "上午". Other captions come back unchanged.
QString TWeekGridUI::FitCaption(const QString &text, const QFontMetrics &metrics, const QRect &rect)
{
    // A caption written downwards ends with a line break of its own.
    QString shown = DisplayText(text);
    while (shown.endsWith(QLatin1Char('\n')))
        shown.chop(1);
    const QStringList lines = shown.split(QLatin1Char('\n'));
    if (lines.size() < 2)
        return text;
    // A line that is empty or longer than one character means the breaks are intended, as between
    // a name and its times, and must stay.
    for (const QString &line : lines)
        if (line.size() != 1)
            return text;
    if (int(lines.size()) * metrics.lineSpacing() <= rect.height())
        return text;
    return lines.join(QString());
}

void TWeekGridUI::DrawFixedColumnText(QPainter &painter, int col, int row, const QRect &rect,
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
    // The room leaves out the marker and the metrics come from the font set above, bold in row 0,
    // so the fit is judged by what is actually drawn.
    const QRect room = CaptionTextRoom(col, row, rect);
    CellLines::Draw(painter, room, DisplayText(FitCaption(text, QFontMetrics(font), room)));
    painter.restore();
}

// Returns false without drawing when the cell is not part of the summary, which tells the caller
// to draw it; the label in column 0 is such a cell.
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
    // The items break at the spaces between them, never inside one.
    const QRect room = SummaryRoom(cell);
    const QStringList lines = CellLines::PackAtSpaces(DisplayText(text), font, room.size());
    // No word wrap flag is given, so the text breaks at the joined line feeds alone.
    painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter, lines.join(QLatin1Char('\n')));
    painter.restore();
    return true;
}

QRect TWeekGridUI::SummaryRoom(const QRect &cell) const
{
    // The space on the right is kept free for pictures: a cell of 500 by 47 with a picture space
    // of 40 leaves 453 by 44 for the text.
    return InnerRect(cell).adjusted(4, 1, -2 - m_summaryPictureSpace, -1);
}

void TWeekGridUI::DrawFocusFrame(QPainter &painter, int col, int row, const QRect &rect) const
{
    if (!m_focusFrame || !IsDataRow(row))
        return;
    int weekdayIndex = 0, periodIndex = 0;
    // The swap is its own inverse, so passing column and row yields the weekday and period index.
    MapToGrid(col, row, weekdayIndex, periodIndex);
    if (!m_layout.IsLessonPeriod(periodIndex))
        return;
    painter.save();
    painter.setPen(QPen(kBlue, 3));
    painter.setBrush(Qt::NoBrush);
    // The pen is three pixels wide and reaches one pixel to either side of the outline, so the
    // outline is drawn one pixel further in to keep the stroke inside the cell.
    painter.drawRect(InnerRect(rect).adjusted(1, 1, -1, -1));
    painter.restore();
}
