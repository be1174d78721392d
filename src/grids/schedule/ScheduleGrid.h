#pragma once
// The timetable grid: one class's or one teacher's week over the working
// timetable. A double click or Space puts the lesson chosen in the view into
// a cell or takes it out, a drag exchanges two cells, Ctrl+Z and Ctrl+Y undo
// and redo, the lock picture in the corner locks the shown class or teacher,
// header cells open the period and weekday editors. Every change is checked
// first, made in the working timetable and the cells, and (fixed lessons and
// the scheduled timetable) written to course.timetable at once.
#include "grids/base/WeekGridControl.h"
#include "grids/schedule/ScheduleGridData.h"

#include <QHash>
#include <QMap>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>

class TQMemTable;
class TScheduleCellData;
class TScheduleCore;
class TScheduleGridUI;
class TScheduleGridUnRedo;
struct TScheduleStatus;
class QUndoStack;

// A slot of the grid by its ids.
struct TScheduleSlot {
    int SectionPeriodId = 0;
    int WeeklyId = 0;
    bool operator==(const TScheduleSlot &) const = default;
};

class TScheduleGrid : public TWeekGridControl
{
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(TScheduleGrid *sender)>;
    using TGetLessonEvent = std::function<void(TScheduleGrid *sender, int &lesson)>;
    // Source ids and lesson, destination ids and lesson (before the exchange).
    using TSwappedEvent =
        std::function<void(TScheduleGrid *sender, int srcPeriodId, int srcWeeklyId, int srcLesson,
                           int destPeriodId, int destWeeklyId, int destLesson)>;

    explicit TScheduleGrid(QWidget *parent = nullptr);
    ~TScheduleGrid() override;

    // The class or teacher shown; written before the title and the load.
    int ObjectId = 0;
    // After a placement, a drop, every undo or redo attempt, each load.
    TNotifyEvent OnChange;
    // Asked on every click for the lesson chosen in the view.
    TGetLessonEvent OnGetChosenLesson;
    TSwappedEvent OnSwapped;
    // After every change, undo and redo.
    TNotifyEvent OnTimetableChanged;
    TNotifyEvent OnCellClick;
    // After the lock picture was clicked and the new state written.
    TNotifyEvent OnLockChanged;
    TNotifyEvent OnHeaderEdited;

    // ---- set-up ---------------------------------------------------------------------
    // Reloads the settings, periods and weekdays and builds the layout in
    // the orientation of "ascoursegrid"; false when there are no periods.
    bool BuildLayout();
    void UpdateLayout();
    void SetScheduleCore(TScheduleCore *core);
    TScheduleCore *ScheduleCore() const { return FCore; }
    void SetObjectKind(int kind);
    int ObjectKind() const { return FObjectKind; }
    void SetScheduleMode(int mode);
    // The flag and the corner picture; the view calls it after reading the
    // lock state.
    void SetLocked(bool locked);
    bool Locked() const { return FLocked; }
    TScheduleCellData &GetCellData() const { return *FCellData; }
    TScheduleGridUI &GetGridUI() const { return *FGridUI; }

    // ---- the cursor -----------------------------------------------------------------
    bool GetCurrentClassHoursId(int &lesson) const;
    bool GetCurrentCellInfo(int &sectionPeriodId, int &weeklyId, int &lesson) const;
    bool LocateCell(int sectionPeriodId, int weeklyId);

    // ---- changes ----------------------------------------------------------------------
    // Action 1 a single click (only the hook sees it), 2 a double click or
    // Space: places or takes out the chosen lesson.
    void PlaceAt(int weekdayIndex, int periodIndex, int action);
    // The move test of a drag between two cells (weekday, period indices):
    // sets DragAccept and HintText.
    void CheckMoveAt(int srcWeekday, int srcPeriod, int destWeekday, int destPeriod);
    // Exchanges two grid cells (col, row) when the checks allow it and the
    // write succeeded; true when swapped.
    bool SwapCells(const QPoint &sourceCell, const QPoint &destCell);

    // Undoes (redoes) the newest change; AfterChange and OnTimetableChanged
    // follow in every case.
    bool UndoRedo(bool undo) override;
    QUndoStack &UndoStack() const override;

    void RefreshAfterChange(bool focusVisible);

    // ---- content (the views call these) ---------------------------------------------
    // The class of field "class_id" (teacher of "teacher_id") of the current row.
    void LoadClassTimetable(TQMemTable &dataset);
    void LoadTeacherTimetable(TQMemTable &dataset);
    void LoadClassTimetable(int classId);
    void LoadTeacherTimetable(int teacherId);
    // Marks every cell for the lesson chosen in the view.
    void MarkCandidateCells(int lesson);
    // Notes on slots of classes (class id -> ScheduleCellKey -> text): the
    // class's noted lesson cells are marked while it is shown, and hovering
    // one shows its note.
    void SetClassSlotNotes(const QHash<int, QHash<QString, QString>> &notes);
    void ShowClassStatus(int classId);
    void ShowTeacherStatus(int teacherId);
    // The status kind and text last written (for the views and the tests).
    int StatusKind() const { return FStatusKind; }
    QString StatusText() const { return FStatusText; }

    // ---- the history's use --------------------------------------------------------
    // Checks, then puts the lesson into the cell or takes it out, writes it
    // and (record) pushes it on the history. False with the refusal; empty
    // when nothing was said or the write failed (memory is then put back).
    bool PlaceLesson(int lesson, int weekdayIndex, int periodIndex, bool record, QString &message);
    // Checks, then exchanges the lessons of two cells, writes them and
    // (record) pushes the change. srcLesson and destLesson, when given, get
    // the lessons before the exchange.
    bool SwapLessons(int srcWeekday, int srcPeriod, int destWeekday, int destPeriod, bool record,
                     QString &message, int *srcLesson = nullptr, int *destLesson = nullptr);
    // The stored rows of the class at the slots still hold what the working
    // timetable holds; otherwise `message` names the first slot changed
    // under this grid (by another view or window) and the answer is false.
    bool StoredCellsCurrent(int classId, const QList<TScheduleSlot> &slotList, const QList<int> &values,
                            QString &message);
    // The class's value at the slot in the working timetable; 0 when unknown.
    int ClassValueAt(int classId, const TScheduleSlot &slot) const;
    // Writes a change of one or two cells of a class (modes 1 and 2; the
    // other modes write nothing and answer true); posts "data changed" to
    // every open view after a write. False when the write failed (the data
    // layer showed its message).
    bool WriteChange(int cellCount, int action, const TScheduleSlot &a, const TScheduleSlot &b, int newLesson,
                     int oldLesson);
    // The stored rows of the class at the slots hold the values (missing
    // rows and negative values read 0); the first differing index otherwise.
    bool StoredCellsMatch(int classId, const QList<TScheduleSlot> &slotList, const QList<int> &values,
                          int &firstDiffering);

    // ---- state for the painting and the tests ------------------------------------
    bool DragAccept() const { return FDropAllowed; }

protected:
    // After a placement, a drop, every undo or redo attempt, each load.
    virtual void AfterChange();
    // True stops the click.
    virtual bool CellClick(int weekdayIndex, int periodIndex, int action);
    virtual void AfterLocate(int weekdayIndex, int periodIndex) {}

    void ActOnCell(int weekdayIndex, int periodIndex, int action) override;
    void CheckDropAt(int col, int row) override;
    void DropCell(const QPoint &sourceCell, const QPoint &destCell) override;
    void DrawDataCell(QPainter &painter, int col, int row, const QRect &rect, const QString &text) override;
    void CellClicked() override;
    // The lock picture in the corner locks the shown class or teacher.
    void CornerClicked(const QPoint &pos) override;
    void HeaderEdited() override;
    // The status picture says what it sums up; the others what they mark.
    QString ImageHint(const TImageData &image) const override;
    // The cell's text, and the note of its slot under it.
    QString CellHint(int col, int row) const override;

    void resizeEvent(QResizeEvent *event) override;

private:
    QString LockText() const;
    void PutPicture(int weekdayIndex, int periodIndex, int kind, int tag);
    void TimetableChanged();
    // Lesson pictures of a loaded cell; sets the flags of a class grid.
    void MarkLessonPicture(TScheduleGridData &cell, int weekdayIndex, int periodIndex, bool setMergedFlag);
    void ShowStatus(const TScheduleStatus &status);
    // Blocks missing per lesson of a class (kind 1) or a teacher (kind 2);
    // none while lessons are fixed before a run.
    QMap<int, int> MissingBlocks(int objectKind, int objectId) const;
    // "【…】连堂被拆开" for each lesson of the class now missing more blocks
    // than before; empty when none.
    QString SplitBlocksNote(int classId, const QMap<int, int> &before) const;
    // Blocks missing in the class or teacher last loaded.
    int ShownMissingBlocks() const;

    std::unique_ptr<TScheduleCellData> FCellData;
    std::unique_ptr<TScheduleGridUI> FGridUI;
    std::unique_ptr<TScheduleGridUnRedo> FUnRedo;
    TScheduleCore *FCore = nullptr;
    int FObjectKind = 0;
    bool FLocked = false;
    int FStatusKind = -1;
    // The object last loaded: the history survives a reload of the same one.
    int FLoadedKind = 0;
    int FLoadedId = 0;
    QString FStatusText;
    QString FStatusHint;
    QHash<int, QHash<QString, QString>> FClassNotes;
};
