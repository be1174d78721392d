#pragma once
// What the week grids' painters share: applies a TWeekGridLayout to the
// grid, answers the grid's merge question, places the cursor, shows refusal
// hints above cells, opens the period and weekday editors from the header
// cells and paints captions, the total row and the focus frame. The grids'
// own painters add their cell stores and their data cells.
#include "grids/base/CellLines.h"
#include "grids/base/WeekGridLayout.h"

#include <QColor>
#include <QFontMetrics>
#include <QRect>
#include <QString>

#include <memory>

class QPainter;
class TMCStringGrid;
class THintPopup;
class TQMemTable;

class TWeekGridUI
{
public:
    TWeekGridUI();
    virtual ~TWeekGridUI();
    TWeekGridUI(const TWeekGridUI &) = delete;
    TWeekGridUI &operator=(const TWeekGridUI &) = delete;

    // Set by the grid that owns this object.
    void SetGrid(TMCStringGrid *grid) { m_grid = grid; }
    TMCStringGrid *Grid() const { return m_grid; }

    // Sizes rows and columns to the grid's current size (every resize):
    // the rows share the height, none below the height the texts in it
    // need (RowFloor); when those do not fit, the grid scrolls and the
    // columns leave room for the scroll bar.
    void UpdateLayout();
    // The least height of a row: its cells' texts whole, each in the room
    // DataTextRoom leaves it (up to CellLines::kMostLines lines), and a
    // lesson row never below the lines one lesson reads in (SetFloorLines);
    // 0 for the other rows.
    int RowFloor(int row) const;
    // The lines of the least lesson row (1 unless set; the timetable grid's
    // lesson reads in two, course and teacher).
    void SetFloorLines(int lines) { m_floorLines = lines; }
    // The grid's width at which every data column holds the widest word of
    // its cells' texts whole in the least size a cell shrinks to
    // (CellLines::kLeastPointSize), the caption columns as laid out, room
    // for the frame and a scroll bar included.
    int ReadableWidth() const;
    // Takes effect at the next build.
    void SetShowTotals(bool on) { m_showTotals = on; }
    bool ShowTotals() const { return m_showTotals; }
    bool WeekdaysAsColumns() const { return m_weekdaysAsColumns; }
    int ActiveWeekdayCount() const { return m_layout.ActiveWeekdayCount(); }
    const TWeekGridLayout &Layout() const { return m_layout; }

    // (col, row) <-> (weekday index, period index); the same swap both ways.
    void MapToGrid(int a, int b, int &x, int &y) const { m_layout.MapToGrid(a, b, x, y); }
    bool IsDataRow(int row) const { return m_layout.IsDataRow(row); }
    bool IsLessonPeriod(int periodIndex) const { return m_layout.IsLessonPeriod(periodIndex); }
    // Moves the grid's current cell there and switches the focus frame on.
    void Locate(int weekdayIndex, int periodIndex);
    bool FocusFrameOn() const { return m_focusFrame; }
    void SetFocusFrameOn(bool on) { m_focusFrame = on; }
    // The grid's merge question.
    void GetMergedRange(int ACol, int ARow, int &left, int &top, int &right, int &bottom) const;

    // Period or weekday editor on the row shown at that axis index; true
    // when the user confirmed.
    bool EditPeriodAt(int periodIndex);
    bool EditWeekdayAt(int weekdayIndex);

    // The refusal hint with its bottom-left corner on the cell's top-left.
    void ShowCellHint(int col, int row, const QString &text);
    void HideHint();
    THintPopup *Hint() const { return m_hint.get(); }
    // Into the total row's summary cell (only with totals). attention:
    // drawn in red; pictureSpace: room kept free at the row's right end for
    // the status picture.
    void SetSummaryText(const QString &text, bool attention = true, int pictureSpace = 0);

    // A caption written downwards, one character a line, that does not fit
    // the height of rect reads across on one line instead ("早读" in a
    // short row); any other text stays as it is.
    static QString FitCaption(const QString &text, const QFontMetrics &metrics, const QRect &rect);
    // Where a data cell's text goes: inside the grid lines with a margin,
    // beside or below the marker picture in its top-left corner (whichever
    // shows the text whole, below when both do). cell: the cell's rectangle.
    QRect DataTextRoom(int col, int row, const QRect &cell, const QString &text, const QFont &font) const;
    // That room and the text laid into it, measured once for the painter.
    struct TDataText {
        QRect Room;
        CellLines::TFitted Fitted;
    };
    TDataText LayDataText(int col, int row, const QRect &cell, const QString &text, const QFont &font) const;
    // A data cell's text in the painter's font and pen, as LayDataText lays it.
    void DrawDataText(QPainter &painter, int col, int row, const QRect &cell, const QString &text) const;
    // Where a caption cell's text goes.
    static QRect CaptionRoom(const QRect &cell);
    // That room beside the picture in the cell's top-left corner (the
    // corner's lock), when it has one.
    QRect CaptionTextRoom(int col, int row, const QRect &cell) const;
    // A caption cell: centred in CaptionTextRoom, line breaks kept; row 0
    // bold red.
    void DrawFixedColumnText(QPainter &painter, int col, int row, const QRect &rect,
                             const QString &text) const;
    // The total row from column 1 on: gradient, raised frame, bold text on
    // the left (red when it asks for attention). False when the cell is not one of those.
    bool DrawTotalRowText(QPainter &painter, int col, int row, const QRect &rect, const QString &text) const;
    // Where the total row's summary goes in its cell: clear of the status
    // picture at the right end.
    QRect SummaryRoom(const QRect &cell) const;
    // Blue frame one pixel inside a focused lesson cell while the focus
    // frame is on.
    void DrawFocusFrame(QPainter &painter, int col, int row, const QRect &rect) const;
    // The palette button colour (the data cells' "no record" background).
    QColor ButtonFace() const;

protected:
    // The cell store's period and weekday tables (the editors' records).
    virtual TQMemTable *PeriodTable() const = 0;
    virtual TQMemTable *WeekdayTable() const = 0;

    // Builds the layout of the orientation, keeps it and the orientation;
    // the caller registers the store's cells, then calls ApplyLayout. The
    // part-of-day column is wide enough for "晚修" on one line, so a
    // caption too long for its rows reads across.
    void BuildWeekLayout(const QVector<TWeekGridPeriod> &periods, const QVector<TWeekGridWeekday> &weekdays,
                         TWeekGridParams params, bool weekdaysAsColumns);
    // Columns, rows, captions, hidden lines, sizes and merges onto the grid.
    void ApplyLayout();

    // Stored texts break lines with "\r\n"; Qt breaks on "\n" alone.
    static QString DisplayText(const QString &text);
    // The cell without the grid line drawn on its right and bottom.
    static QRect InnerRect(const QRect &rect);

    TMCStringGrid *m_grid = nullptr;
    TWeekGridLayout m_layout;

private:
    void applySizes();
    // The size of the marker picture's corner of a data cell (offset and
    // picture), empty when the cell has none.
    QSize markerCorner(int col, int row) const;
    void fitRows(const QSize &size);

    std::unique_ptr<THintPopup> m_hint;
    bool m_showTotals = false;
    bool m_weekdaysAsColumns = true;
    bool m_focusFrame = false;
    bool m_summaryAttention = true;
    int m_summaryPictureSpace = 0;
    int m_floorLines = 1;
};
