/*
 * Lays out and paints the exam table and translates between grid rows and session ids. Build sizes
 * the grid, writes the labels and reads the sessions; after that SetSessionCell places an item by
 * its session id, and GetCurrentSessionId leads from the current row back to an id. Both
 * directions rest on one rule: record i of the session table belongs to grid row i + 1, below the
 * header.
 */
#include "timetable/exam/ExamGrid.h"

#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "grids/base/GridPainting.h"

#include <QMouseEvent>
#include <QPainter>

namespace
{
// Header texts and the current cell are drawn red, its frame blue.
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QString kCorner = QString::fromUtf8("场次/日期");
} // namespace

TExamGrid::TExamGrid(QWidget *parent)
    : TMCStringGrid(parent), m_sessions(std::make_unique<TQMemTable>()), m_api(std::make_unique<TRemoteApi>())
{
    setObjectName(QStringLiteral("ExamGrid"));
    setAccessibleName(QString::fromUtf8("日程安排表"));
    SetColSpanning(true);
    OnMergeCells = [this](TMCStringGrid *, int c, int r, int &left, int &top, int &right, int &bottom) {
        MergeLabelCells(c, r, left, top, right, bottom);
    };
    InitSize();
}

TExamGrid::~TExamGrid() = default;

// Gives a placeholder table until Build is called: two label columns, two day columns, a header
// and three session rows.
void TExamGrid::InitSize()
{
    SetColCount(4);
    SetRowCount(4);
    SetFixedCols(2);
    SetFixedRows(1);
    BuildMerges();
}

int TExamGrid::SessionRows() const
{
    return m_sessions->Active() ? m_sessions->RecordCount() : 0;
}

// The counts arrive evening first but go into TExamCounts morning first; all are plain ints, so a
// mix-up would compile. Negative numbers are taken as 0. With 5 days and 6 sessions the grid gets
// 7 columns and 7 rows, for the two label columns and the header.
void TExamGrid::Build(int days, int totalSessions, int evening, int afternoon, int morning,
                      const QDate &startDate)
{
    m_counts = TExamCounts{qMax(0, morning), qMax(0, afternoon), qMax(0, evening)};
    m_startDate = startDate;
    days = qMax(0, days);
    const int rows = qMax(0, totalSessions);
    ClearCells();
    SetColCount(2 + days);
    SetRowCount(rows + 1);
    SetFixedCols(2);
    SetFixedRows(1);
    SetRowHeights(0, 54);
    SetColWidths(0, 50);
    SetColWidths(1, 72);
    for (int d = 0; d < days; ++d) {
        SetColWidths(2 + d, 144);
        SetCells(2 + d, 0, startDate.addDays(d).toString(QStringLiteral("yyyy-MM-dd")));
    }
    SetCells(0, 0, m_title.isEmpty() ? kCorner : m_title);
    // The part's name goes into the first row of its range, which MergeLabelCells then spreads
    // over the rest. A part that would start below the table is left out, as can happen when
    // totalSessions is less than the sum of the counts.
    for (int part : {epMorning, epAfternoon, epEvening}) {
        int first, last;
        if (ExamPartRows(m_counts, part, first, last) && first <= rows)
            SetCells(0, first, VerticalText(ExamPartName(part)));
    }
    for (int r = 1; r <= rows; ++r) {
        SetCells(1, r, ExamSessionLabel(r));
        SetRowHeights(r, 96);
    }
    m_api->ClearQuery();
    m_api->AddQueryWhere(ExamSessionWhere(m_counts));
    m_api->AddQueryModel(QStringLiteral("course.exam.session"));
    m_api->AddQueryFields(QStringLiteral("id,time_type,session_index"));
    QString msg;
    // Closing the table makes SessionRows return 0, so after a failed query no lookup can find a
    // session of an earlier layout.
    if (!m_api->Query({m_sessions.get()}, msg, false))
        m_sessions->Close();
    // The merged ranges depend on the counts and the number of rows, so they are rebuilt after
    // both are set.
    BuildMerges();
    viewport()->update();
}

void TExamGrid::SetTitle(const QString &text)
{
    m_title = text;
    SetCells(0, 0, text);
    viewport()->update();
}

int TExamGrid::RowOfSession(int sessionId) const
{
    const int n = SessionRows();
    const int col = m_sessions->FieldIndex(QStringLiteral("id"));
    for (int i = 0; i < n && col >= 0; ++i)
        if (m_sessions->RowValue(i, col).toInt() == sessionId)
            return i + 1;
    return -1;
}

void TExamGrid::SetSessionCell(int day, int sessionId, const QString &code, const QString &startTime,
                               const QString &endTime)
{
    const int row = RowOfSession(sessionId);
    // Days count from 1: with two fixed columns day 1 falls in column 2, under the start date. Day
    // 0 would hit a label column and is dropped by the check below, like a day past the last
    // column or the row -1 of an unknown session.
    const int col = day + FixedCols() - 1;
    if (row < 1 || row >= RowCount() || col < FixedCols() || col >= ColCount())
        return;
    SetCells(col, row, ExamCellText(code, startTime, endTime));
}

int TExamGrid::GetCurrentSessionId() const
{
    const int row = Row();
    // The table can have more rows than sessions were read, so the limit is the record count and
    // not the row count.
    if (row < 1 || row > SessionRows())
        return 0;
    return m_sessions->RowValue(row - 1, m_sessions->FieldIndex(QStringLiteral("id"))).toInt();
}

void TExamGrid::MergeLabelCells(int ACol, int ARow, int &ALeft, int &ATop, int &ARight, int &ABottom) const
{
    // Both header cells report the same range, columns 0 to 1, so they agree on one merged cell.
    if (ARow == 0 && (ACol == 0 || ACol == 1)) {
        ALeft = 0;
        ARight = 1;
        return;
    }
    if (ACol != 0)
        return;
    const int part = ExamPartOfRow(m_counts, ARow);
    int first, last;
    if (part != epNone && ExamPartRows(m_counts, part, first, last)) {
        // Each row of a part reports the same range: for a part in rows 3 to 4, both give 3 and 4.
        // The lower end is held to the last grid row in case the counts exceed the rows shown.
        ATop = first;
        ABottom = qMin(last, RowCount() - 1);
    }
}

void TExamGrid::DrawCell(QPainter &painter, int ACol, int ARow, const QRect &ARect, TGridDrawState AState)
{
    QString text = Cells(ACol, ARow);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    painter.save();
    if (AState & gdFixed) {
        DrawGradientBackground(painter, ARect);
        DrawRaisedFrame(painter, ARect);
        QFont f = painter.font();
        f.setBold(true);
        if (ARow == 0 && ACol >= FixedCols())
            f.setPointSize(12);
        painter.setFont(f);
        painter.setPen(ARow == 0 ? kRed : palette().color(QPalette::Text));
        painter.drawText(ARect.adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextWordWrap, text);
        // This early return needs its own restore to match the save above, or the bold font and
        // the pen would carry over into cells painted later.
        painter.restore();
        return;
    }
    // Needs both flags: a selected cell in a grid without focus is painted like the others.
    const bool current = (AState & gdSelected) && (AState & gdFocused);
    painter.fillRect(ARect, Qt::white);
    painter.setPen(QColor(0xD0, 0xD0, 0xD0));
    painter.drawLine(ARect.topRight(), ARect.bottomRight());
    painter.drawLine(ARect.bottomLeft(), ARect.bottomRight());
    painter.setPen(current ? kRed : palette().color(QPalette::Text));
    painter.drawText(ARect.adjusted(3, 1, -3, -1), Qt::AlignCenter | Qt::TextWordWrap, text);
    if (current) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(kBlue, 3, Qt::SolidLine));
        painter.drawRect(ARect.adjusted(2, 2, -2, -2));
    }
    painter.restore();
}

void TExamGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    TMCStringGrid::mouseDoubleClickEvent(event);
    // A header cell does not move the current cell: it edits nothing.
    int c, r;
    // The order of the tests matters: c and r are read only after MouseToCell has reported a hit,
    // and an unset handler is not called.
    if (MouseToCell(event->position().toPoint(), c, r) && c >= FixedCols() && r >= FixedRows() && OnDblClick)
        OnDblClick();
}
