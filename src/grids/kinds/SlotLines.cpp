/*
 * Translates between week-grid cells and stored rows that hold one value per period and weekday. A
 * slot is identified by section_period_id plus weekly_id in both directions; CellKey turns the
 * pair into the hash key, so the map from LineValuesBySlot can go straight into
 * FreeCellsMatchStored.
 */
#include "grids/kinds/SlotLines.h"

#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "grids/course/CourseCellData.h"

#include <QStringList>

QHash<QString, int> LineValuesBySlot(const TQMemTable &t, const QString &valueField)
{
    QHash<QString, int> values;
    const int fp = t.FieldIndex(QStringLiteral("section_period_id"));
    const int fw = t.FieldIndex(QStringLiteral("weekly_id"));
    const int fv = t.FieldIndex(valueField);
    // A missing column gives an empty map, which FreeCellsMatchStored reads as nothing stored,
    // since an absent slot counts as 0.
    if (fp < 0 || fw < 0 || fv < 0)
        return values;
    for (int i = 0; i < t.RecordCount(); ++i)
        values.insert(CellKey(t.RowValue(i, fp).toInt(), t.RowValue(i, fw).toInt()),
                      t.RowValue(i, fv).toInt());
    return values;
}

QString SlotListWhere(const QList<TCourseGridData> &cells)
{
    QStringList slotWhere;
    for (const TCourseGridData &rec : cells)
        slotWhere << QStringLiteral("(section_period_id=%1 and weekly_id=%2)")
                         .arg(rec.section_period_id)
                         .arg(rec.weekly_id);
    // No cells give an empty string, not a condition that matches nothing. The or-terms have no
    // outer brackets, so a caller joining them to another condition with "and" must add its own.
    return slotWhere.join(QStringLiteral(" or "));
}

void SetSlotValue(TRemoteApi &api, int sectionPeriodId, int weeklyId, const QString &valueField, int value)
{
    api.SetDataInt(QStringLiteral("section_period_id"), sectionPeriodId);
    api.SetDataInt(QStringLiteral("weekly_id"), weeklyId);
    api.SetDataInt(valueField, value);
}

bool FreeCellsMatchStored(const QHash<QString, TCourseGridData> &cells, const QHash<QString, int> &stored,
                          int (*ownValue)(const TCourseGridData &), bool flagOnly)
{
    for (const TCourseGridData &rec : cells) {
        if (TCourseCellData::IsSchoolMarked(rec))
            continue;
        int value = stored.value(CellKey(rec.section_period_id, rec.weekly_id), 0);
        // With flagOnly a stored 7 becomes 1, so ownValue has to answer 0 or 1 as well.
        if (flagOnly)
            value = value > 0 ? 1 : 0;
        if (value != ownValue(rec))
            return false;
    }
    return true;
}

bool RuleHeaderExists(TRemoteApi &api, const QString &headerModel, int ruleId)
{
    if (ruleId <= 0)
        return false;
    TQMemTable header;
    api.ClearQuery();
    api.AddQueryWhere(QStringLiteral("id=%1").arg(ruleId));
    api.AddQueryModel(headerModel);
    api.AddQueryFields(QStringLiteral("id"));
    QString msg;
    // A failed query answers false too, just like a missing row.
    return api.Query({&header}, msg, false) && header.RecordCount() > 0;
}

void EmptyLineTables(const QList<TQMemTable *> &tables)
{
    for (TQMemTable *t : tables)
        if (t->Active())
            t->EmptyDataSet();
}
