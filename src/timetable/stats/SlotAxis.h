#pragma once
// The weekdays and periods of the whole-school statistics tables: one slot
// column per weekday and lesson period, in the order of the school calendar.
#include <QString>
#include <QVector>

class TRemoteApi;

struct TSlotAxis {
    struct Weekday {
        int Id = 0;
        QString Name;
        bool operator==(const Weekday &) const = default;
    };
    struct Period {
        int Id = 0;
        int TimeType = 0;
        int SectionIndex = 0;
        QString Name;
        bool operator==(const Period &) const = default;
    };
    QVector<Weekday> Weekdays;
    QVector<Period> Periods;

    bool IsEmpty() const { return Weekdays.isEmpty() || Periods.isEmpty(); }
    int SlotCount() const { return int(Weekdays.size() * Periods.size()); }
    bool operator==(const TSlotAxis &) const = default;
};

// Field of weekday w and period p (both 1-based). The separators keep
// "1_11" and "11_1" apart once a day has ten periods.
QString SlotFieldName(int weekdayPos, int periodPos);
// "weekday|time type|第n节": the three-level grid header of a slot.
QString SlotColumnTitle(const TSlotAxis &axis, int weekdayPos, int periodPos);
// Weekdays and lesson periods in one request; false with msg on failure.
bool LoadSlotAxis(TRemoteApi &api, TSlotAxis &axis, QString &msg);
