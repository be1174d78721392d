/*
 * Holds the cells of a week grid, keyed by period and weekday ids, and translates between those
 * ids, grid indexes, display texts and stored timetable rows. The loaders fill the period and
 * weekday lists that every index lookup walks, and SetLayout drops all cells, so cells are added
 * after it. Lesson details, forbidden slots and current lesson values come from the engine behind
 * Core, and most methods that need it fail or leave texts empty when it is null. Writes are built
 * in the object's own TRemoteApi, which is reset before each one.
 */
#include "grids/schedule/ScheduleCellData.h"

#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "core/util/CellNames.h"
#include "engine/rules/ClassManager.h"
#include "engine/timetable/Individual.h"
#include "grids/course/CourseGridData.h"
#include "grids/course/CourseGridUI.h"
#include "grids/schedule/ScheduleCore.h"

#include <algorithm>

namespace
{

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

QString U(const std::string &text)
{
    return QString::fromStdString(text);
}

// The check-and-write of one course.timetable row: the row of the slot is
// updated when it exists, inserted otherwise.
void AddTimetableRow(TRemoteApi &api, const QString &conditionFormat, int scheduleType, int classId,
                     int periodId, int weeklyId, int lesson)
{
    api.AddGroup(S("course.timetable"));
    // These four values identify the slot's row, and the format must take them in this order. The
    // lesson is not part of the condition, so a lesson of 0 overwrites the row's old one rather
    // than deleting the row.
    api.AddCheck(QString(conditionFormat).arg(scheduleType).arg(classId).arg(periodId).arg(weeklyId), true);
    api.SetDataInt(S("schedule_type"), scheduleType);
    api.SetDataInt(S("class_id"), classId);
    api.SetDataInt(S("section_period_id"), periodId);
    api.SetDataInt(S("weekly_id"), weeklyId);
    api.SetDataInt(S("class_hours_id"), lesson);
}

} // namespace

TScheduleCellData::TScheduleCellData()
    : m_api(std::make_unique<TRemoteApi>()), m_periods(std::make_unique<TQMemTable>()),
      m_weekdays(std::make_unique<TQMemTable>())
{
}

// Defined here because the unique_ptr members need TRemoteApi and TQMemTable as complete types
// when they are destroyed.
TScheduleCellData::~TScheduleCellData() = default;

// ---- loading ----------------------------------------------------------------------------

bool TScheduleCellData::LoadPeriods()
{
    const bool ok = LoadCoursePeriods(*m_api, *m_periods);
    // Runs after a failed load too, so the lists always mirror what the tables now hold.
    RebuildRows();
    return ok;
}

bool TScheduleCellData::LoadWeekdays(bool weekend)
{
    // Without the leading "::" the name would find this method itself instead of the free
    // function.
    const bool ok = ::LoadWeekdays(*m_api, *m_weekdays, weekend);
    RebuildRows();
    return ok;
}

// The lists are copies; after any change to the tables they are stale until this runs.
void TScheduleCellData::RebuildRows()
{
    m_periodRows = WeekGridPeriodsFromTable(*m_periods);
    m_weekdayRows = WeekGridWeekdaysFromTable(*m_weekdays);
}

// ---- layout and conversions -------------------------------------------------------------

void TScheduleCellData::SetLayout(bool dateCol, int fixedCols, int fixedRows)
{
    m_dateCol = dateCol;
    m_fixedCols = fixedCols;
    m_fixedRows = fixedRows;
    // Destroys the cells, so pointers obtained from FindCell or GetCellAt must not be kept across
    // this call.
    m_cells.clear();
}

// With the axis starting at 2, the third period gets index 4. Periods that are not lessons are
// found as well; index stays untouched when the id is unknown.
bool TScheduleCellData::FindPeriodIndex(int periodId, int &index) const
{
    for (int i = 0; i < m_periodRows.size(); ++i)
        if (m_periodRows[i].Id == periodId) {
            index = PeriodAxisStart() + i;
            return true;
        }
    return false;
}

bool TScheduleCellData::FindWeekdayIndex(int weeklyId, int &index) const
{
    for (int i = 0; i < m_weekdayRows.size(); ++i)
        if (m_weekdayRows[i].Id == weeklyId) {
            index = WeekdayAxisStart() + i;
            return true;
        }
    return false;
}

// The ids come period first but the indexes weekday first. If only the weekday is unknown,
// periodIndex has already been set when this returns false.
bool TScheduleCellData::FindCellIndexes(int periodId, int weeklyId, int &weekdayIndex, int &periodIndex) const
{
    return FindPeriodIndex(periodId, periodIndex) && FindWeekdayIndex(weeklyId, weekdayIndex);
}

// False means either an unknown period or one that is not a lesson; in the second case timeType is
// still filled.
bool TScheduleCellData::GetPeriodInfo(int periodId, int &timeType) const
{
    for (const TWeekGridPeriod &p : m_periodRows)
        if (p.Id == periodId) {
            timeType = p.TimeType;
            return p.IsCourse;
        }
    return false;
}

// Inverse of FindPeriodIndex, except that a row that is not a lesson returns false, though with
// periodId set. GetCellAt therefore finds no cell on such rows.
bool TScheduleCellData::PeriodIdAt(int periodIndex, int &periodId) const
{
    const int i = periodIndex - PeriodAxisStart();
    if (i < 0 || i >= m_periodRows.size())
        return false;
    periodId = m_periodRows[i].Id;
    return m_periodRows[i].IsCourse;
}

bool TScheduleCellData::WeekdayIdAt(int weekdayIndex, int &weeklyId) const
{
    const int i = weekdayIndex - WeekdayAxisStart();
    if (i < 0 || i >= m_weekdayRows.size())
        return false;
    weeklyId = m_weekdayRows[i].Id;
    return true;
}

// Weekday name first, then period name, with nothing between; empty when either id is not in the
// lists.
QString TScheduleCellData::GetSlotCaption(int periodId, int weeklyId) const
{
    const TWeekGridPeriod *period = nullptr;
    for (const TWeekGridPeriod &p : m_periodRows)
        if (p.Id == periodId) {
            period = &p;
            break;
        }
    const TWeekGridWeekday *weekday = nullptr;
    for (const TWeekGridWeekday &w : m_weekdayRows)
        if (w.Id == weeklyId) {
            weekday = &w;
            break;
        }
    if (!period || !weekday)
        return QString();
    return weekday->Name + period->Name;
}

// ---- cells --------------------------------------------------------------------------------

TScheduleGridData *TScheduleCellData::GetCellAt(int weekdayIndex, int periodIndex) const
{
    int weeklyId = 0, periodId = 0;
    if (!WeekdayIdAt(weekdayIndex, weeklyId) || !PeriodIdAt(periodIndex, periodId))
        return nullptr;
    return FindCell(periodId, weeklyId);
}

// The three outputs are written only when a cell exists, so callers keep their old values on
// false.
bool TScheduleCellData::GetCellIds(int weekdayIndex, int periodIndex, int &periodId, int &weeklyId,
                                   int &lesson) const
{
    const TScheduleGridData *cell = GetCellAt(weekdayIndex, periodIndex);
    if (!cell)
        return false;
    periodId = cell->SectionPeriodId;
    weeklyId = cell->WeeklyId;
    lesson = cell->ClassHoursId;
    return true;
}

bool TScheduleCellData::CellExists(int periodId, int weeklyId) const
{
    return m_cells.count(ScheduleCellKey(periodId, weeklyId)) != 0;
}

// The first cell of a slot wins: a second one is destroyed on return, because the parameter owns
// it. The ids are set from the arguments so that they agree with the map key.
void TScheduleCellData::AddCell(int periodId, int weeklyId, std::unique_ptr<TScheduleGridData> cell)
{
    if (!cell)
        return;
    const QString key = ScheduleCellKey(periodId, weeklyId);
    if (m_cells.count(key))
        return;
    cell->SectionPeriodId = periodId;
    cell->WeeklyId = weeklyId;
    m_cells.emplace(key, std::move(cell));
}

void TScheduleCellData::NewCell(int periodId, int weeklyId)
{
    AddCell(periodId, weeklyId, std::make_unique<TScheduleGridData>());
}

// The map keeps ownership; the caller only borrows the pointer.
TScheduleGridData *TScheduleCellData::FindCell(int periodId, int weeklyId) const
{
    const auto it = m_cells.find(ScheduleCellKey(periodId, weeklyId));
    return it == m_cells.end() ? nullptr : it->second.get();
}

// The slot ids come from the arguments, so source may belong to another slot. Fields not copied
// here, such as Lessons, keep the target's values.
void TScheduleCellData::SetCellData(int periodId, int weeklyId, const TScheduleGridData &source)
{
    TScheduleGridData *cell = FindCell(periodId, weeklyId);
    if (!cell)
        return;
    cell->SectionPeriodId = periodId;
    cell->WeeklyId = weeklyId;
    cell->ClassHoursId = source.ClassHoursId;
    cell->IsMarkedLesson = source.IsMarkedLesson;
    cell->IsSwapRefused = source.IsSwapRefused;
    cell->IsMerged = source.IsMerged;
    cell->IsFixed = source.IsFixed;
    cell->IsCross = source.IsCross;
    cell->RuleKind = source.RuleKind;
    cell->RuleText = source.RuleText;
}

// Empties the cells but leaves them in the map, so borrowed pointers stay valid.
void TScheduleCellData::ClearCells()
{
    for (auto &entry : m_cells)
        entry.second->Clear();
}

void TScheduleCellData::BuildCellRecords(TQMemTable &dataset) const
{
    dataset.Close();
    dataset.ClearFields();
    dataset.AddField(S("section_period_id"), ftInteger);
    dataset.AddField(S("weekly_id"), ftInteger);
    dataset.AddField(S("class_hours_id"), ftInteger);
    dataset.AddField(S("col"), ftInteger);
    dataset.AddField(S("row"), ftInteger);
    dataset.AddField(S("display_name"), ftWideString, 512);
    dataset.Open();
    for (const auto &entry : m_cells) {
        const TScheduleGridData &cell = *entry.second;
        int weekdayIndex = 0, periodIndex = 0;
        // Cells without ids, or whose period or weekday is not in the lists, have no place on the
        // grid and give no record.
        if (cell.SectionPeriodId < 1 || cell.WeeklyId < 1 ||
            !FindCellIndexes(cell.SectionPeriodId, cell.WeeklyId, weekdayIndex, periodIndex))
            continue;
        QString text;
        int lesson = cell.ClassHoursId;
        // A rule text takes precedence over the lessons of the cell.
        if (cell.RuleKind >= 1) {
            text = cell.RuleText;
        } else if (cell.Lessons.size() > 1) {
            // Lessons taught together read once: the classes joined, the
            // course once (the map is ordered by position already).
            QStringList first, second;
            for (const auto &[position, id] : cell.Lessons) {
                engine::TCourseInfo info;
                if (Core && id > 0 && Core->RuleStore().TryGetLessonInfo(id, info))
                    lessonParts(info, first, second);
            }
            if (!first.isEmpty())
                text = CellNames::JoinDistinct(first) + S("\r\n") + CellNames::JoinDistinct(second);
            // The record can carry one lesson id, so the highest position supplies it: {0: 11, 1:
            // 12} stores 12 while the text covers both.
            lesson = cell.Lessons.rbegin()->second;
        } else if (cell.Lessons.size() == 1) {
            // A single lesson is looked up at position 0; at any other position the record gets
            // lesson 0 and no text.
            const auto it = cell.Lessons.find(0);
            lesson = it == cell.Lessons.end() ? 0 : it->second;
            LessonTextOf(lesson, true, text);
        }
        dataset.AppendRecord({cell.SectionPeriodId, cell.WeeklyId, lesson, weekdayIndex, periodIndex, text});
    }
}

// Teacher grids show class, then course; the others show course, then teachers. It appends, so
// BuildCellRecords can gather several lessons before joining them.
void TScheduleCellData::lessonParts(const engine::TCourseInfo &info, QStringList &first,
                                    QStringList &second) const
{
    const bool teacher = ObjectKind == ScheduleObject::Teacher;
    first << U(teacher ? info.ClassFullName : info.CourseName);
    second << U(teacher ? info.CourseName : info.TeacherNames);
}

QString TScheduleCellData::LessonText(const engine::TCourseInfo &info, bool lineBreak) const
{
    QStringList first, second;
    lessonParts(info, first, second);
    return first.value(0) + (lineBreak ? S("\r\n") : QString()) + second.value(0);
}

// Text is cleared first, so a failed lookup leaves it empty rather than stale.
bool TScheduleCellData::LessonTextOf(int lessonId, bool lineBreak, QString &text) const
{
    text.clear();
    engine::TCourseInfo info;
    if (!Core || lessonId <= 0 || !Core->RuleStore().TryGetLessonInfo(lessonId, info))
        return false;
    text = LessonText(info, lineBreak);
    return true;
}

bool TScheduleCellData::LessonLabel(int lessonId, QString &label) const
{
    if (!LessonTextOf(lessonId, true, label))
        return false;
    // Removing the breaks afterwards also takes out any that stand inside a name.
    label.remove(S("\r\n"));
    return true;
}

void TScheduleCellData::MarkForbiddenCells(int classId)
{
    // The loop reads the slot ids after this, so it depends on Clear leaving them in place.
    ClearCells();
    if (!Core)
        return;
    const engine::TClassManager &store = Core->RuleStore();
    for (auto &entry : m_cells) {
        TScheduleGridData &cell = *entry.second;
        int32_t day = 0, period = 0;
        if (!store.IdsToDayPeriod(cell.WeeklyId, cell.SectionPeriodId, day, period))
            continue;
        // The school rule is tested first, so a slot closed by both gets 1001 and the school's
        // label. A classId of 0 marks school rules only.
        if (store.IsSchoolForbidden(day, period)) {
            cell.RuleKind = 1001;
            cell.RuleText = U(store.GetSchoolSlotLabel(cell.SectionPeriodId, cell.WeeklyId));
        } else if (classId > 0 && store.IsClassForbidden(classId, day, period)) {
            cell.RuleKind = 1002;
            cell.RuleText = U(store.GetClassSlotLabel(classId, cell.SectionPeriodId, cell.WeeklyId));
        }
    }
}

// ---- writes -------------------------------------------------------------------------------

bool TScheduleCellData::LessonClass(int lessonId, int &classId) const
{
    int32_t id = 0;
    if (!Core || lessonId <= 0 || !Core->RuleStore().TryGetLessonClass(lessonId, id))
        return false;
    classId = id;
    return true;
}

// Uses Core unchecked: SaveCellChange calls LessonClass first, which fails without it. A forbidden
// slot yields 0 whatever the timetable holds there.
bool TScheduleCellData::StoredValueAt(int classId, int periodId, int weeklyId, int &value) const
{
    const engine::TClassManager &store = Core->RuleStore();
    int32_t day = 0, period = 0;
    if (!store.IdsToDayPeriod(weeklyId, periodId, day, period) || !store.IsValidSlot(day, period))
        return false;
    value = Core->Individual().GetGene(classId, day, period);
    if (store.IsSchoolForbidden(day, period) || store.IsClassForbidden(classId, day, period))
        value = 0;
    return true;
}

bool TScheduleCellData::SaveCellChange(int cellCount, int action, int periodIdA, int weeklyIdA, int periodIdB,
                                       int weeklyIdB, int newLesson, int oldLesson, QString *msg)
{
    if (msg)
        msg->clear();
    // Only the two timetable modes keep rows; the others store orders.
    if (ScheduleMode != ScheduleMode::Fixed && ScheduleMode != ScheduleMode::Scheduled)
        return false;
    int classId = 0;
    // A removal has no new lesson, so the class is then taken from the old one.
    if (!LessonClass(newLesson > 0 ? newLesson : oldLesson, classId))
        return false;
    const QString condition =
        S("schedule_type =%1 and class_id=%2 and  section_period_id =%3 and weekly_id =%4  ");
    m_api->ResetRequest();
    // For two cells, both values are read from the current timetable, not from the lesson
    // arguments, so it must already hold the change. Both are read before a row is added, and a
    // bad slot sends nothing.
    if (cellCount == 2) {
        int valueA = 0, valueB = 0;
        if (!StoredValueAt(classId, periodIdA, weeklyIdA, valueA) ||
            !StoredValueAt(classId, periodIdB, weeklyIdB, valueB))
            return false;
        AddTimetableRow(*m_api, condition, ScheduleMode, classId, periodIdA, weeklyIdA, valueA);
        AddTimetableRow(*m_api, S(" ") + condition, ScheduleMode, classId, periodIdB, weeklyIdB, valueB);
    } else {
        // One cell writes slot B only. With new 31 and old 12, Restore stores 12 and any other
        // action 31.
        const int lesson = action == ScheduleAction::Restore ? oldLesson : newLesson;
        AddTimetableRow(*m_api, condition, ScheduleMode, classId, periodIdB, weeklyIdB, lesson);
    }
    if (m_api->GetGroupCount() < 1)
        return false;
    QString text;
    const bool ok = m_api->Execute(text) > 0;
    if (msg)
        *msg = text;
    return ok;
}

// Classes and teachers can be locked; for other object kinds it returns false before a request is
// built.
bool TScheduleCellData::SetLockState(int objectId, bool locked, QString *msg)
{
    if (msg)
        msg->clear();
    if (objectId <= 0)
        return false;
    QString model;
    if (ObjectKind == ScheduleObject::Class)
        model = S("school.class");
    else if (ObjectKind == ScheduleObject::Teacher)
        model = S("course.teacher");
    else
        return false;
    m_api->ResetRequest();
    m_api->AddGroup(model);
    m_api->AddUpdate(S(" id = %1").arg(objectId));
    m_api->SetDataInt(S("is_locked"), locked ? 1 : 0);
    QString text;
    const bool ok = m_api->Execute(text) > 0;
    if (msg)
        *msg = text;
    return ok;
}

void TScheduleCellData::FireCellImage(int x, int y, int kind, int tag) const
{
    if (OnCellImage)
        OnCellImage(x, y, kind, tag);
}
