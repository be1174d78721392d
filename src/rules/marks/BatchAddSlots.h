#pragma once
// The slots a batch add marks on one forbidden-slot rule: the chosen
// weekdays by the chosen periods, without the slots the rule marks already
// and those the school-wide rule forbids or fixes (a mark there would be
// refused on the grid too), written in one batch as forbidden marks.
#include <QList>

class QString;
class TRemoteApi;

struct TSlotKey {
    int Period = 0;
    int Weekday = 0;
    bool operator==(const TSlotKey &o) const { return Period == o.Period && Weekday == o.Weekday; }
};

// Each chosen weekday by each chosen period, weekday by weekday; a side
// with nothing chosen stands for all its rows; nothing chosen on either
// side gives no slot.
QList<TSlotKey> ChosenSlots(const QList<int> &weekdays, const QList<int> &periods,
                            const QList<int> &allWeekdays, const QList<int> &allPeriods);

struct TBatchAddPlan {
    QList<TSlotKey> Slots; // to be marked
    int Skipped = 0;       // marked already or school-wide
};

// Splits the chosen slots of the rule into those to mark and those left
// out; false when the marks could not be read.
bool PlanBatchAdd(TRemoteApi &api, int ruleId, const QList<TSlotKey> &chosen, TBatchAddPlan &plan);

// One upsert per slot (is_schedule 1, is_priority 0, sequence 0), one batch.
bool WriteBatchAdd(TRemoteApi &api, int ruleId, const QList<TSlotKey> &slotList, QString &msg);
