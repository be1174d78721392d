// The teaching plan's plausibility check.
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "core/settings/Settings.h"
#include "engine/job/LoaderRows.h"
#include "engine/job/SchedulerQueries.h"

#include <QHash>
#include <QVector>

namespace
{

// Capacity or totals per kind of period: regular, morning reading, evening study.
struct TByKind {
    // Counts may go below zero: blocked cells are subtracted without a floor, and a negative
    // capacity still compares correctly with a total.
    int Regular = 0, Morning = 0, Evening = 0, Other = 0;
    // Returns a reference so that callers can decrement the chosen counter in place. An unknown
    // type lands in Other, which no comparison reads, so such a row changes no result.
    int &At(int timeType)
    {
        switch (timeType) {
        case 1:
            return Morning;
        case 2:
        case 3:
        case 4:
            return Regular;
        case 5:
            return Evening;
        default:
            return Other;
        }
    }
};

} // namespace

// Gives each class the weekly grid less the cells blocked for the whole school and for that class,
// then compares it with the hours its plan rows ask for. False means the queries failed; true with
// an empty list means nothing was found.
bool CollectClassHoursProblems(TRemoteApi &api, QStringList &lines)
{
    lines.clear();
    // Must precede the query builders as well as the reads below, because the weekday query
    // depends on the settings.
    TSettings::Load();
    const int M = TSettings::GetInt(QStringLiteral("asmorningsessioncountselfstudy"));
    // Morning, afternoon and evening sessions are summed, matching time types 2, 3 and 4, which At
    // sends to Regular.
    const int R = TSettings::GetInt(QStringLiteral("asmorningsessioncount")) +
                  TSettings::GetInt(QStringLiteral("asafternoonsessioncount")) +
                  TSettings::GetInt(QStringLiteral("aseveningsessioncount"));
    const int E = TSettings::GetInt(QStringLiteral("aseveningsessioncountselfstudy"));

    TQMemTable weekdays, classes, hours, cells;
    QString ww, wf, cw, cf, hw, hf, dw, df, msg;
    BuildWeekdayQuery(ww, wf);
    BuildClassQuery(cw, cf);
    BuildClassHoursQuery(hw, hf);
    BuildCheckDisableLineQuery(dw, df);
    // The result tables are listed in the same order as the queries; a new query needs its table
    // at the same position.
    if (!RunSchedulerQueries(api,
                             {{QStringLiteral("school.section.weekly"), ww, wf},
                              {QStringLiteral("school.class"), cw, cf},
                              {QStringLiteral("course.class.hours.1"), hw, hf},
                              {QStringLiteral("course.disable.line.2"), dw, df}},
                             {&weekdays, &classes, &hours, &cells}, msg))
        return false;

    // One row per school day: 8 regular periods on 5 days give a starting capacity of 40.
    const int days = TRows(weekdays).Count();
    TByKind school;
    school.Regular = R * days;
    school.Morning = M * days;
    school.Evening = E * days;
    TRows C(cells);
    const int cOrder = C.Col("order_id"), cSched = C.Col("is_schedule"), cType = C.Col("time_type"),
              cClass = C.Col("class_id"), cKind = C.Col("disable_type");
    for (int r = 0; r < C.Count(); ++r)
        if (C.Int(r, cOrder) == 1 && C.Int(r, cSched) > 0)
            --school.At(C.Int(r, cType));

    TRows K(classes), H(hours);
    const int kId = K.Col("id"), kName = K.Col("name");
    const int hClass = H.Col("class_id"), hTeacher = H.Col("teacher_all_name"),
              hCourse = H.Col("course_all_name");
    struct TKindCols {
        const char *Label;
        int Periods;
        int Hours, Count, Length;
    };
    // The totals below read entries 0, 1 and 2 as regular, morning and evening, so this order is
    // fixed. A column the table lacks is -1 here and reads as 0.
    const TKindCols kinds[] = {
        {"正课", R, H.Col("weekly_class_hours"), H.Col("continuous_count"), H.Col("continuous_qty")},
        {"早读", M, H.Col("morning_weekly_class_hours"), H.Col("morning_continuous_count"),
         H.Col("morning_continuous_qty")},
        {"晚修", E, H.Col("evening_weekly_class_hours"), H.Col("evening_continuous_count"),
         H.Col("evening_continuous_qty")},
    };
    // Each class's forbidden cells and plan rows, in row order, gathered once.
    QHash<int, QVector<int>> classCells, classHours;
    for (int r = 0; r < C.Count(); ++r)
        if (C.Int(r, cKind) == 1002 && C.Int(r, cSched) > 0)
            classCells[C.Int(r, cClass)].append(r);
    for (int h = 0; h < H.Count(); ++h)
        classHours[H.Int(h, hClass)].append(h);
    for (int k = 0; k < K.Count(); ++k) {
        const int classId = K.Int(k, kId);
        const QString name = K.Text(k, kName);
        // A fresh copy of the school figures, so one class's blocked cells do not carry over to
        // the next.
        TByKind capacity = school, totals;
        for (int r : classCells.value(classId))
            --capacity.At(C.Int(r, cType));
        for (int h : classHours.value(classId)) {
            totals.Regular += H.Int(h, kinds[0].Hours);
            totals.Morning += H.Int(h, kinds[1].Hours);
            totals.Evening += H.Int(h, kinds[2].Hours);
            for (const TKindCols &kc : kinds) {
                const int hrs = H.Int(h, kc.Hours), count = H.Int(h, kc.Count), length = H.Int(h, kc.Length);
                // Periods left once the blocks are taken out: 5 hours with 2 blocks of 2 leave 1,
                // while 3 hours with the same blocks give -1 and are reported.
                const int singles = hrs - count * length;
                if (kc.Periods > 0 && singles < 0)
                    // One pass of arg: a '%' in a name is not read as a place marker.
                    lines << QStringLiteral("%1: [%2,%3]%4课时%5,连堂次数:%6,连堂节数:%7,单堂节:%8有误")
                                 .arg(name, H.Text(h, hTeacher), H.Text(h, hCourse),
                                      QString::fromUtf8(kc.Label), QString::number(hrs),
                                      QString::number(count), QString::number(length),
                                      QString::number(singles));
            }
        }
        // Starting from 40 regular periods, 2 school-wide blocks and 1 for the class leave 37: a
        // total of 37 passes and 38 is reported. A kind with no periods in the settings is not
        // compared.
        const std::tuple<const char *, int, int, int> sums[] = {
            {"正课", R, totals.Regular, capacity.Regular},
            {"早读", M, totals.Morning, capacity.Morning},
            {"晚修", E, totals.Evening, capacity.Evening},
        };
        for (const auto &[label, periods, total, cap] : sums)
            if (periods > 0 && cap < total)
                lines << QStringLiteral("%1: %2总课时%3,班级排位%4,有误")
                             .arg(name, QString::fromUtf8(label), QString::number(total),
                                  QString::number(cap));
    }
    return true;
}

// True only when problems were found and shown. A failed read and a plan without problems both
// return false, but only the second opens a window.
bool CheckClassHoursData(TRemoteApi &api)
{
    QStringList lines;
    if (!CollectClassHoursProblems(api, lines))
        return false;
    return ShowClassHoursProblems(lines);
}

bool ShowClassHoursProblems(const QStringList &lines)
{
    if (lines.isEmpty()) {
        ShowTextWindow(BulletLine(QStringLiteral("没发现任何问题")));
        return false;
    }
    QString text;
    for (const QString &line : lines)
        text += BulletLine(line);
    ShowTextWindow(text);
    return true;
}
