#pragma once
// What a scheduling job logs: the lines of the pre-run check alone, or of a
// whole run that saved its week, and what its missing lines add up to.
#include "engine/job/AutoScheduler.h"
#include "engine/job/LogMemo.h"
#include "support/StoredRows.h"
#include "support/WholeSchoolJob.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

#include <cstdint>

// The pre-run check's lines for `request`.
inline QStringList CheckLog(const TScheduleRequest &request)
{
    TAutoScheduler check;
    TStringLogMemo memo;
    check.SetLogMemo(&memo);
    check.SetRequest(request);
    check.CheckBeforeRun();
    return memo.Lines();
}

// `request` run to its end, its week saved; its lines into `log`.
inline void RunLogged(const TScheduleRequest &request, QStringList &log)
{
    TAutoScheduler job;
    TStringLogMemo memo;
    job.SetLogMemo(&memo);
    job.SetRequest(request);
    job.Execute();
    log = memo.Lines();
    ASSERT_TRUE(job.LastSaveMessage.isEmpty()) << job.LastSaveMessage.toStdString();
}

// RunWholeSchool with its lines into `log`.
inline void RunWholeSchoolLogged(TUniConnection &con, uint32_t seed, QStringList &log)
{
    TAutoScheduler job;
    TStringLogMemo memo;
    job.SetLogMemo(&memo);
    RunWholeSchool(job, con, seed);
    log = memo.Lines();
}

// The head line's counts against the missing lines and the rows written
// (of the classes the condition names); every line of periods missing or of
// a block not standing whole says why in （…）.
inline void ExpectLogAddsUp(TUniConnection &con, const QStringList &log,
                            const QString &classes = QStringLiteral("1=1"))
{
    const QString text = log.join(QLatin1Char('\n'));
    const QRegularExpressionMatch head =
        QRegularExpression(QStringLiteral("一共有【(\\d+)】节课时未排课，已排【(\\d+)】节课时")).match(text);
    ASSERT_TRUE(head.hasMatch()) << text.toStdString();
    int named = 0;
    static const QRegularExpression missing(QStringLiteral("^    ● .* \\S+?(\\d+)节未排课(.*)\\.$"));
    static const QRegularExpression block(
        QStringLiteral("^    ● .* 连堂未排成（\\d+节连堂\\d+次，排成\\d+次，.+）\\.$"));
    for (const QString &line : log) {
        if (!line.startsWith(QStringLiteral("    ● ")))
            continue;
        if (line.contains(QStringLiteral("连堂未排成"))) {
            EXPECT_TRUE(block.match(line).hasMatch()) << "no reason: " << line.toStdString();
            continue;
        }
        if (!line.contains(QStringLiteral("节未排课")))
            continue;
        const QRegularExpressionMatch m = missing.match(line);
        EXPECT_TRUE(m.hasMatch()) << line.toStdString();
        named += m.captured(1).toInt();
        EXPECT_TRUE(m.captured(2).startsWith(QStringLiteral("（")) &&
                    m.captured(2).endsWith(QStringLiteral("）")))
            << "no reason: " << line.toStdString();
    }
    EXPECT_EQ(named, head.captured(1).toInt()) << text.toStdString();
    EXPECT_EQ(head.captured(2).toInt(),
              StoredNumber(con, QStringLiteral("select count(*) from course_timetable where "
                                               "schedule_type=2 and class_hours_id>0 and %1")
                                    .arg(classes)));
    // the periods the week does not hold, lesson by lesson
    EXPECT_EQ(head.captured(1).toInt(),
              StoredNumber(con, QStringLiteral(
                                    "select coalesce(sum(max(0, h.weekly_class_hours+h.morning_weekly_class_"
                                    "hours+h.evening_weekly_class_hours-(select count(*) from "
                                    "course_timetable t where t.schedule_type=2 and "
                                    "t.class_hours_id=h.id))),0) from course_class_hours h where %1")
                                    .arg(classes)));
}
