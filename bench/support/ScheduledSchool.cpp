/*
 * Make builds the school in steps that each rely on the one before: data root, template copy, open
 * project, generated school written, then the scheduling job and a count of what it stored. A
 * failing step ends Make with false and its reason in the message.
 */
#include "support/ScheduledSchool.h"

#include "core/AppPaths.h"
#include "core/audit/WrittenCheck.h"
#include "core/db/TemplateProject.h"
#include "core/db/UniConnection.h"
#include "core/parser/MainClientParser.h"
#include "engine/job/AutoScheduler.h"
#include "engine/job/LogMemo.h"
#include "engine/job/SampleSchool.h"
#include "engine/rules/ClassManager.h"

#include <QElapsedTimer>

#include <cstdio>

TScheduledSchool::TScheduledSchool() = default;

TScheduledSchool::~TScheduledSchool()
{
    // The project is closed before the members go. FDb is then released ahead of FDir, which is
    // declared first and removes the folder with the project file in it.
    if (FDb)
        FDb->CloseProjectDatabase(1);
}

bool TScheduledSchool::Make(QString &msg, const schoolgen::TSchoolParams &params)
{
    if (!FDir.isValid()) {
        msg = QStringLiteral("no temporary folder");
        return false;
    }
    AppPaths::setRoot(FDir.path());
    FPath = FDir.filePath(QStringLiteral("school.qvx"));
    if (!CreateProjectFromTemplate(FPath, msg))
        return false;
    FDb = std::make_unique<TDBControl>();
    InstallMainClientParsers(*FDb);
    if (!FDb->OpenProjectDatabase(FPath, 1, msg))
        return false;

    engine::TClassManager generated;
    schoolgen::GenerateSchool(params, generated);
    QElapsedTimer clock;
    // Started after the school is generated, so WriteMs covers only the writing into the project.
    clock.start();
    if (!WriteSampleSchool(params, generated, msg))
        return false;
    FWriteMs = clock.elapsed();
    if (!Schedule)
        return true;

    // As the automatic-scheduling window runs it: every unlocked class, all
    // rules and all parts of the day.
    TAutoScheduler job;
    TScheduleRequest request;
    TStringLogMemo memo;
    job.SetLogMemo(&memo);
    request.Options.SetAllRuleSwitches(true);
    request.Options.MorningSelfStudyEnabled = request.Options.RegularEnabled =
        request.Options.EveningSelfStudyEnabled = true;
    TSqlRows rows;
    if (!FDb->ProjectConnection(1)->QueryRows(
            QStringLiteral("select id from school_class where active=1 and is_locked=0 order by sequence,id"),
            rows, &msg))
        return false;
    for (const QVariantList &r : rows.Rows)
        request.AddClass(r.value(0).toInt());
    FClasses = int(rows.Rows.size());
    request.FixedTake = true;
    job.SetRequest(request);
    clock.restart();
    job.Execute();
    FScheduleMs = clock.elapsed();
    // The job's failure to save is known only by this message, so it has to be looked at before
    // the timetable is read.
    if (!job.LastSaveMessage.isEmpty()) {
        msg = job.LastSaveMessage;
        return false;
    }
    TSqlRows placed;
    if (!FDb->ProjectConnection(1)->QueryRows(
            QStringLiteral(
                "select count(*) from course_timetable where schedule_type=2 and class_hours_id>0"),
            placed, &msg))
        return false;
    FPlaced = placed.Rows.value(0).value(0).toInt();
    // An empty save message does not show that a lesson was placed; without this check the benches
    // would time an empty grid.
    if (FPlaced <= 0) {
        msg = QStringLiteral("the scheduling job wrote no timetable");
        return false;
    }
    // The written week read back by the checker: what the timings below
    // were measured on, and whether it keeps every rule.
    const written::TWrittenReport week = written::CheckWrittenWeek(*FDb->ProjectConnection(1));
    std::printf("scheduled school: placed %d / planned %d  %s%s\n", week.Placed, week.Planned,
                qPrintable(week.Counts()),
                week.Error.isEmpty() ? "" : qPrintable(QStringLiteral("  read failed: ") + week.Error));
    std::fflush(stdout);
    return true;
}
