/*
 * Works out and writes the slots of a batch add in three steps: cross the chosen weekdays with the
 * periods, remove slots already taken, and upsert the rest as one batch. The plan reflects the
 * marks at the moment it is read, so it belongs directly before the write. Slots are compared
 * through a packed number that holds both ids.
 */
#include "rules/marks/BatchAddSlots.h"

#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "coursedata/TableRows.h"

#include <QSet>
#include <QString>

namespace
{
// The school-wide rule's record id.
constexpr int kSchoolRule = 1;

// Period goes in the upper 32 bits and weekday in the lower: period 3, weekday 5 gives 3 * 2^32 +
// 5 = 12884901893. The casts to quint32 stop a negative weekday from spilling into the period's
// half.
quint64 slotHash(int period, int weekday)
{
    return (quint64(quint32(period)) << 32) | quint32(weekday);
}
} // namespace

QList<TSlotKey> ChosenSlots(const QList<int> &weekdays, const QList<int> &periods,
                            const QList<int> &allWeekdays, const QList<int> &allPeriods)
{
    if (weekdays.isEmpty() && periods.isEmpty())
        return {};
    const QList<int> &days = weekdays.isEmpty() ? allWeekdays : weekdays;
    const QList<int> &lessons = periods.isEmpty() ? allPeriods : periods;
    QList<TSlotKey> result;
    QSet<quint64> seen;
    // Weekdays form the outer loop: weekdays 1, 2 with periods 3, 4 give, as period/weekday, 3/1,
    // 4/1, 3/2, 4/2. The set drops repeats caused by a duplicate id in either list.
    for (int day : days)
        for (int period : lessons)
            if (!seen.contains(slotHash(period, day))) {
                seen.insert(slotHash(period, day));
                result << TSlotKey{period, day};
            }
    return result;
}

bool PlanBatchAdd(TRemoteApi &api, int ruleId, const QList<TSlotKey> &chosen, TBatchAddPlan &plan)
{
    // Resets the caller's plan, so a failed read does not leave slots from an earlier one.
    plan = TBatchAddPlan{};
    api.ClearQuery();
    // Lines with is_schedule 0 are not marks, so their slots remain free to be planned.
    api.AddQueryWhere(QStringLiteral("order_id in(%1,%2) and is_schedule > 0").arg(kSchoolRule).arg(ruleId));
    api.AddQueryModel(QStringLiteral("course.disable.line"));
    api.AddQueryFields(QStringLiteral("order_id,section_period_id,weekly_id,is_schedule"));
    TQMemTable rows;
    QString msg;
    if (!api.Query({&rows}, msg))
        return false;
    QSet<quint64> taken;
    const TTableRows r(rows);
    const int cPeriod = r.Col("section_period_id"), cDay = r.Col("weekly_id");
    // order_id is left out of the key on purpose of the test: a slot is taken whether this rule or
    // the school-wide one holds it.
    for (int i = 0; i < r.Count(); ++i)
        taken.insert(slotHash(r.Int(i, cPeriod), r.Int(i, cDay)));
    for (const TSlotKey &s : chosen) {
        // Four chosen slots with one taken give Skipped 1 and three entries in Slots, in their
        // chosen order.
        if (taken.contains(slotHash(s.Period, s.Weekday)))
            ++plan.Skipped;
        else
            plan.Slots << s;
    }
    return true;
}

bool WriteBatchAdd(TRemoteApi &api, int ruleId, const QList<TSlotKey> &slotList, QString &msg)
{
    api.ResetRequest();
    for (const TSlotKey &s : slotList) {
        // Identifies one line by rule, period and weekday. A stored line for the slot, such as one
        // with is_schedule 0, is matched and updated instead of a second being added.
        const QString where = QStringLiteral(" order_id=%1 and section_period_id =%2 and weekly_id = %3 ")
                                  .arg(ruleId)
                                  .arg(s.Period)
                                  .arg(s.Weekday);
        if (!api.MarkKeyOnce(where))
            continue;
        api.AddGroup(QStringLiteral("course.disable.line"));
        api.AddCheck(where, true);
        api.SetDataInt(QStringLiteral("order_id"), ruleId);
        api.SetDataInt(QStringLiteral("section_period_id"), s.Period);
        api.SetDataInt(QStringLiteral("weekly_id"), s.Weekday);
        api.SetDataInt(QStringLiteral("is_schedule"), 1);
        api.SetDataInt(QStringLiteral("is_priority"), 0);
        api.SetDataInt(QStringLiteral("sequence"), 0);
    }
    // With no slots to write the answer is false and msg is left as it was.
    if (api.GetGroupCount() == 0)
        return false;
    return api.Execute(msg, true, true) > 0;
}
