#include "grids/course/CourseCellData.h"

#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"

#include <algorithm>
#include <functional>

namespace
{

const QString kLineBreak = QStringLiteral("\r\n");

bool isDisableCode(int code)
{
    switch (code) {
    case CourseMark::Own:
    case CourseMark::School:
    case 1002:
    case 1004:
    case 1005:
    case 1006:
    case 1007:
    case 1008:
        return true;
    default:
        return false;
    }
}

bool isMutexCode(int code)
{
    switch (code) {
    case CourseMark::OwnMutex:
    case 2001:
    case 2002:
    case 2003:
    case 2201:
    case 2202:
        return true;
    default:
        return false;
    }
}

int intAt(const TQMemTable &t, int row, int field)
{
    return field < 0 ? 0 : t.RowValue(row, field).toInt();
}

QString textAt(const TQMemTable &t, int row, int field)
{
    return field < 0 ? QString() : t.RowValue(row, field).toString();
}

// Row (0-based) of the visible row whose id equals the value, -1 when none.
int rowOfId(const TQMemTable &t, int id)
{
    const int f = t.FieldIndex(QStringLiteral("id"));
    if (f < 0)
        return -1;
    const int n = t.RecordCount();
    for (int i = 0; i < n; ++i) {
        if (t.RowValue(i, f).toInt() == id)
            return i;
    }
    return -1;
}

void defineTable(TQMemTable &table, const QList<TFieldDef> &defs)
{
    table.Close();
    table.SetFieldDefs(defs);
    table.Open();
}

TFieldDef intField(const char *name)
{
    return TFieldDef{QString::fromLatin1(name), ftInteger, 0, false};
}

TFieldDef textField(const char *name, int size)
{
    return TFieldDef{QString::fromLatin1(name), ftWideString, size, false};
}

// Cells in a fixed order (period id, weekday id) so that exports are stable.
QList<TCourseGridData> orderedCells(const QHash<QString, TCourseGridData> &cells)
{
    QList<TCourseGridData> list = cells.values();
    std::sort(list.begin(), list.end(), [](const TCourseGridData &a, const TCourseGridData &b) {
        if (a.section_period_id != b.section_period_id)
            return a.section_period_id < b.section_period_id;
        return a.weekly_id < b.weekly_id;
    });
    return list;
}

} // namespace

TCourseCellData::TCourseCellData()
    : m_api(std::make_unique<TRemoteApi>()), m_periods(std::make_unique<TQMemTable>()),
      m_weekdays(std::make_unique<TQMemTable>()), m_courses(std::make_unique<TQMemTable>())
{
}

TCourseCellData::~TCourseCellData() = default;

// ---- layout and conversions ------------------------------------------------------

void TCourseCellData::SetLayout(bool weekdaysAsColumns, int fixedCols, int fixedRows)
{
    m_weekdaysAsColumns = weekdaysAsColumns;
    m_fixedCols = fixedCols;
    m_fixedRows = fixedRows;
    m_cells.clear();
}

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
    return PeriodIdToIndex(sectionPeriodId, periodIndex) && WeekdayIdToIndex(weeklyId, weekdayIndex);
}

bool TCourseCellData::IndexToPeriod(int index, int &id)
{
    const int row = index - PeriodOffset();
    if (row < 0 || row >= m_periods->RecordCount())
        return false;
    m_periods->SetRecNo(row + 1);
    id = intAt(*m_periods, row, m_periods->FieldIndex(QStringLiteral("id")));
    return intAt(*m_periods, row, m_periods->FieldIndex(QStringLiteral("is_course"))) == 1;
}

bool TCourseCellData::IndexToWeekday(int index, int &id)
{
    const int row = index - WeekdayOffset();
    if (row < 0 || row >= m_weekdays->RecordCount())
        return false;
    m_weekdays->SetRecNo(row + 1);
    id = intAt(*m_weekdays, row, m_weekdays->FieldIndex(QStringLiteral("id")));
    return true;
}

QString TCourseCellData::CellCaption(int sectionPeriodId, int weeklyId) const
{
    const int p = rowOfId(*m_periods, sectionPeriodId);
    const int w = rowOfId(*m_weekdays, weeklyId);
    if (p < 0 || w < 0)
        return QString();
    return textAt(*m_weekdays, w, m_weekdays->FieldIndex(QStringLiteral("name"))) + kLineBreak +
           textAt(*m_periods, p, m_periods->FieldIndex(QStringLiteral("name")));
}

// ---- cells -----------------------------------------------------------------------------

void TCourseCellData::RegisterCell(int sectionPeriodId, int weeklyId, int timeType)
{
    const QString key = CellKey(sectionPeriodId, weeklyId);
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
    it->section_period_id = sectionPeriodId;
    it->weekly_id = weeklyId;
    it->time_type = timeType;
}

void TCourseCellData::SetCellMark(TCourseGridData &rec, int sectionPeriodId, const QString &name, int value,
                                  int typeCode, int weeklyId)
{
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
    return ::LoadWeekdays(*m_api, *m_weekdays, weekend);
}

bool TCourseCellData::LoadCourses()
{
    return LoadCourseList(*m_api, *m_courses, QStringLiteral("1=1"));
}

// ---- marks in and out --------------------------------------------------------------

QString TCourseCellData::SchoolMarkText(int isSchedule, const QString &isScheduleName)
{
    if (!IsCourseMark(isSchedule))
        return QStringLiteral("全校禁排");
    return QStringLiteral("全校公共") + kLineBreak + isScheduleName;
}

// Visits each row of a mark table with its slot keys.
static void forEachSlot(const TQMemTable &table, const std::function<void(int pid, int wid, int row)> &visit)
{
    const int fp = table.FieldIndex(QStringLiteral("section_period_id"));
    const int fw = table.FieldIndex(QStringLiteral("weekly_id"));
    for (int i = 0; i < table.RecordCount(); ++i)
        visit(intAt(table, i, fp), intAt(table, i, fw), i);
}

void TCourseCellData::LoadSchoolMarks(TQMemTable &table)
{
    const int fv = table.FieldIndex(QStringLiteral("is_schedule"));
    const int fn = table.FieldIndex(QStringLiteral("is_schedule_name"));
    forEachSlot(table, [&](int pid, int wid, int i) {
        const int value = intAt(table, i, fv);
        TCourseGridData rec;
        if (value <= 0 || !GetCellByKey(pid, wid, rec))
            return;
        SetCellMark(rec, pid, SchoolMarkText(value, textAt(table, i, fn)), value, CourseMark::School, wid);
    });
}

void TCourseCellData::LoadOwnMarks(TQMemTable &table)
{
    const int fv = table.FieldIndex(QStringLiteral("is_schedule"));
    forEachSlot(table, [&](int pid, int wid, int i) {
        TCourseGridData rec;
        if (!GetCellByKey(pid, wid, rec) || IsSchoolMarked(rec))
            return;
        const int value = intAt(table, i, fv);
        SetCellMark(rec, pid, value == 1 ? QStringLiteral("禁排") : QString(), value, CourseMark::Own, wid);
    });
}

void TCourseCellData::LoadMutexMarks(TQMemTable &table)
{
    const int fv = table.FieldIndex(QStringLiteral("is_mutex"));
    forEachSlot(table, [&](int pid, int wid, int i) {
        TCourseGridData rec;
        if (!GetCellByKey(pid, wid, rec) || IsSchoolMarked(rec))
            return;
        SetCellMark(rec, pid, QString(), intAt(table, i, fv), CourseMark::OwnMutex, wid);
    });
}

QList<TSkippedCell> TCourseCellData::ExportCells(TQMemTable &table) const
{
    defineTable(table, {intField("section_period_id"), intField("weekly_id"), intField("section_index"),
                        textField("disable_name", 32), intField("disable_type"), intField("is_schedule"),
                        textField("mutex_name", 32), intField("mutex_type"), intField("is_mutex"),
                        intField("class_hours_id")});
    QList<TSkippedCell> skipped;
    for (const TCourseGridData &rec : orderedCells(m_cells)) {
        const QString key = CellKey(rec.section_period_id, rec.weekly_id);
        if (rec.section_period_id <= 0 || rec.weekly_id <= 0) {
            skipped << TSkippedCell{
                key, rec.section_period_id, rec.weekly_id,
                QStringLiteral("%1==%2,%3").arg(key).arg(rec.section_period_id).arg(rec.weekly_id)};
            continue;
        }
        int periodIndex = 0;
        if (!PeriodIdToIndex(rec.section_period_id, periodIndex)) {
            skipped << TSkippedCell{key, rec.section_period_id, rec.weekly_id, QStringLiteral("节次无效")};
            continue;
        }
        table.AppendRecord({rec.section_period_id, rec.weekly_id, periodIndex, rec.disable_name,
                            rec.disable_type, rec.is_schedule, rec.mutex_name, rec.mutex_type, rec.is_mutex,
                            0});
    }
    return skipped;
}

// Copies (slot, value) of the exported cells whose value is not 0 into table,
// the value under valueField; valueOf reads a row's fields by name.
static void copyMarks(const TQMemTable &all, TQMemTable &table, const char *valueField,
                      const std::function<int(const std::function<int(const char *)> &)> &valueOf)
{
    defineTable(table, {intField("section_period_id"), intField("weekly_id"), intField(valueField)});
    const int fp = all.FieldIndex(QStringLiteral("section_period_id"));
    const int fw = all.FieldIndex(QStringLiteral("weekly_id"));
    for (int i = 0; i < all.RecordCount(); ++i) {
        const int value = valueOf(
            [&](const char *field) { return intAt(all, i, all.FieldIndex(QString::fromLatin1(field))); });
        if (value != 0)
            table.AppendRecord({intAt(all, i, fp), intAt(all, i, fw), value});
    }
}

QList<TSkippedCell> TCourseCellData::ExportOwnMarks(TQMemTable &table) const
{
    TQMemTable all;
    const QList<TSkippedCell> skipped = ExportCells(all);
    copyMarks(all, table, "is_schedule", [](const auto &at) {
        // Only the edited object's own marks: a school-wide mark (or another
        // rule's mark) in the slot is not this object's to write.
        const int value = at("is_schedule");
        return at("disable_type") == CourseMark::Own && value > 0 ? value : 0;
    });
    return skipped;
}

QList<TSkippedCell> TCourseCellData::ExportMutexMarks(TQMemTable &table) const
{
    TQMemTable all;
    const QList<TSkippedCell> skipped = ExportCells(all);
    copyMarks(all, table, "is_mutex", [](const auto &at) {
        const bool schoolMarked = at("disable_type") == CourseMark::School && at("is_schedule") > 0;
        return !schoolMarked && at("mutex_type") == CourseMark::OwnMutex && at("is_mutex") == 1 ? 1 : 0;
    });
    return skipped;
}

QString TCourseCellData::CourseName(int courseId) const
{
    const int row = rowOfId(*m_courses, courseId);
    return row < 0 ? QString() : textAt(*m_courses, row, m_courses->FieldIndex(QStringLiteral("name")));
}

QString TCourseCellData::DisplayText(const TCourseGridData &rec) const
{
    if (rec.disable_type == CourseMark::Own) {
        if (rec.is_schedule == 1)
            return QStringLiteral("禁排");
        return IsCourseMark(rec.is_schedule) ? CourseName(rec.is_schedule) : QString();
    }
    if (rec.mutex_type == CourseMark::OwnMutex)
        return rec.is_mutex == 1 ? QStringLiteral("互斥") : QString();
    switch (rec.disable_type) {
    case CourseMark::School:
        if (rec.is_schedule == 1)
            return rec.disable_name.isEmpty() ? QStringLiteral("禁排") : rec.disable_name;
        return IsCourseMark(rec.is_schedule) ? rec.disable_name : QString();
    case 1002:
    case 1005:
        return rec.is_schedule > 0 ? rec.disable_name : QString();
    case 1004:
        return rec.disable_name;
    case 1006:
    case 1007:
    case 1008:
        return rec.is_schedule == 1 ? rec.disable_name : QString();
    default:
        break;
    }
    if (isMutexCode(rec.mutex_type) && rec.mutex_type != CourseMark::OwnMutex && rec.is_mutex == 1)
        return rec.mutex_name;
    return QString();
}

void TCourseCellData::ExportDisplay(TQMemTable &table) const
{
    defineTable(table, {intField("section_period_id"), intField("weekly_id"), intField("col"),
                        intField("row"), textField("display_name", 512)});
    for (const TCourseGridData &rec : orderedCells(m_cells)) {
        if (rec.section_period_id <= 0 || rec.weekly_id <= 0)
            continue;
        int periodIndex = 0;
        int weekdayIndex = 0;
        if (!IdsToIndexes(rec.section_period_id, rec.weekly_id, periodIndex, weekdayIndex))
            continue;
        table.AppendRecord(
            {rec.section_period_id, rec.weekly_id, weekdayIndex, periodIndex, DisplayText(rec)});
    }
}

// ---- clicks and moves -------------------------------------------------------------

bool TCourseCellData::ToggleRefused(const TCourseGridData &rec, QString &message) const
{
    message.clear();
    switch (m_kind) {
    case CourseGridKind::SchoolPlan: {
        const int brush = BrushInt(QStringLiteral("disable_fixed_type"));
        const QString course = BrushString(QStringLiteral("course_name"));
        if (brush == 1 && IsCourseMark(rec.is_schedule))
            message = QStringLiteral("当前是公共课程，请选择公共课程修改，当前操作被取消");
        if (IsCourseMark(brush) && rec.is_schedule == 1)
            message = QStringLiteral("当前是禁排，请选择公共课程修改，当前操作被取消");
        if (IsCourseMark(brush) && rec.is_schedule == 0 && course.isEmpty())
            message = QStringLiteral("公共课程不能为空，操作被取消");
        return !message.isEmpty();
    }
    case CourseGridKind::DisableFixed:
    case CourseGridKind::Mutex:
        if (!IsSchoolMarked(rec))
            return false;
        if (rec.is_schedule == 1)
            message = QStringLiteral("全校设置禁排，操作被取消");
        else
            message = QStringLiteral("全校设置固排【%1】，操作被取消").arg(rec.disable_name);
        return true;
    default:
        return false;
    }
}

bool TCourseCellData::ApplyToggle(TCourseGridData &rec) const
{
    switch (m_kind) {
    case CourseGridKind::SchoolPlan:
    case CourseGridKind::DisableFixed: {
        const int brush = BrushInt(m_kind == CourseGridKind::SchoolPlan ? QStringLiteral("disable_fixed_type")
                                                                        : QStringLiteral("disable_type"));
        // No mark chosen: nothing to record.
        if (brush <= 0)
            return false;
        rec.disable_type = CourseMark::Own;
        if (brush == 1) {
            if (rec.is_schedule == 1) {
                rec.disable_name.clear();
                rec.is_schedule = 0;
            } else {
                rec.disable_name = QStringLiteral("禁排");
                rec.is_schedule = 1;
            }
        } else if (rec.is_schedule < 2) {
            rec.disable_name = BrushString(QStringLiteral("course_name"));
            rec.is_schedule = brush;
        } else {
            rec.disable_name.clear();
            rec.is_schedule = 0;
        }
        return true;
    }
    case CourseGridKind::Mutex:
        rec.mutex_type = CourseMark::OwnMutex;
        if (rec.is_mutex == 1) {
            rec.mutex_name.clear();
            rec.is_mutex = 0;
        } else {
            rec.mutex_name = QStringLiteral("互斥");
            rec.is_mutex = 1;
        }
        return true;
    default:
        return false;
    }
}

bool TCourseCellData::ToggleCell(int weekdayIndex, int periodIndex, QString &message, TCourseGridData &after,
                                 TCourseGridData &before, int &sectionPeriodId)
{
    message.clear();
    TCourseGridData rec;
    if (!GetCellByIndex(weekdayIndex, periodIndex, rec))
        return false;
    if (ToggleRefused(rec, message))
        return false;
    TCourseGridData original = rec;
    if (!ApplyToggle(rec))
        return false;
    StoreCell(rec.section_period_id, rec.weekly_id, rec);
    after = rec;
    before = original;
    before.disable_type = after.disable_type;
    before.mutex_type = after.mutex_type;
    sectionPeriodId = rec.section_period_id;
    return true;
}

bool TCourseCellData::MoveRefused(const TCourseGridData &source, const TCourseGridData &destination,
                                  QString &message) const
{
    message.clear();
    // An empty cell has nothing to move; taking its type codes onto a marked
    // destination would lose that mark.
    const bool sourceMarked = m_kind == CourseGridKind::Mutex ? source.is_mutex > 0 : source.is_schedule > 0;
    if (!sourceMarked && !IsSchoolMarked(source))
        return true;
    const QString place = CellCaption(destination.section_period_id, destination.weekly_id);
    switch (m_kind) {
    case CourseGridKind::SchoolPlan:
        if (destination.is_schedule == 1) {
            message = QStringLiteral("【%1】已设置【禁排】，不能移动到该位置中").arg(place);
        } else if (IsCourseMark(destination.is_schedule)) {
            const QString name = destination.disable_name.isEmpty() ? CourseName(destination.is_schedule)
                                                                    : destination.disable_name;
            message = QStringLiteral("【%1】已设置固排【%2】，不能移动到该位置中").arg(place, name);
        }
        return !message.isEmpty();
    case CourseGridKind::DisableFixed:
    case CourseGridKind::Mutex:
        // A school-wide mark is not the edited object's to move away.
        if (IsSchoolMarked(source))
            return ToggleRefused(source, message);
        if (IsSchoolMarked(destination)) {
            message =
                QStringLiteral("【%1】已设置【%2】,不能移动到该位置中").arg(place, destination.disable_name);
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool TCourseCellData::CheckMove(const TCellIndex &source, const TCellIndex &destination, bool &allowed,
                                QString &message)
{
    message.clear();
    TCourseGridData from;
    if (!GetCellByIndex(source, from))
        return false;
    TCourseGridData to;
    // A break or a place outside the grid holds no slot to move to.
    const bool refused = !GetCellByIndex(destination, to) || MoveRefused(from, to, message);
    allowed = !refused;
    return refused;
}

bool TCourseCellData::MoveCell(const TCellIndex &source, const TCellIndex &destination,
                               TCourseGridData &sourceBefore, TCourseGridData &destinationBefore,
                               TSlotIds &sourceIds, TSlotIds &destinationIds)
{
    TCourseGridData from;
    TCourseGridData to;
    if (!GetCellByIndex(source, from) || !GetCellByIndex(destination, to))
        return false;
    if (from.section_period_id == to.section_period_id && from.weekly_id == to.weekly_id)
        return false;
    QString message;
    if (MoveRefused(from, to, message))
        return false;
    sourceIds = TSlotIds{from.section_period_id, from.weekly_id};
    destinationIds = TSlotIds{to.section_period_id, to.weekly_id};
    sourceBefore = from;
    to.disable_type = from.disable_type;
    to.mutex_type = from.mutex_type;
    destinationBefore = to;
    SwapCellRecords(from, to);
    StoreCell(from.section_period_id, from.weekly_id, from);
    StoreCell(to.section_period_id, to.weekly_id, to);
    return true;
}
