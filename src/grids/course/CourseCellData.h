#pragma once
// The content of a slot-rule grid: one record per (period, weekday) cell
// with the marks the school or the edited rule object has in that slot, the
// rules for toggling and moving marks, and the marks in and out of tables.
// No widgets here: refusals come back as texts for the grid to show.
#include "grids/course/CourseGridData.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class TQMemTable;
class TRemoteApi;

// A cell addressed by its index along each axis of the grid.
struct TCellIndex {
    int weekdayIndex = 0;
    int periodIndex = 0;
    bool operator==(const TCellIndex &) const = default;
};

// A cell addressed by its record ids.
struct TSlotIds {
    int section_period_id = 0;
    int weekly_id = 0;
    bool operator==(const TSlotIds &) const = default;
};

// A cell the exports left out, with the reason.
struct TSkippedCell {
    QString key;
    int section_period_id = 0;
    int weekly_id = 0;
    QString reason;
};

class TCourseCellData
{
public:
    TCourseCellData();
    ~TCourseCellData();
    TCourseCellData(const TCourseCellData &) = delete;
    TCourseCellData &operator=(const TCourseCellData &) = delete;

    // ---- kind, object code, brush -----------------------------------------------
    int KindCode() const { return m_kind; }
    void SetKindCode(int kind) { m_kind = kind; }
    int ObjectCode() const { return m_objectCode; }
    void SetObjectCode(int code) { m_objectCode = code; }
    // Values of the current click: "disable_fixed_type" (kind 11) or
    // "disable_type" (kind 12), integer; "course_name", text.
    void SetBrushInt(const QString &key, int value) { m_brush.insert(key, value); }
    void SetBrushString(const QString &key, const QString &value) { m_brush.insert(key, value); }
    int BrushInt(const QString &key) const { return m_brush.value(key).toInt(); }
    QString BrushString(const QString &key) const { return m_brush.value(key).toString(); }
    void ClearBrush() { m_brush.clear(); }

    // ---- layout and conversions ------------------------------------------------
    // Stores the orientation and the fixed counts and empties the cells.
    void SetLayout(bool weekdaysAsColumns, int fixedCols, int fixedRows);
    bool WeekdaysAsColumns() const { return m_weekdaysAsColumns; }
    int FixedCols() const { return m_fixedCols; }
    int FixedRows() const { return m_fixedRows; }
    int PeriodOffset() const;
    int WeekdayOffset() const;
    bool PeriodIdToIndex(int id, int &index) const;
    bool WeekdayIdToIndex(int id, int &index) const;
    bool IdsToIndexes(int sectionPeriodId, int weeklyId, int &periodIndex, int &weekdayIndex) const;
    // False when the index is outside the periods; otherwise moves the
    // periods table to that row, gives its id and answers whether it is a
    // lesson period.
    bool IndexToPeriod(int index, int &id);
    // Moves the weekdays table to that row; True whenever the index is inside.
    bool IndexToWeekday(int index, int &id);
    // "<weekday name>\r\n<period name>", empty when either id is unknown.
    QString CellCaption(int sectionPeriodId, int weeklyId) const;

    // ---- cells -----------------------------------------------------------------------
    void RegisterCell(int sectionPeriodId, int weeklyId, int timeType);
    void AddCellIfAbsent(int sectionPeriodId, int weeklyId, int timeType)
    {
        RegisterCell(sectionPeriodId, weeklyId, timeType);
    }
    bool GetCellByKey(int sectionPeriodId, int weeklyId, TCourseGridData &rec) const;
    // False unless the period index is a lesson period and the weekday index
    // is inside.
    bool GetCellByIndex(int weekdayIndex, int periodIndex, TCourseGridData &rec);
    bool GetCellByIndex(const TCellIndex &cell, TCourseGridData &rec)
    {
        return GetCellByIndex(cell.weekdayIndex, cell.periodIndex, rec);
    }
    // Replaces the record of an existing cell (the ids are written into it);
    // an absent key is ignored.
    void StoreCell(int sectionPeriodId, int weeklyId, const TCourseGridData &rec);
    // Sets the forbidden/fixed mark (99, 1001, 1002, 1004..1008) or the
    // exclusion mark (100, 2001..2003, 2201, 2202) and stores the record.
    void SetCellMark(TCourseGridData &rec, int sectionPeriodId, const QString &name, int value, int typeCode,
                     int weeklyId);
    static bool IsSchoolMarked(const TCourseGridData &rec);
    void ClearAllMarks();
    // Cells with is_schedule >= 1 in time type 1 (kind 1), 2..4 (kind 2) or 5 (kind 3).
    int CountRuleCellsByKind(int kind) const;
    int CellCount() const { return int(m_cells.size()); }
    const QHash<QString, TCourseGridData> &Cells() const { return m_cells; }

    // ---- tables ----------------------------------------------------------------------
    TQMemTable &Periods() const { return *m_periods; }
    TQMemTable &Weekdays() const { return *m_weekdays; }
    TQMemTable &Courses() const { return *m_courses; }
    TRemoteApi &DataApi() const { return *m_api; }

    // ---- loading ----------------------------------------------------------------------
    bool LoadPeriods();
    bool LoadPeriodsWhere(TQMemTable &table, const QString &where);
    bool LoadWeekdays(bool weekend);
    bool LoadCourses();

    // ---- marks in and out ----------------------------------------------------------
    // section_period_id, weekly_id, is_schedule, is_schedule_name
    void LoadSchoolMarks(TQMemTable &table);
    // section_period_id, weekly_id, is_schedule
    void LoadOwnMarks(TQMemTable &table);
    // section_period_id, weekly_id, is_mutex
    void LoadMutexMarks(TQMemTable &table);
    // One row per consistent cell; the cells left out come back with their reason.
    QList<TSkippedCell> ExportCells(TQMemTable &table) const;
    // section_period_id, weekly_id, is_schedule: own marks; school-marked cells never.
    QList<TSkippedCell> ExportOwnMarks(TQMemTable &table) const;
    // section_period_id, weekly_id, is_mutex: cells with is_mutex 1.
    QList<TSkippedCell> ExportMutexMarks(TQMemTable &table) const;
    // section_period_id, weekly_id, col, row, display_name
    void ExportDisplay(TQMemTable &table) const;
    // The text a cell shows.
    QString DisplayText(const TCourseGridData &rec) const;
    // "全校禁排" or "全校公共\r\n<name>".
    static QString SchoolMarkText(int isSchedule, const QString &isScheduleName);

    // ---- clicks and moves ---------------------------------------------------------
    // True when the cell toggled; on refusal False with the reason (empty when
    // there is nothing to toggle).
    bool ToggleCell(int weekdayIndex, int periodIndex, QString &message, TCourseGridData &after,
                    TCourseGridData &before, int &sectionPeriodId);
    // True when the move is refused; allowed = not refused.
    bool CheckMove(const TCellIndex &source, const TCellIndex &destination, bool &allowed, QString &message);
    // True when the marks moved (the two records swapped their marks).
    bool MoveCell(const TCellIndex &source, const TCellIndex &destination, TCourseGridData &sourceBefore,
                  TCourseGridData &destinationBefore, TSlotIds &sourceIds, TSlotIds &destinationIds);

private:
    bool ToggleRefused(const TCourseGridData &rec, QString &message) const;
    bool ApplyToggle(TCourseGridData &rec) const;
    bool MoveRefused(const TCourseGridData &source, const TCourseGridData &destination,
                     QString &message) const;
    QString CourseName(int courseId) const;

    int m_kind = 0;
    int m_objectCode = 0;
    int m_fixedCols = 1;
    int m_fixedRows = 1;
    bool m_weekdaysAsColumns = true;
    std::unique_ptr<TRemoteApi> m_api;
    std::unique_ptr<TQMemTable> m_periods;
    std::unique_ptr<TQMemTable> m_weekdays;
    std::unique_ptr<TQMemTable> m_courses;
    QVariantMap m_brush;
    QHash<QString, TCourseGridData> m_cells;
};
