/*
 * Moves marks between flat tables and the cell records, and works out the text a cell shows. The
 * loads copy a registered cell's record, change one mark and store it through SetCellMark. School
 * marks have to be loaded before own and exclusion marks, since those two loads pass over cells
 * the school has already marked. The own and exclusion exports both filter the full table
 * ExportCells builds, so a cell it skips is missing from them as well.
 */
#include "grids/course/CourseCellData.h"

#include "core/data/MemRowReaders.h"
#include "core/data/QMemTable.h"
#include "grids/course/CourseCellRows.h"

#include <algorithm>
#include <functional>

using namespace CourseCellRows;

namespace
{

// Gives the table exactly the listed columns, so an export does not depend on those the caller's
// table had. The AppendRecord calls pass values by position and must follow the order of this
// list.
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
    // QHash hands out its values in no set order, and it can differ from run to run.
    QList<TCourseGridData> list = cells.values();
    std::sort(list.begin(), list.end(), [](const TCourseGridData &a, const TCourseGridData &b) {
        if (a.section_period_id != b.section_period_id)
            return a.section_period_id < b.section_period_id;
        return a.weekly_id < b.weekly_id;
    });
    return list;
}

} // namespace
QString TCourseCellData::SchoolMarkText(int isSchedule, const QString &isScheduleName)
{
    if (!IsCourseMark(isSchedule))
        return QStringLiteral("全校禁排");
    return QStringLiteral("全校公共") + kLineBreak + isScheduleName;
}

// Visits each row of a mark table with its slot keys.
static void forEachSlot(const TQMemTable &table, const std::function<void(int pid, int wid, int row)> &visit)
{
    // The columns are looked up once here, not again for each row.
    const int fp = table.FieldIndex(QStringLiteral("section_period_id"));
    const int fw = table.FieldIndex(QStringLiteral("weekly_id"));
    for (int i = 0; i < table.RecordCount(); ++i)
        visit(IntAt(table, i, fp), IntAt(table, i, fw), i);
}

void TCourseCellData::LoadSchoolMarks(TQMemTable &table)
{
    const int fv = table.FieldIndex(QStringLiteral("is_schedule"));
    const int fn = table.FieldIndex(QStringLiteral("is_schedule_name"));
    forEachSlot(table, [&](int pid, int wid, int i) {
        const int value = IntAt(table, i, fv);
        TCourseGridData rec;
        // The return leaves only the visitor, so the loop goes on with the next row. Rows with a
        // value of 0 or less, or for a slot without a cell, change nothing. GetCellByKey fills rec
        // first because the whole record is stored back, and an exclusion mark already in it must
        // survive.
        if (value <= 0 || !GetCellByKey(pid, wid, rec))
            return;
        SetCellMark(rec, pid, SchoolMarkText(value, TextAt(table, i, fn)), value, CourseMark::School, wid);
    });
}

void TCourseCellData::LoadOwnMarks(TQMemTable &table)
{
    const int fv = table.FieldIndex(QStringLiteral("is_schedule"));
    forEachSlot(table, [&](int pid, int wid, int i) {
        TCourseGridData rec;
        // The school's mark takes precedence: without this test SetCellMark would overwrite its
        // type, name and value, which share the same fields.
        if (!GetCellByKey(pid, wid, rec) || IsSchoolMarked(rec))
            return;
        const int value = IntAt(table, i, fv);
        // Unlike in LoadSchoolMarks, a value of 0 is stored and replaces an earlier own mark. Only
        // value 1 gets a name here; for a course id such as 37 it stays empty, and DisplayText
        // looks the course up when the text is needed.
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
        // The name stays empty because DisplayText has a fixed text for this type.
        SetCellMark(rec, pid, QString(), IntAt(table, i, fv), CourseMark::OwnMutex, wid);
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
        // Ids of 0 or less cannot name a slot. The cell is reported with its key and both ids, and
        // the export carries on with the rest.
        if (rec.section_period_id <= 0 || rec.weekly_id <= 0) {
            skipped << TSkippedCell{
                key, rec.section_period_id, rec.weekly_id,
                QStringLiteral("%1==%2,%3").arg(key).arg(rec.section_period_id).arg(rec.weekly_id)};
            continue;
        }
        int periodIndex = 0;
        // The period must still be in the periods table, as section_index comes from its row
        // there. The weekday is not looked up, so an unknown weekday id does not keep a cell out.
        if (!PeriodIdToIndex(rec.section_period_id, periodIndex)) {
            skipped << TSkippedCell{key, rec.section_period_id, rec.weekly_id, QStringLiteral("节次无效")};
            continue;
        }
        // periodIndex includes the caption offset: with an offset of 1, the first period is
        // exported as 1, not 0.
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
        // The reader handed to valueOf is bound to row i, so a filter can combine several fields
        // of the row without knowing the table.
        const int value = valueOf([&](const char *field) { return IntAt(all, i, field); });
        if (value != 0)
            table.AppendRecord({IntAt(all, i, fp), IntAt(all, i, fw), value});
    }
}

QList<TSkippedCell> TCourseCellData::ExportOwnMarks(TQMemTable &table) const
{
    // The full export goes into a table of its own, because the filter needs disable_type, which
    // the caller's three-column table does not have.
    TQMemTable all;
    const QList<TSkippedCell> skipped = ExportCells(all);
    copyMarks(all, table, "is_schedule", [](const auto &at) {
        // Only the edited object's own marks: a school-wide mark (or another
        // rule's mark) in the slot is not this object's to write.
        const int value = at("is_schedule");
        // The condition covers both comparisons before the ?: picks a value. An own mark with
        // is_schedule 37 gives 37, a school mark with 1 gives 0, and copyMarks drops zeros. A slot
        // without an own mark therefore has no row at all, not a row with 0.
        return at("disable_type") == CourseMark::Own && value > 0 ? value : 0;
    });
    return skipped;
}

QList<TSkippedCell> TCourseCellData::ExportMutexMarks(TQMemTable &table) const
{
    TQMemTable all;
    const QList<TSkippedCell> skipped = ExportCells(all);
    copyMarks(all, table, "is_mutex", [](const auto &at) {
        // The same test as IsSchoolMarked, made on the exported row. An exclusion mark under a
        // school mark is kept in the cell but not exported.
        const bool schoolMarked = at("disable_type") == CourseMark::School && at("is_schedule") > 0;
        return !schoolMarked && at("mutex_type") == CourseMark::OwnMutex && at("is_mutex") == 1 ? 1 : 0;
    });
    return skipped;
}

QString TCourseCellData::CourseName(int courseId) const
{
    const int row = rowOfId(*m_courses, courseId);
    return row < 0 ? QString() : TextAt(*m_courses, row, "name");
}

// The order of the tests is the order of precedence: own mark, own exclusion, the other forbidden
// types, then the other exclusion types. A matching type settles the text even when its value
// gives an empty one, so later tests are not reached.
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
        // LoadSchoolMarks fills in a name; the fixed text serves records that were stored without
        // one.
        if (rec.is_schedule == 1)
            return rec.disable_name.isEmpty() ? QStringLiteral("禁排") : rec.disable_name;
        return IsCourseMark(rec.is_schedule) ? rec.disable_name : QString();
    case 1002:
    case 1005:
        return rec.is_schedule > 0 ? rec.disable_name : QString();
    // The one type here whose name shows whatever is_schedule holds.
    case 1004:
        return rec.disable_name;
    case 1006:
    case 1007:
    case 1008:
        return rec.is_schedule == 1 ? rec.disable_name : QString();
    default:
        break;
    }
    // Reached only when disable_type has no case above, so a listed type hides this name even
    // while its own text is empty.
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
        // Both ids must be found, since the row carries a position on each axis. Cells left out
        // here are not reported, unlike in ExportCells, while a cell with no text still gets its
        // row.
        if (!IdsToIndexes(rec.section_period_id, rec.weekly_id, periodIndex, weekdayIndex))
            continue;
        table.AppendRecord(
            {rec.section_period_id, rec.weekly_id, weekdayIndex, periodIndex, DisplayText(rec)});
    }
}
