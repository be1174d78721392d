#pragma once
// The data behind one timetable grid: the periods and weekdays, one cell per
// teaching slot, conversions between grid indices, slot ids and captions,
// the texts of lessons, the single-cell writes of course.timetable and the
// lock state of the shown class or teacher. The working timetable
// (TScheduleCore) belongs to the grid's owner; the store only refers to it.
// No widgets here: refusals come back as texts for the grid to show.
#include "grids/base/WeekGridLayout.h"
#include "grids/schedule/ScheduleGridData.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <functional>
#include <map>
#include <memory>

class TQMemTable;
class TRemoteApi;
class TScheduleCore;

namespace engine
{
struct TCourseInfo;
}

// What a timetable grid edits (ScheduleMode) and what it shows (ObjectKind).
namespace ScheduleMode
{
constexpr int Fixed = 1;      // lessons fixed before a run (schedule_type 1)
constexpr int Scheduled = 2;  // the scheduled timetable (schedule_type 2)
constexpr int TempSwap = 3;   // temporary swap orders: nothing written here
constexpr int Substitute = 4; // substitute teaching: nothing written here
} // namespace ScheduleMode
namespace ScheduleObject
{
constexpr int Class = 1;
constexpr int Teacher = 2;
} // namespace ScheduleObject

// Action codes of SaveCellChange: 3 writes the old lesson (undo and redo put
// a recorded value back); every other code writes the new lesson.
namespace ScheduleAction
{
constexpr int Place = 1;
constexpr int Swap = 2;
constexpr int Restore = 3;
} // namespace ScheduleAction

class TScheduleChecks;

class TScheduleCellData
{
public:
    TScheduleCellData();
    ~TScheduleCellData();
    TScheduleCellData(const TScheduleCellData &) = delete;
    TScheduleCellData &operator=(const TScheduleCellData &) = delete;

    // (x = weekday index, y = period index, image kind, tag); the grid puts
    // the picture there.
    std::function<void(int x, int y, int kind, int tag)> OnCellImage;

    // ---- settings the grid and its view make before the first load ------------
    TScheduleCore *Core = nullptr; // not owned
    int ScheduleMode = 0;          // ScheduleMode::
    int ObjectKind = 0;            // ScheduleObject::
    // The lesson chosen in the side list for double-click placing (the
    // parameter "class_hours_id"); 0 for none.
    int ChosenLesson() const { return m_chosenLesson; }
    void SetChosenLesson(int lessonId) { m_chosenLesson = lessonId; }

    // Notes on the slots of the class shown, by ScheduleCellKey: such a
    // lesson cell is marked, and hovering it shows the note.
    QHash<QString, QString> SlotNotes;

    TRemoteApi &DataApi() const { return *m_api; }
    TQMemTable &Periods() const { return *m_periods; }
    TQMemTable &Weekdays() const { return *m_weekdays; }
    // The loaded rows as the week layout takes them.
    const QVector<TWeekGridPeriod> &PeriodRows() const { return m_periodRows; }
    const QVector<TWeekGridWeekday> &WeekdayRows() const { return m_weekdayRows; }

    // ---- loading ------------------------------------------------------------------------
    // Active teaching periods and breaks, by time type and section index.
    bool LoadPeriods();
    // Ids above 7 with the weekend flag, else below 8; inactive days too.
    bool LoadWeekdays(bool weekend);

    // ---- layout and conversions -------------------------------------------------
    // Stores the orientation and the fixed counts and empties the cells.
    void SetLayout(bool dateCol, int fixedCols, int fixedRows);
    bool DateCol() const { return m_dateCol; }
    int FixedCols() const { return m_fixedCols; }
    int FixedRows() const { return m_fixedRows; }
    int PeriodAxisStart() const { return m_dateCol ? m_fixedRows : m_fixedCols; }
    int WeekdayAxisStart() const { return m_dateCol ? m_fixedCols : m_fixedRows; }
    bool FindPeriodIndex(int periodId, int &index) const;
    bool FindWeekdayIndex(int weeklyId, int &index) const;
    bool FindCellIndexes(int periodId, int weeklyId, int &weekdayIndex, int &periodIndex) const;
    // True when the period is a teaching period; the time type in any case
    // when the id is loaded.
    bool GetPeriodInfo(int periodId, int &timeType) const;
    // The id at a period index (a break's id too); True for a teaching period.
    bool PeriodIdAt(int periodIndex, int &periodId) const;
    bool WeekdayIdAt(int weekdayIndex, int &weeklyId) const;
    // Weekday name then period name; empty when either id is not loaded.
    QString GetSlotCaption(int periodId, int weeklyId) const;

    // ---- cells ----------------------------------------------------------------------------
    // The stored cell (owned by the store) at the indices; null when none.
    TScheduleGridData *GetCellAt(int weekdayIndex, int periodIndex) const;
    bool GetCellIds(int weekdayIndex, int periodIndex, int &periodId, int &weeklyId, int &lesson) const;
    bool CellExists(int periodId, int weeklyId) const;
    // Takes the cell over with its ids set, unless the slot has one already.
    void AddCell(int periodId, int weeklyId, std::unique_ptr<TScheduleGridData> cell);
    void NewCell(int periodId, int weeklyId);
    TScheduleGridData *FindCell(int periodId, int weeklyId) const;
    // Copies the lesson, the marks and the rule fields of the source into
    // the stored cell; an absent slot is ignored.
    void SetCellData(int periodId, int weeklyId, const TScheduleGridData &source);
    void ClearCells();
    const std::map<QString, std::unique_ptr<TScheduleGridData>> &Cells() const { return m_cells; }

    // One row per cell with its ids, lesson, col, row and display_name.
    void BuildCellRecords(TQMemTable &dataset) const;
    // Class grid: courses, separator, teachers; teacher grid: the class's
    // complete name, separator, courses. The separator is "\r\n" or nothing.
    // Several lessons in one cell read each part once, the names joined.
    QString LessonText(const engine::TCourseInfo &info, bool lineBreak) const;
    // The same for a lesson id; False when the lesson has no record.
    bool LessonTextOf(int lessonId, bool lineBreak, QString &text) const;
    // The lesson named in refusals: its text with the line break removed.
    bool LessonLabel(int lessonId, QString &label) const;
    // Clears every cell and marks the slots forbidden school-wide (1001) or,
    // for a positive class id, to the class (1002).
    void MarkForbiddenCells(int classId);

    // ---- writes ---------------------------------------------------------------------------
    // Modes 1 and 2: writes course.timetable at once, one transaction. One
    // cell: slot B gets the new lesson (the old one for action 3). Two cells:
    // both slots get the working timetable's value. Modes 3 and 4 write
    // nothing; the answer is whether rows were written.
    bool SaveCellChange(int cellCount, int action, int periodIdA, int weeklyIdA, int periodIdB, int weeklyIdB,
                        int newLesson, int oldLesson, QString *msg = nullptr);
    // is_locked of the shown class (class grid) or teacher (teacher grid).
    bool SetLockState(int objectId, bool locked, QString *msg = nullptr);
    void FireCellImage(int x, int y, int kind, int tag) const;

    // ---- move and swap checks ---------------------------------------------------------
    // Defined in ScheduleChecks.cpp with the rules of placing and swapping;
    // helpers they need live in TScheduleChecks (a friend).
    // Refused: True with the message (empty when there is nothing to say).
    bool CheckPlaceLesson(const TScheduleGridData &cell, QString &message);
    // Puts the chosen lesson into an empty cell or empties an occupied one.
    bool ToggleChosenLesson(TScheduleGridData &cell);
    // Check, then toggle; fills the snapshots of the cell before and after.
    bool PlaceChosenLesson(int weekdayIndex, int periodIndex, int &sectionPeriodId, TScheduleGridData &before,
                           TScheduleGridData &after, QString &message);
    // Refused: True with the message.
    bool CheckSwap(const TScheduleGridData &source, const TScheduleGridData &target, QString &message);
    // The hover test while dragging; refused: True; accept: the drop is taken.
    bool CanSwapAt(int sourceWeekdayIndex, int sourcePeriodIndex, int targetWeekdayIndex,
                   int targetPeriodIndex, QString &message, bool &accept);
    // Check, then exchange in the working timetable and in the cells; the
    // lessons given back are those before the exchange.
    bool SwapAt(int sourceWeekdayIndex, int sourcePeriodIndex, int targetWeekdayIndex, int targetPeriodIndex,
                int &sourcePeriodId, int &targetPeriodId, int &sourceWeeklyId, int &targetWeeklyId,
                int &sourceLesson, int &targetLesson, TScheduleGridData &sourceBefore,
                TScheduleGridData &targetBefore);

private:
    friend class TScheduleChecks;

    void RebuildRows();
    // The lesson's two parts as LessonText orders them, appended.
    void lessonParts(const engine::TCourseInfo &info, QStringList &first, QStringList &second) const;
    // The class of a lesson in the working timetable; False when unknown.
    bool LessonClass(int lessonId, int &classId) const;
    // The working timetable's value at a slot for a class, 0 when the slot
    // is forbidden school-wide or to the class; False when the slot is unknown.
    bool StoredValueAt(int classId, int periodId, int weeklyId, int &value) const;

    std::unique_ptr<TRemoteApi> m_api;
    std::unique_ptr<TQMemTable> m_periods;
    std::unique_ptr<TQMemTable> m_weekdays;
    QVector<TWeekGridPeriod> m_periodRows;
    QVector<TWeekGridWeekday> m_weekdayRows;
    std::map<QString, std::unique_ptr<TScheduleGridData>> m_cells;
    int m_chosenLesson = 0;
    int m_fixedCols = 1;
    int m_fixedRows = 1;
    bool m_dateCol = true;
};
