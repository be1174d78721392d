#include "SchoolFixture.h"

#include "core/notice/Messages.h"
#include "engine/base/ThreadStart.h"
#include "engine/job/AutoScheduler.h"
#include "engine/job/LogMemo.h"
#include "engine/timetable/Individual.h"
#include "support/AddressSpace.h"
#include "support/written/WrittenExpect.h"

#include <QSet>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

TEST(JobFilters, RuleSwitchesBecomeConditionTexts)
{
    TAutoScheduler job;
    TScheduleRequest request;
    EXPECT_EQ(job.BuildDisableFilter(), QStringLiteral("disable_type IN (1001,1002)"));
    EXPECT_EQ(job.BuildMutexFilter(),
              QStringLiteral("mutex_type not IN (2001,2002,2003,2201,2202,2203,2301,2302,2303)"));
    EXPECT_EQ(job.BuildLimitFilter(), QStringLiteral("limit_type not IN (3001,3003)"));

    request.Options.SetAllRuleSwitches(true);
    job.SetRequest(request);
    EXPECT_EQ(job.BuildDisableFilter(),
              QStringLiteral("disable_type IN (1001,1002,1003,1004,1005,1006,1007,1008)"));
    EXPECT_EQ(job.BuildMutexFilter(), QStringLiteral("1 = 1"));
    EXPECT_EQ(job.BuildLimitFilter(), QStringLiteral("1 = 1"));

    request.Options.UseCourseDisable = false;
    request.Options.UsePlaceSectionMutex = false;
    request.Options.UseTeacherWeeklyMutex = false;
    request.Options.UseClassHoursLimitCondition = false;
    job.SetRequest(request);
    EXPECT_EQ(job.BuildDisableFilter(),
              QStringLiteral("disable_type IN (1001,1002,1003,1005,1006,1007,1008)"));
    EXPECT_EQ(job.BuildMutexFilter(), QStringLiteral("mutex_type not IN (2203,2301)"));
    EXPECT_EQ(job.BuildLimitFilter(), QStringLiteral("limit_type not IN (3003)"));
}

TEST(JobFilters, TimetableFilterByClassesTypesAndPrefixed)
{
    struct Case {
        bool prefixed, morning, regular, evening;
        QList<int> classes;
        const char *expected;
    };
    const Case cases[] = {
        {true,
         false,
         true,
         false,
         {5, 7},
         "schedule_type = 1 OR (schedule_type = 2 AND ((class_id NOT IN (5,7)) OR (time_type NOT IN "
         "(2,3,4))))"},
        {true,
         true,
         true,
         true,
         {},
         "schedule_type = 1 OR (schedule_type = 2 AND (time_type NOT IN (1,2,3,4,5)))"},
        {true,
         false,
         false,
         false,
         {5},
         "schedule_type = 1 OR (schedule_type = 2 AND (class_id NOT IN (5)))"},
        {true, false, false, false, {}, "schedule_type = 1"},
        // Without the hand-fixed lessons the pass re-schedules its own cells
        // and keeps everything else as context.
        {false,
         true,
         false,
         true,
         {5},
         "schedule_type IN (1,2) AND ((class_id NOT IN (5)) OR (time_type NOT IN (1,5)))"},
        {false, false, false, false, {}, "1 = 0"},
    };
    for (const Case &c : cases) {
        TScheduleRequest request;
        request.Options.UsePrefixed = c.prefixed;
        request.Options.MorningSelfStudyEnabled = c.morning;
        request.Options.RegularEnabled = c.regular;
        request.Options.EveningSelfStudyEnabled = c.evening;
        for (int id : c.classes) {
            request.AddClass(id);
            request.AddClass(id); // a class is listed once
        }
        TAutoScheduler job;
        job.SetRequest(request);
        EXPECT_EQ(job.BuildTimetableFilter(), QString::fromUtf8(c.expected));
    }
}

class Job : public SchoolFixture
{
protected:
    static TScheduleRequest twoClasses()
    {
        TScheduleRequest request = twoClassRequest();
        request.Options.UsePrefixed = true;
        return request;
    }
    void configure(TAutoScheduler &job, const TScheduleRequest &request = twoClasses())
    {
        job.SetRequest(request);
        job.SetLogMemo(&memo);
        job.OnLog = [this](const QString &t) { info << t; };
    }
    // Teacher 1 teaches ten periods in the two classes but may teach on
    // Mondays only: both classes stay unfinished, and a retry pass follows.
    void teacherOneOnMondaysOnly() { forbidTeacherOne(2, 5, {201, 202, 203, 204, 301, 302, 303}); }
    TStringLogMemo memo;
    QStringList info;
};

TEST_F(Job, ExecutePlacesEveryPlannedPeriodOfASmallSchool)
{
    addSmallSchool();
    // Kept by the writer: another class's row, a morning-reading row of a
    // run class (a type this run does not schedule) and a lesson fixed by
    // hand.
    // Lost: an earlier scheduled row of a run class in a regular period that
    // is no longer in use.
    exec(QStringLiteral(
        "insert into course_timetable(id,schedule_type,class_id,section_period_id,weekly_id,class_hours_id) "
        "values"
        "(900,2,2099,201,1,7777),(901,2,2001,101,1,5001),(902,1,2001,201,1,5002),(903,2,2001,205,1,5001);"));
    TAutoScheduler job;
    configure(job);
    job.Execute();
    const written::TWrittenReport week = ExpectCleanWeek(con());
    EXPECT_EQ(week.Placed, week.Planned);

    EXPECT_EQ(
        value(QStringLiteral(
                  "select count(*) from course_timetable where schedule_type=2 and class_id in (2001,2002)"))
            .toInt(),
        2 * 5 * 7 + 1);
    // Every lesson stands in its five periods.
    const auto perLesson =
        rows(QStringLiteral("select class_hours_id,count(*) from course_timetable "
                            "where schedule_type=2 and class_hours_id>0 and section_period_id>200 "
                            "and class_id in (2001,2002) "
                            "group by class_hours_id order by class_hours_id"));
    ASSERT_EQ(perLesson.size(), 12);
    for (const QVariantList &r : perLesson)
        EXPECT_EQ(r[1].toInt(), 5) << r[0].toInt();
    // The hand-fixed lesson is where it was put.
    EXPECT_EQ(value(QStringLiteral(
                        "select class_hours_id from course_timetable where schedule_type=2 and class_id=2001 "
                        "and section_period_id=201 and weekly_id=1"))
                  .toInt(),
              5002);
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from course_timetable where id in (900,901,902)")).toInt(), 3);
    EXPECT_EQ(value(QStringLiteral("select count(*) from course_timetable where id=903")).toInt(), 0);
    // No teacher stands in two classes at once.
    EXPECT_EQ(
        value(QStringLiteral(
                  "select count(*) from (select l.teacher_id,t.section_period_id,t.weekly_id "
                  "from course_timetable t join course_class_hours_line l on l.order_id=t.class_hours_id "
                  "where t.schedule_type=2 group by 1,2,3 having count(*)>1)"))
            .toInt(),
        0);
    EXPECT_TRUE(memo.Lines().join('\n').contains(QStringLiteral("排课结束时间: ")));
    EXPECT_TRUE(memo.Lines().contains(
        QStringLiteral("[样本:1] ● 排课成功，所有排课都排完，总排【2】个班级，【60】节课时 。")));

    // The same timetable again: the same rows, nothing added or removed.
    const QStringList before = timetableText();
    TAutoScheduler again;
    configure(again);
    again.Execute();
    EXPECT_EQ(timetableText(), before);
}

TEST_F(Job, ARunWithoutTheHandFixedLessonsSaysHowManyItSetAside)
{
    addSmallSchool();
    // Fixed by hand: two regular periods of the run's classes, one morning
    // reading period of a run class and one of a class outside the run.
    exec(QStringLiteral(
        "insert into course_timetable(id,schedule_type,class_id,section_period_id,weekly_id,class_hours_id) "
        "values(902,1,2001,201,1,5002),(904,1,2002,301,3,5008),(905,1,2001,101,1,5001),"
        "(906,1,2099,201,1,7777);"));
    TScheduleRequest request = twoClasses();
    request.Options.UsePrefixed = false;
    TAutoScheduler job;
    configure(job, request);
    const int setAside =
        value(QStringLiteral(
                  "select count(*) from course_timetable t join school_section_period p "
                  "on p.id=t.section_period_id where t.schedule_type=1 and t.class_id in (2001,2002) "
                  "and p.time_type in (2,3,4)"))
            .toInt();
    ASSERT_EQ(setAside, 2);
    job.Execute();
    EXPECT_TRUE(memo.Lines().contains(QStringLiteral("预排固排已取消：%1节手动固排课未载入").arg(setAside)))
        << memo.Lines().join('\n').toStdString();

    // With them the run loads them and says nothing of the kind.
    TAutoScheduler kept;
    memo.Clear();
    configure(kept);
    kept.Execute();
    EXPECT_FALSE(memo.Lines().join('\n').contains(QStringLiteral("预排固排已取消")));
}

TEST_F(Job, ARunNamesAMergedClassWithoutPeriods)
{
    addSmallSchool();
    // Written before the editor refused it: both classes' 物理, no period.
    exec(QStringLiteral(
        "insert into course_class_merge(id,name,merge_class_line,active) "
        "values(8001,'物理,物理','物理,初一,1班|物理,初一,2班',1);"
        "insert into course_class_merge_line(order_id,class_hours_id) values(8001,5004),(8001,5010);"));
    TAutoScheduler job;
    configure(job);
    job.Execute();
    EXPECT_TRUE(
        memo.Lines().contains(QStringLiteral("[合班走班课]物理,初一,1班|物理,初一,2班 ，节数合计为0，异常")))
        << memo.Lines().join('\n').toStdString();
    ExpectCleanWeek(con());
}

TEST_F(Job, AMergedClassIsScheduledMergedAndOneLeftWithoutItsLessonIsNamed)
{
    addSmallSchool();
    // 物理 of both classes merged for its five periods; a second merged
    // class takes 2班's 物理 again, so the run leaves it out.
    exec(QStringLiteral(
        "insert into course_class_merge(id,name,merge_class_line,single_qty,sequence,active) values"
        "(8001,'物理,物理','物理,初一,1班|物理,初一,2班',5,1,1),(8002,'物理,历史','物理,初一,2班|历史,初一,"
        "1班',1,2,1);"
        "insert into course_class_merge_line(order_id,class_hours_id) values(8001,5004),(8001,5010),"
        "(8002,5010),(8002,5005);"));
    TAutoScheduler job;
    configure(job);
    job.Execute();
    auto cells = [this](int lesson) {
        QStringList out;
        for (const QVariantList &r :
             rows(QStringLiteral("select weekly_id,section_period_id from course_timetable "
                                 "where schedule_type=2 and class_hours_id=%1 "
                                 "order by weekly_id,section_period_id")
                      .arg(lesson)))
            out << QStringLiteral("%1/%2").arg(r[0].toInt()).arg(r[1].toInt());
        return out;
    };
    EXPECT_EQ(cells(5004).size(), 5);
    EXPECT_EQ(cells(5004), cells(5010));
    EXPECT_TRUE(memo.Lines().contains(
        QStringLiteral("[合班走班课]物理,初一,2班|历史,初一,1班 "
                       "，【物理,初一,2班】已在合班[物理,初一,1班|物理,初一,2班]中，异常")))
        << memo.Lines().join('\n').toStdString();
}

TEST_F(Job, CancelDuringTheSearchWritesNothing)
{
    addSmallSchool();
    exec(QStringLiteral(
        "insert into course_timetable(id,schedule_type,class_id,section_period_id,weekly_id,class_hours_id) "
        "values"
        "(900,2,2001,201,1,5003),(901,2,2002,301,2,5010);"));
    const QStringList before = timetableText();
    TAutoScheduler job;
    configure(job);
    int cancels = 0;
    job.OnProgress = [&](int, int stage) {
        if (stage == 2 && cancels++ == 0)
            job.RuleStore.Cancel(); // as the dialog's button does, mid-search
    };
    job.Execute();
    EXPECT_EQ(timetableText(), before);
    EXPECT_TRUE(info.contains(QStringLiteral("排课已取消，课表未保存")));
    EXPECT_FALSE(memo.Lines().join('\n').contains(QStringLiteral("排课位未排课")));

    // The next run of the same job is not stopped by the earlier cancel.
    job.Execute();
    EXPECT_EQ(value(QStringLiteral("select count(*) from course_timetable where schedule_type=2")).toInt(),
              70);
    ExpectCleanWeek(con());
}

TEST_F(Job, RetryPassLogsAndNoClassStops)
{
    addSmallSchool();
    teacherOneOnMondaysOnly();
    TAutoScheduler job;
    TScheduleRequest retry = twoClasses();
    retry.Options.RetryUnscheduled = true;
    configure(job, retry);
    job.Execute();
    ExpectCleanWeek(con());
    EXPECT_TRUE(info.contains(QStringLiteral("发现 2 个班级排课未完成")));
    EXPECT_TRUE(memo.Lines().contains(QStringLiteral("正在进行第2次局部重排...")));
    EXPECT_TRUE(info.contains(QStringLiteral("警告: 经过1次尝试仍有2个班级未排课")));

    TAutoScheduler none;
    none.SetLogMemo(&memo);
    TScheduleRequest noClass;
    noClass.Options.RegularEnabled = true;
    noClass.FixedTake = true;
    none.SetRequest(noClass);
    none.Execute();
    EXPECT_TRUE(memo.Lines().contains(QStringLiteral("无班级可分配，操作被取消.....")));
    EXPECT_FALSE(TAutoScheduler::RescheduleClass(0, true));
}

// Under an address-space cap that leaves no room for a thread's stack the
// job's threads cannot be made: the job runs on its own thread and writes a
// clean week, and its log and a message box say why.
TEST_F(Job, ThreadsTheSystemCannotMakeLeaveTheJobOnItsOwnThread)
{
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    addSmallSchool();
    EXPECT_EXIT(
        {
            alarm(120);
            QStringList boxes;
            SetMessageWindows({[&boxes](const QString &text, const QString &, int) {
                                   boxes << text;
                                   return ID::OK;
                               },
                               {}});
            testmem::KeepFreedHeap();
            {
                // What a run needs of the heap, taken before the cap.
                TAutoScheduler warm;
                configure(warm);
                warm.Worker.BuildThreads = 1;
                warm.Execute();
            }
            const bool capped = testmem::CapAddressSpace();
            memo.Clear();
            TAutoScheduler job;
            configure(job);
            job.Worker.BuildThreads = 4;
            job.Worker.SerialStart = std::chrono::milliseconds(0);
            job.Execute();
            const QString said = QString::fromStdString(engine::ThreadsShortText(4, 0));
            const int written = count(QStringLiteral("course_timetable"), QStringLiteral("schedule_type=2"));
            // no cell of a class holds two lessons
            const int doubled =
                value(QStringLiteral("select count(*) from (select class_id,section_period_id,weekly_id "
                                     "from course_timetable where schedule_type=2 group by 1,2,3 "
                                     "having count(*)>1)"))
                    .toInt();
            const bool ok = capped && memo.Lines().contains(said) && boxes == QStringList{said} &&
                            job.LastSaveMessage.isEmpty() && written > 0 && doubled == 0 &&
                            memo.Lines().join('\n').contains(QStringLiteral("排课结束时间: "));
            std::fprintf(stderr, "capped %d, written %d, boxes %s\n%s\n", int(capped), written,
                         qUtf8Printable(boxes.join('|')), qUtf8Printable(memo.Lines().join('\n')));
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(Job, SearchStopsSoonWhenOnlyTheNamedShortfallIsLeft)
{
    addSmallSchool();
    // 1班 语文 has eleven periods: at most two a day, one never fits.
    exec(QStringLiteral("update course_class_hours set weekly_class_hours=11 where id=5001;"
                        "update course_class_hours set weekly_class_hours=1 where id=5002;"));
    TAutoScheduler job;
    configure(job);
    // The first generation whose best is on the floor (0: the initial
    // build already was).
    int firstAtFloor = 0;
    job.Driver.OnGeneration = [&firstAtFloor](int generation, double best) {
        if (best <= 50 && firstAtFloor == 0)
            firstAtFloor = generation;
    };
    job.Execute();
    ASSERT_EQ(job.ImpossibleShortfall(), (std::map<int, int>{{5001, 1}}));
    EXPECT_EQ(memo.Lines().filter(QStringLiteral("⚠")).size(), 1);
    ASSERT_NE(job.Driver.GetBest(), nullptr);
    EXPECT_EQ(job.Driver.FloorFitness, 50);
    EXPECT_EQ(job.Driver.GetBest()->Fitness, 50);
    // Without the rule the run would wait out ten generations of no gain.
    EXPECT_EQ(job.Driver.Generation, firstAtFloor);
    EXPECT_TRUE(info.contains(QStringLiteral("提前终止: 余下的罚分均为排课前检查所列 50")));
    EXPECT_EQ(value(QStringLiteral("select count(*) from course_timetable where schedule_type=2 and "
                                   "class_hours_id=5001"))
                  .toInt(),
              10);
    const written::TWrittenReport week = ExpectCleanWeek(con());
    EXPECT_EQ(week.Placed, week.Planned - 1);
}

TEST_F(Job, TheBestTimetableIsWrittenOnceAfterTheSearch)
{
    addSmallSchool();
    // Every row the run inserts, counted by the database.
    exec(QStringLiteral("create table inserted_rows(cell text);"
                        "create trigger count_inserts after insert on course_timetable begin "
                        "insert into inserted_rows values(new.class_id||'/'||new.section_period_id||'/'||"
                        "new.weekly_id); end;"));
    TAutoScheduler job;
    configure(job);
    QList<int> stages;
    QList<int> rowsAtStage;
    job.OnProgress = [&](int, int stage) {
        stages << stage;
        rowsAtStage << count(QStringLiteral("course_timetable"));
    };
    job.Execute();
    ASSERT_TRUE(job.LastSaveMessage.isEmpty()) << job.LastSaveMessage.toStdString();
    // Nothing is written while the search runs (stages 0 to 5); the rows
    // stand when the write is reported ended (stage 6, once, last).
    ASSERT_FALSE(stages.isEmpty());
    EXPECT_EQ(stages.count(6), 1);
    EXPECT_EQ(stages.last(), 6);
    EXPECT_TRUE(stages.contains(5));
    EXPECT_EQ(stages.indexOf(5), stages.size() - 2);
    for (int i = 0; i + 1 < rowsAtStage.size(); ++i)
        EXPECT_EQ(rowsAtStage[i], 0) << "stage " << stages[i];
    EXPECT_EQ(rowsAtStage.last(), 70);
    // Each cell was inserted once.
    EXPECT_EQ(count(QStringLiteral("inserted_rows")), 70);
    EXPECT_EQ(value(QStringLiteral("select count(distinct cell) from inserted_rows")).toInt(), 70);
    ExpectCleanWeek(con());
}

TEST_F(Job, AFailedWriteInTheRetryPassKeepsNothingOfTheRun)
{
    addSmallSchool();
    teacherOneOnMondaysOnly();
    exec(QStringLiteral(
        "insert into course_timetable(id,schedule_type,class_id,section_period_id,weekly_id,class_hours_id) "
        "values(900,2,2099,201,1,7777),(903,2,2001,205,1,5001);"));
    const QStringList before = timetableText();
    TAutoScheduler job;
    TScheduleRequest retry = twoClasses();
    retry.Options.RetryUnscheduled = true;
    configure(job, retry);
    int writes = 0, rowsSeenBySecondPass = -1;
    job.OnProgress = [&](int, int stage) {
        if (stage != 5 || ++writes != 2)
            return;
        // The second pass is about to write: the first pass's rows stand in
        // the run's transaction. Spoil them and refuse every change, so the
        // second write fails.
        rowsSeenBySecondPass = count(QStringLiteral("course_timetable"), QStringLiteral("schedule_type=2"));
        exec(QStringLiteral("update course_timetable set class_hours_id=0 where class_id=2001;"
                            "create trigger refuse_change before update on course_timetable begin "
                            "select raise(abort,'磁盘已满'); end;"));
    };
    job.Execute();
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(rowsSeenBySecondPass, 70 + 1); // both classes' cells and the other class's row
    EXPECT_TRUE(job.LastSaveMessage.contains(QStringLiteral("磁盘已满")))
        << job.LastSaveMessage.toStdString();
    // The run ends failed, said once, and tells no result of the pass.
    EXPECT_TRUE(job.FailureMessage.startsWith(QStringLiteral("保存课表失败：磁盘已满")))
        << job.FailureMessage.toStdString();
    EXPECT_TRUE(memo.Lines().join('\n').contains(QStringLiteral("● 保存课表失败：磁盘已满")));
    EXPECT_FALSE(memo.Lines().join('\n').contains(QStringLiteral("排课成功")));
    // One transaction: the first pass's write went with the second's.
    EXPECT_EQ(timetableText(), before);
    EXPECT_EQ(count(QStringLiteral("sqlite_master"), QStringLiteral("name='refuse_change'")), 0);

    // The next run writes as usual.
    TAutoScheduler again;
    configure(again);
    again.Execute();
    EXPECT_TRUE(again.LastSaveMessage.isEmpty()) << again.LastSaveMessage.toStdString();
    EXPECT_EQ(count(QStringLiteral("course_timetable"), QStringLiteral("id=903")), 0);
    ExpectCleanWeek(con());
}
