/*
 * Measures whether the text in week grids, timetable sheets, statistics tables, lesson lists and
 * report pages can be read in the room it is drawn in. Each function outside the unnamed namespace
 * walks one such view, works out room and font for its texts, and returns a line per fault, so an
 * empty list means none was found. Week grids and timetable sheets share lessonCellFaults for
 * their lessons. The cells counter and the texts list are added to without being cleared, so a
 * caller sets their start and can sum several views, while rows and lastShown are overwritten.
 */
#include "CellFaults.h"

#include "NameLines.h"
#include "controls/grid/DataGrid.h"
#include "core/gridmodel/MemTableModel.h"
#include "grids/base/CellLines.h"
#include "grids/base/WeekGridControl.h"
#include "grids/base/WeekGridUI.h"
#include "grids/schedule/ScheduleCellData.h"
#include "grids/schedule/ScheduleGrid.h"
#include "grids/schedule/ScheduleGridUI.h"
#include "reports/engine/ReportDocument.h"
#include "reports/engine/ReportFonts.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "timetable/SheetBorderDelegate.h"
#include "timetable/TimetableSheet.h"
#include "timetable/TimetableSheetView.h"
#include "timetable/stats/SchoolTables.h"
#include "timetable/stats/StatisticsViewBase.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>

namespace
{

// Takes the text by value, so the caller's string stays as it is. Line breaks inside remain:
// "数学\r\n张三 " becomes "数学\n张三".
QString plain(QString text)
{
    return text.remove(QLatin1Char('\r')).trimmed();
}

QString sizeText(const QSize &s)
{
    return QStringLiteral("%1×%2").arg(s.width()).arg(s.height());
}

// Keeps a fault message on a single line: "数学\n张三" reads "数学/张三".
QString oneLine(const QString &text)
{
    return QString(text).replace(QLatin1Char('\n'), QLatin1Char('/'));
}

// The lines all fit the room, each whole.
bool fits(const QStringList &lines, const QFont &font, const QSize &room)
{
    // Both tests use >, so lines exactly as high or as wide as the room still fit.
    if (CellLines::Height(int(lines.size()), font) > room.height())
        return false;
    const QFontMetrics metrics(font);
    for (const QString &l : lines)
        if (metrics.horizontalAdvance(l) > room.width())
            return false;
    return true;
}

// A lesson cell as a painter lays it out with CellLines::Fit: its lines fit
// the room in a size no smaller than the least readable one unless it is a
// list longer than a row grows for, and no name is cut or broken inside
// (one wider than the room alone goes on at the next line).
QStringList lessonCellFaults(const QString &text, const QFont &font, const QRect &room)
{
    QStringList faults;
    const CellLines::TFitted fitted = CellLines::Fit(text, font, room.size());
    // The smaller of the two sizes is the bound, so a grid whose own font is already below the
    // least size is not blamed for it. With a least size of 8, a 12 pt font is faulted below 8 pt
    // and a 7 pt font below 7 pt.
    if (fitted.Font.pointSizeF() < std::min(font.pointSizeF(), CellLines::kLeastPointSize))
        faults << QStringLiteral("drawn in %1 pt").arg(fitted.Font.pointSizeF());
    if (!fits(fitted.Lines, fitted.Font, room.size()))
        faults << QStringLiteral("lines wider or taller than %1").arg(sizeText(room.size()));
    // Faults a text the row could have grown to hold. If the room is 100 px and kMostLines take
    // 160 px, a need of 120 px is a fault, while 200 px is excused as too long a list.
    if (fitted.Needed > room.height() &&
        fitted.Needed <= CellLines::Height(CellLines::kMostLines, fitted.Font))
        faults << QStringLiteral("needs %1 px in %2").arg(fitted.Needed).arg(sizeText(room.size()));
    // Names are measured in the fitted font, the size at which the lines were broken; the original
    // font would give widths that do not belong to them.
    const QFontMetrics metrics(fitted.Font);
    for (const QString &f : CutNames(
             text, fitted.Lines, [&metrics](const QString &s) { return qreal(metrics.horizontalAdvance(s)); },
             room.width()))
        faults << f + QStringLiteral(" (shows %1)").arg(fitted.Lines.join(QLatin1Char('/')));
    return faults;
}

// Where the lines stand when drawn centred in the room.
QRect textBlock(const QStringList &lines, const QFont &font, const QRect &room)
{
    const QFontMetrics metrics(font);
    int width = 0;
    for (const QString &l : lines)
        width = qMax(width, metrics.horizontalAdvance(l));
    const int height = CellLines::Height(int(lines.size()), font);
    // A 60 px block in a room 100 px wide starts 20 px from its left edge. A block wider than the
    // room gets a negative offset and sticks out on both sides, so a picture beside the room can
    // still be hit.
    return QRect(room.left() + (room.width() - width) / 2, room.top() + (room.height() - height) / 2, width,
                 height);
}

} // namespace

QStringList WeekGridFaults(TWeekGridControl *grid, const TWeekGridUI &ui, int &cells, QStringList &texts)
{
    QStringList faults;
    const TWeekGridLayout &l = ui.Layout();
    const QFont font = grid->font();
    // Positions in the messages are column first, then row.
    auto where = [](int c, int r, const QString &text) {
        return QStringLiteral("(%1,%2) \"%3\"").arg(c).arg(r).arg(oneLine(text));
    };
    int height = 0;
    for (int r = 0; r < l.RowCount(); ++r) {
        if (l.RowHidden(r))
            continue;
        // Added before any cell is skipped, so rows without text count too; the sum is compared
        // with the viewport after the loops.
        height += grid->rowHeight(r);
        for (int c = 0; c < l.ColCount(); ++c) {
            // A merged block is examined once, at its top left cell. If it spans rows 3 and 4, the
            // visit at row 4 finds Top 3 and moves on.
            const TWeekGridRange range = l.MergedRange(c, r);
            if (l.ColHidden(c) || range.Left != c || range.Top != r)
                continue;
            const QString text = plain(grid->Cells(c, r));
            if (text.isEmpty())
                continue;
            const QRect rect = grid->CellRect(c, r);
            // Totals are packed at spaces in bold, not fitted like lessons, so they get a test of
            // their own and are left out of cells and texts.
            if (r == l.TotalRow() && c >= l.SummaryCol()) {
                QFont bold = font;
                bold.setBold(true);
                static const QRegularExpression spaces(QStringLiteral("\\s+"));
                const QStringList lines = CellLines::PackAtSpaces(text, bold, ui.SummaryRoom(rect).size());
                // Compares the words in order, so a line break at a space is no fault but a lost
                // or split word is. "语文 5 数学 4" shown as "语文 5" and "数学 4" joins back to the same
                // four words; the first line alone gives two.
                if (lines.join(QLatin1Char(' ')).split(spaces) != text.split(spaces))
                    faults << QStringLiteral("total %1 shows %2")
                                  .arg(where(c, r, text), lines.join(QLatin1Char('/')));
                continue;
            }
            if (c < l.FixedCols() || r < l.FixedRows()) {
                QFont f = font;
                f.setBold(r == 0);
                const QRect room = ui.CaptionTextRoom(c, r, rect);
                // The caption as the painter has it, line breaks and all.
                const QString shown = TWeekGridUI::FitCaption(grid->Cells(c, r), QFontMetrics(f), room);
                // Wrapped at the caption's full size, whereas the Fit below may shrink the font.
                // The part of the day is judged by these lines, so one that fits just by shrinking
                // is a fault.
                const QStringList lines = CellLines::Wrap(shown, f, room.width());
                // The corner's lock keeps clear of its title.
                const CellLines::TFitted drawn = CellLines::Fit(shown, f, room.size());
                // FindImage gives a negative index where the cell has no picture, so the index is
                // tested before Image is asked. A picture without width is passed over.
                if (const int i = grid->FindImage(c, r);
                    i >= 0 && grid->Image(i).BitmapWidth > 0 &&
                    grid->GetImageRect(i).intersects(textBlock(drawn.Lines, drawn.Font, room)))
                    faults << QStringLiteral("picture over caption %1").arg(where(c, r, plain(shown)));
                // The part of the day reads whole, the others at least begin.
                const bool partOfDay = c == 0 && r >= l.FixedRows() && l.WeekdaysAsColumns();
                if (partOfDay ? !fits(lines, f, room.size())
                              : CellLines::Shown(shown, f, room.size()).Lines.isEmpty())
                    faults << QStringLiteral("caption %1 in %2")
                                  .arg(where(c, r, plain(shown)), sizeText(room.size()));
                continue;
            }
            // Totals and captions have left through continue by now, so lessons alone are counted.
            ++cells;
            texts << text;
            const QRect room = ui.DataTextRoom(c, r, rect, text, font);
            // A room without any size is caught here too, since QRect::contains is false for a
            // null rectangle. The checks below still run, so one cell can give several faults.
            if (!rect.contains(room))
                faults << QStringLiteral("cell %1 has no room").arg(where(c, r, text));
            for (const QString &f : lessonCellFaults(text, font, room))
                faults << QStringLiteral("cell %1: %2").arg(where(c, r, text), f);
            // Fitted again because lessonCellFaults returns messages, not its layout. The marker
            // is held against the block of lines, not the whole room, so it may stand in the blank
            // margin beside them.
            const CellLines::TFitted drawn = CellLines::Fit(text, font, room.size());
            if (const int i = grid->FindImage(c, r);
                i >= 0 && grid->Image(i).BitmapWidth > 0 &&
                grid->GetImageRect(i).intersects(textBlock(drawn.Lines, drawn.Font, room)))
                faults << QStringLiteral("marker over %1").arg(where(c, r, text));
        }
    }
    // Never cut: what the grid cannot show it scrolls to.
    if (height > grid->viewport()->height() && grid->verticalScrollBar()->maximum() <= 0)
        faults << QStringLiteral("rows %1 px in %2 px without scrolling")
                      .arg(height)
                      .arg(grid->viewport()->height());
    return faults;
}

QStringList RuleCellFaults(TScheduleGrid *grid)
{
    QStringList faults;
    for (int c = 0; c < grid->ColCount(); ++c)
        for (int r = 0; r < grid->RowCount(); ++r) {
            int w = -1, p = -1;
            // The grid's column and row are turned into the indexes the cell data is kept by; the
            // two need not agree.
            grid->MapCell(c, r, w, p);
            const TScheduleGridData *cell = grid->GetCellData().GetCellAt(w, p);
            const QString text = plain(grid->Cells(c, r));
            // The null test must stay first, as RuleKind is read through the pointer. Cells
            // without a rule are not this function's concern.
            if (!cell || cell->RuleKind <= 0 || text.isEmpty())
                continue;
            const QRect rect = grid->CellRect(c, r);
            const QRect room = grid->GetGridUI().DataTextRoom(c, r, rect, grid->Cells(c, r), grid->font());
            const CellLines::TFitted drawn = CellLines::Fit(text, grid->font(), room.size());
            // Stricter than lessonCellFaults about length: a rule must show whole however many
            // lines it has. The size it shrinks to is not judged.
            if (!drawn.Whole)
                faults << QStringLiteral("rule (%1,%2) \"%3\" shows %4 in %5")
                              .arg(c)
                              .arg(r)
                              .arg(oneLine(text), drawn.Lines.join(QLatin1Char('/')), sizeText(room.size()));
        }
    return faults;
}

QStringList SheetFaults(TTimetableSheetView *view, const TTimetableSheet &sheet, int &cells,
                        QStringList &texts, int &lastShown)
{
    QStringList faults;
    // Stays -1 when no text is found in the rows that count.
    lastShown = -1;
    for (int r = 0; r < sheet.RowCount(); ++r)
        for (int c = 0; c < sheet.ColCount(); ++c) {
            // MergeAt gives null for a cell outside any merge; inside one, the top left cell
            // speaks for all.
            const TSheetRange *m = sheet.MergeAt(r, c);
            if (m && (m->Row1 != r || m->Col1 != c))
                continue;
            // Text and font are taken from the view's model, not from the sheet, so what is
            // measured is what the view shows.
            const QModelIndex index = view->model()->index(r, c);
            const QString text = plain(index.data(Qt::DisplayRole).toString());
            if (text.isEmpty())
                continue;
            // With blocks of 12 rows, texts in rows 3, 10 and 15 give 10, because row 15 lies
            // beyond the first block. Without blocks every row counts and the answer is 15.
            if (r < sheet.BlockRows() || sheet.BlockRows() <= 0)
                lastShown = qMax(lastShown, r);
            ++cells;
            texts << text;
            const QFont font = index.data(Qt::FontRole).value<QFont>();
            // visualRect moves with scrolling, but lessonCellFaults uses the room's size alone, so
            // the scroll position does not matter.
            const QRect room = TSheetBorderDelegate::TextRoom(view->visualRect(index));
            for (const QString &f : lessonCellFaults(text, font, room))
                faults << QStringLiteral("(%1,%2) \"%3\": %4").arg(c).arg(r).arg(oneLine(text), f);
        }
    return faults;
}

QStringList MasterTableFaults(TStatisticsViewBase *view, int &cells, QStringList &texts)
{
    QStringList faults;
    TDataGrid *grid = view->MainGrid;
    TMemTableModel *m = view->MainGridHelper->Model();
    // The margins the grid's style leaves on either side of a cell's text.
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c) {
            const QString text = m->DisplayText(r, c);
            if (grid->isColumnHidden(c) || text.isEmpty())
                continue;
            ++cells;
            texts << plain(text);
            // Asked per cell, since CellParams can give cells different fonts and so different
            // widths.
            const QFontMetrics metrics(grid->CellParams(r, c).font);
            // The margin is lost on both sides: at 3 px, a 90 px column leaves 84 px for text.
            const int room = grid->columnWidth(c) - 2 * margin;
            // Each part a line of its own that the column holds: no name breaks.
            for (const QString &part : SchoolTableCellLines(text))
                if (metrics.horizontalAdvance(part) > room)
                    faults << QStringLiteral("row %1 column %2: \"%3\" in %4 px")
                                  .arg(r)
                                  .arg(c)
                                  .arg(part)
                                  .arg(room);
        }
    return faults;
}

QStringList PrintFaults(const TReportDocument &doc, int &cells, QStringList &texts)
{
    QStringList faults;
    constexpr double padding = 2.0; // the painter's margin inside a text box
    for (int p = 0; p < doc.Pages.size(); ++p)
        for (const TReportItem &item : doc.Pages.at(p).Items) {
            // Leaves out whatever is not text, text outside a table (TableId below 0) and blank
            // boxes.
            if (item.ItemKind != TReportItemKind::Text || item.TableId < 0 || item.Text.trimmed().isEmpty())
                continue;
            ++cells;
            texts << plain(item.Text);
            const QFont font = ReportFont(item.Family, item.FontSize, item.Bold, item.Italic, item.Underline);
            const QFontMetricsF metrics(font);
            // A box 60 wide leaves 56 for its lines.
            const qreal room = item.Rect.width() - 2 * padding;
            // The lines as the painter draws them: its own, wrapped at the
            // width where it wraps.
            QStringList lines;
            for (const QString &own : QString(item.Text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'))) {
                // Without wrapping the line stays whole even if it is wider than the box;
                // BrokenNames gets the room as well and judges it.
                if (!item.WordWrap) {
                    lines << own;
                    continue;
                }
                QTextLayout layout(own, font);
                QTextOption option;
                // Breaks inside a word where no word boundary fits the width, which is how a long
                // name comes to be split.
                option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
                layout.setTextOption(option);
                layout.beginLayout();
                for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                    // The width must be set before the line is read or the next one created: it
                    // decides how much text the line takes.
                    line.setLineWidth(room);
                    // Trimmed, so the space at which a line was wrapped does not count as part of
                    // it.
                    lines << own.mid(line.textStart(), line.textLength()).trimmed();
                }
                layout.endLayout();
            }
            for (const QString &f : BrokenNames(
                     item.Text, lines, [&metrics](const QString &s) { return metrics.horizontalAdvance(s); },
                     room))
                faults << QStringLiteral("page %1 (%2,%3) \"%4\": %5")
                              .arg(p + 1)
                              .arg(item.Col)
                              .arg(item.Row)
                              .arg(oneLine(plain(item.Text)), f);
        }
    return faults;
}

QStringList LessonListFaults(TDataGrid *list, const QStringList &fields, int widest, int &rows)
{
    QStringList faults;
    TMemTableModel *m = list->Model();
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    // Set to this list's row count rather than added to, so a caller can tell an empty list from a
    // faultless one.
    rows = m->rowCount();
    for (const QString &field : fields) {
        const int c = m->ColumnOfField(field);
        // A missing or hidden column is itself a fault; the remaining fields are still checked.
        if (c < 0 || list->isColumnHidden(c)) {
            faults << QStringLiteral("no column %1").arg(field);
            continue;
        }
        for (int r = 0; r < m->rowCount(); ++r) {
            const QString text = m->DisplayText(r, c);
            // The text is taken as a single line with a margin on both sides: 80 px of text at a
            // margin of 3 needs 86.
            const int needed = QFontMetrics(list->CellParams(r, c).font).horizontalAdvance(text) + 2 * margin;
            // A column already at the widest allowed may cut its text. With widest 200, a need of
            // 260 px in a 200 px column passes, while 150 px in 120 is a fault.
            if (needed > list->columnWidth(c) && list->columnWidth(c) < widest)
                faults << QStringLiteral("%1 \"%2\" needs %3 px in %4")
                              .arg(field, text)
                              .arg(needed)
                              .arg(list->columnWidth(c));
        }
    }
    return faults;
}
