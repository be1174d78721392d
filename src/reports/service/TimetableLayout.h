#pragma once
// The timetable table of a template ("TimeTable", with the optional corner
// header "TimeTableCell0") is rebuilt from the school's calendar each time
// a template is loaded: one column (or row) per working weekday, one row
// (or column) per period, captions, breaks and the cells bound to the
// detail fields "cell1" … of "课程表明细".
#include "grids/base/TimeTypes.h"

#include <QString>
#include <QStringList>
#include <QVector>

class TQMemTable;
struct TReportTemplate;

inline constexpr const char *kTimetableObjectName = "TimeTable";
inline constexpr const char *kTimetableCornerName = "TimeTableCell0";
inline constexpr const char *kTimetableDetailName = "课程表明细";

struct TTimetablePeriodRow {
    QString Name;
    int SectionIndex = 0;
    int TimeType = 0;
    bool IsCourse = true;
    QString From, To; // the current term's times; empty when unknown
};

// The calendar as the layout reads it.
struct TTimetableShape {
    QStringList Weekdays;
    QVector<TTimetablePeriodRow> Periods;
    TTimeTypeMergeMap Ranges; // first and last position of each type's lessons
    QString Orientation;      // "daterow": weekdays down; anything else: weekdays across
    bool ShowTimes = false;
};

// "模板对象[%s]类型不符"
QString TimetableObjectKindText(const QString &name);

// Lays the table out in the template; a template without "TimeTable" is
// left as it was. False with a message (template unchanged) when one of
// the two names belongs to an object of another kind.
bool LayoutTimetableObject(TReportTemplate &report, const TTimetableShape &shape, QString &error);

// The shape from the weekday and period query tables (times by the term
// settings).
TTimetableShape TimetableShapeFromTables(TQMemTable &weekdays, TQMemTable &periods,
                                         const QString &orientation, bool showTimes);

// Reads weekdays, periods and the settings, then lays the table out. A
// failed read or a wrong kind answers false with the reason and leaves the
// template as it was.
bool FillTimetableObject(TReportTemplate &report, QString &error);
