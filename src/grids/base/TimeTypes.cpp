/*
 * Turns the periods table into what a timetable grid needs: a caption per part of the day, the
 * span of positions its lessons cover, and the current period's times. The merge map is filled
 * first and then queried per position. The functions keep no state of their own.
 */
#include "grids/base/TimeTypes.h"

#include "core/data/MemRowReaders.h"
#include "core/data/QMemTable.h"
#include "core/settings/Settings.h"

QString GetTimeTypeCaption(int timeType)
{
    // Slot 0 only fills the gap so that the type indexes directly; the range test below keeps any
    // other value off the array.
    static const char *const names[] = {"", "早读", "上午", "下午", "晚上", "晚修"};
    return timeType >= 1 && timeType <= 5 ? QString::fromUtf8(names[timeType]) : QString();
}

void BuildTimeTypeMergeRanges(TQMemTable &periods, int start, TTimeTypeMergeMap &map)
{
    const int isCourse = periods.FieldIndex(QStringLiteral("is_course"));
    const int timeType = periods.FieldIndex(QStringLiteral("time_type"));
    for (int i = 0; i < periods.RecordCount(); ++i) {
        if (IntAt(periods, i, isCourse) == 0)
            continue;
        const int t = IntAt(periods, i, timeType);
        // Skipped breaks still use up a position. With start 0 and lessons of one type in rows 0,
        // 1 and 3, the entry goes {1, 0}, {1, 2}, {1, 4}.
        const int position = start + i + 1;
        auto it = map.find(t);
        if (it == map.end())
            map.insert(t, TTimeTypeMergeData{position, 0});
        else
            it->Last = position;
    }
}

bool GetTimeTypeMergeState(const TTimeTypeMergeMap &map, int timeType, int position, int &state)
{
    const auto it = map.constFind(timeType);
    // A type with a single lesson, say {3, 0}, fails here too, and state is left untouched.
    if (it == map.constEnd() || it->First >= it->Last)
        return false;
    state = position >= it->First && position <= it->Last ? 1 : 2;
    return true;
}

void GetPeriodTimes(TQMemTable &periods, QString &from, QString &to)
{
    from.clear();
    to.clear();
    if (periods.RecordCount() == 0)
        return;
    auto field = [&](const char *name) { return CurrentTextOf(periods, name); };
    // With this setting on, a term other than the two below leaves both texts empty.
    if (TSettings::GetBool(QStringLiteral("asactivedifftime"))) {
        const QString term = TSettings::GetStr(QStringLiteral("asterm"));
        if (term == QLatin1String("spr")) {
            from = field("from_time");
            to = field("to_time");
        } else if (term == QLatin1String("fal")) {
            from = field("from_time_bak");
            to = field("to_time_bak");
        }
        return;
    }
    from = field("from_time");
    to = field("to_time");
}
