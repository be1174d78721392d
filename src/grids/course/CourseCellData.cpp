/*
 * Keeps a slot-rule grid's cells in a hash keyed by period id and weekday id, and translates
 * between those ids and grid indexes through the row order of the period and weekday tables. The
 * tables have to be loaded before ids and indexes can be converted. SetLayout comes before cell
 * registration because it empties the hash, and marks stick only to registered cells. SetCellMark
 * stores through StoreCell, which keeps a slot's ids and time type whatever record is handed in.
 */
#include "grids/course/CourseCellData.h"

#include "core/data/MemRowReaders.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "grids/course/CourseCellRows.h"

using namespace CourseCellRows;

TCourseCellData::TCourseCellData()
    : m_api(std::make_unique<TRemoteApi>()), m_periods(std::make_unique<TQMemTable>()),
      m_weekdays(std::make_unique<TQMemTable>()), m_courses(std::make_unique<TQMemTable>())
{
}

// Defaulted here and not in the header: unique_ptr can delete TRemoteApi and TQMemTable only where
// both types are complete.
TCourseCellData::~TCourseCellData() = default;

// ---- layout and conversions ------------------------------------------------------

void TCourseCellData::SetLayout(bool weekdaysAsColumns, int fixedCols, int fixedRows)
{
    m_weekdaysAsColumns = weekdaysAsColumns;
    m_fixedCols = fixedCols;
    m_fixedRows = fixedRows;
    m_cells.clear();
}

// Periods start after the captions of their own axis. With weekdays as columns they run down the
// rows, so with m_fixedRows 1 the period in table row 2 gets index 3. WeekdayOffset takes the
// other count.
int TCourseCellData::PeriodOffset() const
{
    return m_weekdaysAsColumns ? m_fixedRows : m_fixedCols;
}

int TCourseCellData::WeekdayOffset() const
{
    return m_weekdaysAsColumns ? m_fixedCols : m_fixedRows;
}

bool TCourseCellData::PeriodIdToIndex(int id, int &index) const
{
    const int row = rowOfId(*m_periods, id);
    if (row < 0)
        return false;
    index = row + PeriodOffset();
    return true;
}

bool TCourseCellData::WeekdayIdToIndex(int id, int &index) const
{
    const int row = rowOfId(*m_weekdays, id);
    if (row < 0)
        return false;
    index = row + WeekdayOffset();
    return true;
}

bool TCourseCellData::IdsToIndexes(int sectionPeriodId, int weeklyId, int &periodIndex,
                                   int &weekdayIndex) const
{
    // When the period is found but the weekday is not, periodIndex has already been written, so
    // the outputs count only on true.
    return PeriodIdToIndex(sectionPeriodId, periodIndex) && WeekdayIdToIndex(weeklyId, weekdayIndex);
}

bool TCourseCellData::IndexToPeriod(int index, int &id)
{
    const int row = index - PeriodOffset();
    if (row < 0 || row >= m_periods->RecordCount())
        return false;
    // Record numbers start at 1, row at 0.
    m_periods->SetRecNo(row + 1);
    id = IntAt(*m_periods, row, "id");
    // A period that is no lesson also gives false, but with id filled in and the table moved; an
    // index outside the periods leaves both as they were.
    return IntAt(*m_periods, row, "is_course") == 1;
}

bool TCourseCellData::IndexToWeekday(int index, int &id)
{
    const int row = index - WeekdayOffset();
    if (row < 0 || row >= m_weekdays->RecordCount())
        return false;
    m_weekdays->SetRecNo(row + 1);
    id = IntAt(*m_weekdays, row, "id");
    return true;
}

QString TCourseCellData::CellCaption(int sectionPeriodId, int weeklyId) const
{
    const int p = rowOfId(*m_periods, sectionPeriodId);
    const int w = rowOfId(*m_weekdays, weeklyId);
    if (p < 0 || w < 0)
        return QString();
    return TextAt(*m_weekdays, w, "name") + kLineBreak + TextAt(*m_periods, p, "name");
}

// ---- cells -----------------------------------------------------------------------------

void TCourseCellData::RegisterCell(int sectionPeriodId, int weeklyId, int timeType)
{
    const QString key = CellKey(sectionPeriodId, weeklyId);
    // The first registration wins: repeating it neither changes the time type nor wipes marks
    // stored since.
    if (m_cells.contains(key))
        return;
    TCourseGridData rec;
    rec.section_period_id = sectionPeriodId;
    rec.weekly_id = weeklyId;
    rec.time_type = timeType;
    m_cells.insert(key, rec);
}

bool TCourseCellData::GetCellByKey(int sectionPeriodId, int weeklyId, TCourseGridData &rec) const
{
    const auto it = m_cells.constFind(CellKey(sectionPeriodId, weeklyId));
    if (it == m_cells.constEnd())
        return false;
    rec = *it;
    return true;
}

bool TCourseCellData::GetCellByIndex(int weekdayIndex, int periodIndex, TCourseGridData &rec)
{
    int periodId = 0;
    int weeklyId = 0;
    // Both lookups move their table's current record, even if no cell is registered for the pair.
    // A non-lesson period stops here, before the weekdays table moves.
    if (!IndexToPeriod(periodIndex, periodId))
        return false;
    if (!IndexToWeekday(weekdayIndex, weeklyId))
        return false;
    return GetCellByKey(periodId, weeklyId, rec);
}

void TCourseCellData::StoreCell(int sectionPeriodId, int weeklyId, const TCourseGridData &rec)
{
    const auto it = m_cells.find(CellKey(sectionPeriodId, weeklyId));
    if (it == m_cells.end())
        return;
    // The time type belongs to the slot, not to the marks stored in it.
    const int timeType = it->time_type;
    *it = rec;
    // rec may carry another slot's ids; writing these keeps the record in step with its hash key.
    it->section_period_id = sectionPeriodId;
    it->weekly_id = weeklyId;
    it->time_type = timeType;
}

void TCourseCellData::SetCellMark(TCourseGridData &rec, int sectionPeriodId, const QString &name, int value,
                                  int typeCode, int weeklyId)
{
    // The two groups of fields are independent, so a cell can hold a forbidden and an exclusion
    // mark at once. A code in neither group changes no mark, yet rec is still stored. The caller's
    // rec is updated too, even when the cell is not registered and StoreCell ignores it.
    if (isDisableCode(typeCode)) {
        rec.is_schedule = value;
        rec.disable_name = name;
        rec.disable_type = typeCode;
    } else if (isMutexCode(typeCode)) {
        rec.is_mutex = value;
        rec.mutex_name = name;
        rec.mutex_type = typeCode;
    }
    StoreCell(sectionPeriodId, weeklyId, rec);
}

bool TCourseCellData::IsSchoolMarked(const TCourseGridData &rec)
{
    return rec.disable_type == CourseMark::School && rec.is_schedule > 0;
}

void TCourseCellData::ClearAllMarks()
{
    for (auto &rec : m_cells) {
        // The ids are put back after InitCellRecord because each record must go on matching the
        // key it is stored under.
        const int pid = rec.section_period_id;
        const int wid = rec.weekly_id;
        InitCellRecord(rec);
        rec.section_period_id = pid;
        rec.weekly_id = wid;
    }
}

int TCourseCellData::CountRuleCellsByKind(int kind) const
{
    int count = 0;
    for (const auto &rec : m_cells) {
        if (rec.is_schedule < 1)
            continue;
        const int t = rec.time_type;
        // With marked cells of time types 1, 3 and 4, kind 1 gives 1, kind 2 gives 2 and kind 3
        // gives 0; any other kind gives 0.
        if ((kind == 1 && t == 1) || (kind == 2 && t >= 2 && t <= 4) || (kind == 3 && t == 5))
            ++count;
    }
    return count;
}

// ---- loading ----------------------------------------------------------------------------

bool TCourseCellData::LoadPeriods()
{
    return LoadCoursePeriods(*m_api, *m_periods);
}

bool TCourseCellData::LoadPeriodsWhere(TQMemTable &table, const QString &where)
{
    return LoadPeriodRows(*m_api, table, where);
}

bool TCourseCellData::LoadWeekdays(bool weekend)
{
    // The leading :: reaches the free function; the plain name would find this one-argument member
    // instead.
    return ::LoadWeekdays(*m_api, *m_weekdays, weekend);
}

bool TCourseCellData::LoadCourses()
{
    // The condition holds for every row, so it narrows nothing.
    return LoadCourseList(*m_api, *m_courses, QStringLiteral("1=1"));
}
