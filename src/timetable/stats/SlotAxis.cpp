/*
 * Turns the school calendar into the axis of the statistics tables and names its slots.
 * LoadSlotAxis fetches the rows, and the two naming functions then work on positions in those
 * lists, not on database ids.
 */
#include "timetable/stats/SlotAxis.h"

#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "engine/job/SchedulerQueries.h"
#include "grids/base/TimeTypes.h"

// Weekday 2 and period 11 give index_2_11.
QString SlotFieldName(int weekdayPos, int periodPos)
{
    return QStringLiteral("index_%1_%2").arg(weekdayPos).arg(periodPos);
}

QString SlotColumnTitle(const TSlotAxis &axis, int weekdayPos, int periodPos)
{
    // Positions start at 1 and the lists at 0. The position is not checked here, so the caller
    // keeps it between 1 and the list size.
    const TSlotAxis::Period &p = axis.Periods.at(periodPos - 1);
    return QStringLiteral("%1|%2|第%3节")
        .arg(axis.Weekdays.at(weekdayPos - 1).Name, GetTimeTypeCaption(p.TimeType))
        .arg(p.SectionIndex);
}

bool LoadSlotAxis(TRemoteApi &api, TSlotAxis &axis, QString &msg)
{
    TQMemTable weekdays, periods;
    QString where, fields;
    api.ClearQuery();
    BuildWeekdayQuery(where, fields);
    api.AddQueryModel(QStringLiteral("school.section.weekly"));
    api.AddQueryWhere(where);
    api.AddQueryFields(fields);
    BuildPeriodQuery(where, fields);
    api.AddQueryModel(QStringLiteral("school.section.period"));
    api.AddQueryWhere(where);
    api.AddQueryFields(fields);
    // The tables are listed in the order their models were added. The axis is replaced only after
    // this succeeds, so a failed request leaves the caller's old axis intact.
    if (!api.Query({&weekdays, &periods}, msg, true))
        return false;
    axis = TSlotAxis();
    for (weekdays.First(); !weekdays.Eof(); weekdays.Next())
        axis.Weekdays.append({weekdays.FieldByName(QStringLiteral("id"))->AsInteger(),
                              weekdays.FieldByName(QStringLiteral("name"))->AsString()});
    for (periods.First(); !periods.Eof(); periods.Next())
        axis.Periods.append({periods.FieldByName(QStringLiteral("id"))->AsInteger(),
                             periods.FieldByName(QStringLiteral("time_type"))->AsInteger(),
                             periods.FieldByName(QStringLiteral("section_index"))->AsInteger(),
                             periods.FieldByName(QStringLiteral("name"))->AsString()});
    return true;
}
