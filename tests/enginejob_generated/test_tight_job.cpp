// The whole scheduling job on small generated schools, each tight variant
// alone and all together: written into a project from the template, run with
// a fixed take, and the timetable read back with plain SQL. No class, teacher
// or place may stand in two unmerged lessons at one slot, no lesson in a cell
// forbidden to the school or its teacher, every planned period placed and
// every block whole. Nine small classes of one shared teacher beside an
// ordinary school complete under every seed of the school and the search,
// also when the ordinary classes' plans leave some of their cells spare.
#include "GeneratedJobFixture.h"
#include "SlowMachine.h"
#include "engine/job/AutoScheduler.h"
#include "engine/job/LogMemo.h"
#include "engine/job/SampleSchool.h"
#include "engine/rules/ClassManager.h"
#include "engine/rules/RuleKinds.h"
#include "engine/sample/SchoolGenerator.h"
#include "support/written/WrittenExpect.h"

#include <chrono>
#include <functional>
#include <map>
#include <ostream>
#include <set>

namespace
{

struct TVariantCase {
    const char *Variants;
};

void PrintTo(const TVariantCase &c, std::ostream *os)
{
    *os << c.Variants;
}

// Forbids a teacher without a free cell one of the cells the planted week
// gives her, one holding a period of a lesson outside merged groups and
// chains that stands alone on its day (no block of it there): she is then
// one period over full, and the planted week without that period is the
// best any run can do.
void OverfillATeacherByOnePeriod(engine::TClassManager &s, const schoolgen::TSchoolSummary &summary)
{
    std::map<int32_t, std::set<std::pair<int, int>>> taught; // teacher -> cells of the planted week
    std::map<int32_t, std::set<std::pair<int, int>>> stands; // lesson -> its cells there
    for (const schoolgen::TPlantedPeriod &w : summary.Week) {
        stands[w.Lesson].insert({w.Day, w.Period});
        if (const engine::TIntSet *teachers = s.FindLessonTeachers(w.Lesson))
            for (int32_t t : *teachers)
                taught[t].insert({w.Day, w.Period});
    }
    for (const auto &[teacher, cells] : taught) {
        const engine::TIntSet *own = nullptr;
        if (!s.TryGetTeacherLessons(teacher, own) || !own || own->Count() == 0)
            continue;
        bool free = false;
        for (int d = 1; d <= s.DayCount; ++d)
            for (int p = 1; p <= s.PeriodsPerDay; ++p) {
                int32_t rule = 0, kind = 0;
                free = free || (!cells.count({d, p}) && !s.IsSchoolForbidden(d, p) &&
                                !(s.GetForbiddenReason(*own->begin(), d, p, rule, kind) &&
                                  kind == engine::RuleKind::TeacherDisable));
            }
        if (free)
            continue;
        for (const schoolgen::TPlantedPeriod &w : summary.Week) {
            int32_t group = 0;
            engine::TPeriodType type = engine::ptRegular;
            const auto &mine = stands[w.Lesson];
            if (!own->Contains(w.Lesson) || !s.GetPeriodTypeOfIndex(w.Period, type) ||
                type != engine::ptRegular || s.TryGetLessonMergedGroup(w.Lesson, group) ||
                s.TryGetLessonCrossGroup(w.Lesson, group) || mine.count({w.Day, w.Period - 1}) ||
                mine.count({w.Day, w.Period + 1}))
                continue;
            const std::vector<int32_t> lessons(own->begin(), own->end());
            s.AddForbiddenLessons(w.Day, w.Period, lessons, 90000, engine::RuleKind::TeacherDisable);
            return;
        }
    }
    ADD_FAILURE() << "no teacher without a free cell to take one from";
}

class GeneratedJob : public GeneratedJobFixture
{
protected:
    // One line per pair of lessons at one slot sharing a class, a teacher or
    // a place, unless both belong to one merged group.
    QString clashes()
    {
        const QString cells =
            QStringLiteral("(select t.class_id c, t.weekly_id w, t.section_period_id p, t.class_hours_id h,"
                           " (select m.order_id from course_class_merge_line m where "
                           "m.class_hours_id=t.class_hours_id limit 1) g"
                           " from course_timetable t where t.schedule_type in (1,2) and t.class_hours_id>0)");
        QString text;
        auto add = [&](const QString &what, const QString &sql) {
            for (const QVariantList &r : rows(sql))
                text += QStringLiteral("%1 %2: lessons %3 and %4 on day %5 period %6\n")
                            .arg(what)
                            .arg(r.value(0).toInt())
                            .arg(r.value(1).toInt())
                            .arg(r.value(2).toInt())
                            .arg(r.value(3).toInt())
                            .arg(r.value(4).toInt());
        };
        add(QStringLiteral("class"),
            QStringLiteral(
                "select a.c, a.h, b.h, a.w, a.p from %1 a join %1 b on a.w=b.w and a.p=b.p and a.c=b.c "
                "and a.h<b.h")
                .arg(cells));
        for (const char *column : {"teacher_id", "place_id"})
            add(QLatin1String(column),
                QStringLiteral("select la.%2, a.h, b.h, a.w, a.p from %1 a join %1 b on a.w=b.w and a.p=b.p "
                               "and a.h<b.h and (a.g is null or b.g is null or a.g<>b.g) "
                               "join course_class_hours_line la on la.order_id=a.h "
                               "join course_class_hours_line lb on lb.order_id=b.h and lb.%2=la.%2 "
                               "where la.%2>0")
                    .arg(cells, QLatin1String(column)));
        return text;
    }

    // Lessons standing in a cell forbidden school-wide or to their teacher.
    QString forbiddenPlacements()
    {
        QString text;
        for (const QVariantList &r : rows(QStringLiteral(
                 "select t.class_hours_id, t.weekly_id, t.section_period_id, d.id from course_timetable t "
                 "join course_disable_line l on l.weekly_id=t.weekly_id and "
                 "l.section_period_id=t.section_period_id "
                 "and l.is_schedule>0 join course_disable d on d.id=l.order_id and d.active=1 "
                 "where t.schedule_type in (1,2) and t.class_hours_id>0 and (d.disable_type=1001 or "
                 "(d.disable_type=1006 and exists (select 1 from course_disable_object o "
                 "join course_class_hours_line hl on hl.teacher_id=o.teacher_id "
                 "where o.order_id=d.id and hl.order_id=t.class_hours_id)))")))
            text += QStringLiteral("lesson %1 on day %2 period %3 (rule %4)\n")
                        .arg(r.value(0).toInt())
                        .arg(r.value(1).toInt())
                        .arg(r.value(2).toInt())
                        .arg(r.value(3).toInt());
        return text;
    }

    // The lessons with fewer periods in the timetable than in the plan.
    QString unplaced()
    {
        QString text;
        for (const QVariantList &r : rows(QStringLiteral(
                 "select h.id, h.course_all_name, h.teacher_all_name,"
                 " h.weekly_class_hours+h.morning_weekly_class_hours+h.evening_weekly_class_hours,"
                 " (select count(*) from course_timetable t where t.schedule_type in (1,2) and"
                 " t.class_hours_id=h.id) from course_class_hours h order by h.id")))
            if (r.value(4).toInt() != r.value(3).toInt())
                text += QStringLiteral("lesson %1 (%2, %3): %4 of %5 placed\n")
                            .arg(r.value(0).toInt())
                            .arg(r.value(1).toString(), r.value(2).toString())
                            .arg(r.value(4).toInt())
                            .arg(r.value(3).toInt());
        return text;
    }

    // The written timetable, a line per cell.
    std::string writtenRows()
    {
        std::string out;
        for (const QVariantList &r :
             rows(QStringLiteral("select class_id, weekly_id, section_period_id, class_hours_id from "
                                 "course_timetable where schedule_type=2 order by 1, 2, 3, 4")))
            out += QStringLiteral("%1 %2 %3 %4\n")
                       .arg(r.value(0).toInt())
                       .arg(r.value(1).toInt())
                       .arg(r.value(2).toInt())
                       .arg(r.value(3).toInt())
                       .toStdString();
        return out;
    }

    // No clash, no lesson in a forbidden cell, every planned period placed
    // and every hard rule kept (every double whole, none across the lunch
    // break).
    void expectSound(const TAutoScheduler &job)
    {
        EXPECT_EQ(clashes().toStdString(), "");
        EXPECT_EQ(forbiddenPlacements().toStdString(), "");
        EXPECT_EQ(unplaced().toStdString(), "");
        ExpectCleanWeek(con());
        EXPECT_TRUE(job.BrokenBlocks.empty());
    }

    // The school with nine small classes of two regular periods each, all
    // taught by one teacher, written and scheduled from `seed`: sound and
    // every planned period placed. `log` takes the run's log.
    void expectSharedTeacherComplete(schoolgen::TSchoolParams params, uint32_t seed,
                                     QStringList *log = nullptr)
    {
        params.SharedTeacherClasses = 9;
        engine::TClassManager generated;
        const schoolgen::TSchoolSummary summary = schoolgen::GenerateSchool(params, generated);
        QString msg;
        ASSERT_TRUE(WriteSampleSchool(params, generated, msg)) << msg.toStdString();
        ASSERT_EQ(
            value(QStringLiteral("select count(*) from course_class_hours where weekly_class_hours=2 and "
                                 "morning_weekly_class_hours+evening_weekly_class_hours=0 and class_id in "
                                 "(select class_id from course_class_hours group by class_id having "
                                 "count(*)=1)"))
                .toInt(),
            9);
        TAutoScheduler job;
        TStringLogMemo memo;
        job.SetLogMemo(&memo);
        RunJob(seed, job);
        if (log)
            *log = memo.Lines();
        if (HasFatalFailure())
            return;
        expectSound(job);
        EXPECT_EQ(
            value(QStringLiteral("select count(*) from course_timetable where schedule_type in (1,2) and "
                                 "class_hours_id>0"))
                .toInt(),
            summary.PlannedPeriods);
    }
};

class TightJob : public GeneratedJob, public ::testing::WithParamInterface<TVariantCase>
{
};

// Seeds of the school and of the search.
class SharedTeacherJob : public GeneratedJob, public ::testing::WithParamInterface<uint32_t>
{
};

// The shared teacher's school with ordinary classes whose plans fill only a
// share of their regular cells: each class gives up spare cells, and which
// ones it gives up decides whether the teacher's eighteen periods still fit.
struct TUnderFullCase {
    int Classes;
    int UsedCells; // percent of a class's regular cells its plan fills
    uint32_t Seed; // of the school and of the search
};

void PrintTo(const TUnderFullCase &c, std::ostream *os)
{
    *os << c.Classes << " classes, " << c.UsedCells << " % used, seed " << c.Seed;
}

class UnderFullSharedTeacherJob : public GeneratedJob, public ::testing::WithParamInterface<TUnderFullCase>
{
};

class ZeroSlackJob : public GeneratedJob, public ::testing::WithParamInterface<uint32_t>
{
protected:
    // The planted school where two teachers of every three teach only in
    // the cells the planted week gives them (no slack at all), with the
    // tight variants, written and scheduled under the test's seed.
    // `reshape` may change the generated school before it is written.
    using TReshape = std::function<void(engine::TClassManager &, const schoolgen::TSchoolSummary &)>;
    void runZeroSlack(const char *variants, TAutoScheduler &job, schoolgen::TSchoolSummary &summary,
                      TStringLogMemo *log = nullptr, const TReshape &reshape = {})
    {
        schoolgen::TSchoolParams params = schoolgen::SmallSchool(GetParam());
        params.PlantedTimetable = true;
        params.ZeroSlackTeachers = true;
        if (*variants) {
            ASSERT_TRUE(schoolgen::SetTightVariants(params, variants));
        }
        engine::TClassManager generated;
        summary = schoolgen::GenerateSchool(params, generated);
        if (reshape)
            reshape(generated, summary);
        QString msg;
        ASSERT_TRUE(WriteSampleSchool(params, generated, msg)) << msg.toStdString();
        // the shape: a teacher without slack has every cell she does not
        // teach in forbidden
        ASSERT_GE(value(QStringLiteral("select count(distinct o.teacher_id) from course_disable_object o "
                                       "join course_disable d on d.id=o.order_id where d.disable_type=1006"))
                      .toInt(),
                  summary.Teachers * 2 / 3);
        TStringLogMemo memo;
        job.SetLogMemo(log ? log : &memo);
        RunJob(GetParam(), job);
        job.SetLogMemo(nullptr);
    }

    // Such a school is placed whole.
    void expectZeroSlackComplete(const char *variants)
    {
        TAutoScheduler job;
        schoolgen::TSchoolSummary summary;
        runZeroSlack(variants, job, summary);
        if (HasFatalFailure())
            return;
        expectSound(job);
        EXPECT_EQ(job.PlacedPeriods, summary.PlannedPeriods);
    }
};

} // namespace

TEST_P(TightJob, WritesACompleteTimetableWithoutAClash)
{
    schoolgen::TSchoolParams params = schoolgen::SmallSchool(1);
    ASSERT_TRUE(schoolgen::SetTightVariants(params, GetParam().Variants));
    engine::TClassManager generated;
    const schoolgen::TSchoolSummary summary = schoolgen::GenerateSchool(params, generated);
    QString msg;
    ASSERT_TRUE(WriteSampleSchool(params, generated, msg)) << msg.toStdString();
    // The plan and the school-wide forbidden cells reached the project whole,
    // so the checks below see the school the generator made.
    ASSERT_EQ(value(QStringLiteral("select sum(weekly_class_hours+morning_weekly_class_hours+"
                                   "evening_weekly_class_hours) from course_class_hours"))
                  .toInt(),
              summary.PlannedPeriods);
    int schoolCells = 0;
    for (int d = 1; d <= generated.DayCount; ++d)
        for (int p = 1; p <= generated.PeriodsPerDay; ++p)
            schoolCells += generated.IsSchoolForbidden(d, p) ? 1 : 0;
    ASSERT_EQ(count(QStringLiteral("course_disable_line"), QStringLiteral("order_id=1 and is_schedule>0")),
              schoolCells);

    TAutoScheduler job;
    TStringLogMemo memo;
    job.SetLogMemo(&memo);
    RunJob(0, job);
    if (HasFatalFailure())
        return;
    expectSound(job);
}

// A tight week the first samples leave far from complete is solved
// exactly, every class at once, before the search makes a generation.
TEST_F(GeneratedJob, SolvesATightWeekWholeBeforeTheSearch)
{
    schoolgen::TSchoolParams params = schoolgen::SmallSchool(4);
    ASSERT_TRUE(schoolgen::SetTightVariants(params, "all"));
    params.UsedCellsPercent = 90;
    engine::TClassManager generated;
    const schoolgen::TSchoolSummary summary = schoolgen::GenerateSchool(params, generated);
    QString msg;
    ASSERT_TRUE(WriteSampleSchool(params, generated, msg)) << msg.toStdString();
    TAutoScheduler job;
    TStringLogMemo memo;
    job.SetLogMemo(&memo);
    RunJob(0, job);
    if (HasFatalFailure())
        return;
    expectSound(job);
    EXPECT_EQ(job.PlacedPeriods, summary.PlannedPeriods);
    const QStringList log = memo.Lines();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const QString &line) {
        return line.startsWith(QStringLiteral("精确排课第1步: %1个班级").arg(summary.Classes));
    })) << log.join('\n').toStdString();
    EXPECT_LE(job.Driver.Generation, 1);
}

TEST_P(SharedTeacherJob, PlacesNineSmallClassesOfOneTeacher)
{
    expectSharedTeacherComplete(schoolgen::SmallSchool(GetParam()), GetParam());
}

TEST_P(UnderFullSharedTeacherJob, PlacesTheSharedTeachersClassesBesideSpareCells)
{
    const TUnderFullCase &c = GetParam();
    schoolgen::TSchoolParams params = schoolgen::SmallSchool(c.Seed);
    params.Classes = c.Classes;
    params.UsedCellsPercent = c.UsedCells;
    // the shape: no class's regular plan reaches the share of its cells
    const int regularCells = (params.Morning + params.Afternoon + params.Evening) * params.Days;
    QStringList log;
    expectSharedTeacherComplete(params, c.Seed, &log);
    if (HasFatalFailure())
        return;
    EXPECT_LE(value(QStringLiteral("select max(s) from (select sum(weekly_class_hours) s from "
                                   "course_class_hours group by class_id)"))
                  .toInt(),
              regularCells * c.UsedCells / 100);
    // The cells the classes gave up leave the teacher room: the search
    // completes with them closed, no class has to take its cells back.
    EXPECT_TRUE(log.filter(QStringLiteral("收回让出的空余课时")).isEmpty()) << log.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Seeds, SharedTeacherJob, ::testing::Values(1u, 2u, 3u, 4u, 5u));
INSTANTIATE_TEST_SUITE_P(Shapes, UnderFullSharedTeacherJob,
                         ::testing::Values(TUnderFullCase{23, 75, 1}, TUnderFullCase{23, 75, 2},
                                           TUnderFullCase{23, 75, 3}, TUnderFullCase{23, 75, 4},
                                           TUnderFullCase{23, 75, 5}, TUnderFullCase{32, 75, 1},
                                           TUnderFullCase{23, 60, 2}, TUnderFullCase{32, 90, 3}));

TEST_P(ZeroSlackJob, PlacesAWeekWhereMostTeachersHaveNoFreeCell)
{
    expectZeroSlackComplete("");
}

// With every tight variant on top (blocks, merged pairs, near-full
// teachers, a free afternoon) the search leaves a few periods of teachers
// without slack out (424 to 436 of 444 on these seeds), though the planted
// week is a complete answer the engine's checks accept. The exact last
// stage places the rest.
TEST_P(ZeroSlackJob, CompletesATightWeekWhereMostTeachersHaveNoFreeCell)
{
    TAutoScheduler job;
    schoolgen::TSchoolSummary summary;
    TStringLogMemo memo;
    runZeroSlack("all", job, summary, &memo);
    if (HasFatalFailure())
        return;
    expectSound(job);
    EXPECT_EQ(job.PlacedPeriods, summary.PlannedPeriods) << memo.Lines().join('\n').toStdString();
}

// Every class without a spare cell and one teacher a period over full: the
// week has no complete answer, and the run places every other period.
TEST_P(ZeroSlackJob, PlacesAllButThePeriodOfATeacherOneOverFull)
{
    TAutoScheduler job;
    schoolgen::TSchoolSummary summary;
    TStringLogMemo memo;
    runZeroSlack("all", job, summary, &memo, OverfillATeacherByOnePeriod);
    if (HasFatalFailure())
        return;
    const written::TWrittenReport week = ExpectCleanWeek(con());
    EXPECT_EQ(week.Planned, summary.PlannedPeriods);
    EXPECT_EQ(week.Placed, summary.PlannedPeriods - 1)
        << unplaced().toStdString() << memo.Lines().join('\n').toStdString();
}

// Every class without a spare cell and one teacher a period over full: one
// seed gives the same week on one thread and on four (at work from the
// start), and again when run twice. Only the period no week holds is left
// out, and the log names it; the stage that shows so ends the search there.
class ZeroSlackThreadsJob : public ZeroSlackJob
{
};

TEST_P(ZeroSlackThreadsJob, LeavesOutOnlyThePeriodNoWeekHoldsTheSameOnAnyThreads)
{
    TAutoScheduler first;
    first.Worker.BuildThreads = 1;
    schoolgen::TSchoolSummary summary;
    TStringLogMemo memo;
    runZeroSlack("all", first, summary, &memo, OverfillATeacherByOnePeriod);
    if (HasFatalFailure())
        return;
    const QStringList log = memo.Lines();
    EXPECT_EQ(ExpectCleanWeek(con()).Placed, summary.PlannedPeriods - 1)
        << unplaced().toStdString() << log.join('\n').toStdString();
    EXPECT_EQ(log.filter(QStringLiteral("正课1节未排课")).size(), 1) << log.join('\n').toStdString();
    EXPECT_EQ(first.Driver.Generation, 0) << log.join('\n').toStdString();
    const std::string week = writtenRows();
    for (int run = 1; run <= 2; ++run) {
        exec(QStringLiteral("delete from course_timetable where schedule_type=2"));
        TAutoScheduler job;
        job.Worker.BuildThreads = 4;
        job.Worker.SerialStart = std::chrono::milliseconds(0);
        RunJob(GetParam(), job);
        EXPECT_EQ(writtenRows(), week) << "run " << run << " on 4 threads";
    }
}

// One seed gives the same timetable however slow the machine: with the
// clock running ten times as fast, the run writes the same rows.
class ZeroSlackSlowMachineJob : public ZeroSlackJob
{
};

TEST_P(ZeroSlackSlowMachineJob, WritesTheSameWeekOnAMachineTenTimesSlower)
{
    TAutoScheduler quiet;
    schoolgen::TSchoolSummary summary;
    runZeroSlack("all", quiet, summary);
    if (HasFatalFailure())
        return;
    const std::string week = writtenRows();
    ASSERT_FALSE(week.empty());
    exec(QStringLiteral("delete from course_timetable where schedule_type=2"));
    TAutoScheduler slow;
    {
        TSlowMachine machine(10);
        RunJob(GetParam(), slow);
    }
    EXPECT_EQ(writtenRows(), week);
    EXPECT_EQ(ExpectCleanWeek(con()).Placed, summary.PlannedPeriods);
}

// Without work for the exact last stage the run ends as the search left
// it: the stage says so, and the log names the periods still open.
// The stage's work running out needs one seed only.
class ZeroSlackOutOfWorkJob : public ZeroSlackJob
{
};

TEST_P(ZeroSlackOutOfWorkJob, EndsAsTheSearchLeftItWhenTheExactStageRunsOutOfWork)
{
    TAutoScheduler job;
    job.Worker.ExactStageConflicts = 4;
    schoolgen::TSchoolSummary summary;
    TStringLogMemo memo;
    runZeroSlack("all", job, summary, &memo);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(clashes().toStdString(), "");
    EXPECT_EQ(forbiddenPlacements().toStdString(), "");
    ASSERT_LT(job.PlacedPeriods, summary.PlannedPeriods);
    const QStringList log = memo.Lines();
    EXPECT_TRUE(log.contains(QStringLiteral("精确排课在求解量上限内未找到解")))
        << log.join('\n').toStdString();
    int named = 0;
    for (const QString &line : log)
        named +=
            line.endsWith(QStringLiteral("未排课.")) || line.contains(QStringLiteral("连堂未排成")) ? 1 : 0;
    EXPECT_GT(named, 0) << log.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Seeds, ZeroSlackJob, ::testing::Values(1u, 2u, 3u, 4u, 5u));
INSTANTIATE_TEST_SUITE_P(Seed, ZeroSlackOutOfWorkJob, ::testing::Values(1u));
INSTANTIATE_TEST_SUITE_P(Seed, ZeroSlackSlowMachineJob, ::testing::Values(1u));
INSTANTIATE_TEST_SUITE_P(Seed, ZeroSlackThreadsJob, ::testing::Values(2u));

INSTANTIATE_TEST_SUITE_P(Generated, TightJob,
                         ::testing::Values(TVariantCase{"teachers"}, TVariantCase{"afternoon"},
                                           TVariantCase{"blocks"}, TVariantCase{"merged"},
                                           TVariantCase{"all"}),
                         [](const ::testing::TestParamInfo<TVariantCase> &info) {
                             return std::string(info.param.Variants);
                         });

// The bench's school of a shared teacher beside near-full teachers, with
// spare cells in every class, and a class rule that forbids every class the
// last morning period of each day. The week has no complete answer, so the
// run takes back the cells the classes gave up: never a cell the rule
// forbids. A block left broken counts among the periods not placed, as the
// job reports it; no other rule may break.
class ClassRuleJob : public GeneratedJob, public ::testing::WithParamInterface<uint32_t>
{
};

TEST_P(ClassRuleJob, NoLessonStandsInACellItsClassRuleForbids)
{
    schoolgen::TSchoolParams params = schoolgen::SmallSchool(GetParam());
    ASSERT_TRUE(schoolgen::SetTightVariants(params, "teachers"));
    params.Classes = 23;
    params.UsedCellsPercent = 75;
    params.SharedTeacherClasses = 9;
    engine::TClassManager generated;
    schoolgen::GenerateSchool(params, generated);
    QString msg;
    ASSERT_TRUE(WriteSampleSchool(params, generated, msg)) << msg.toStdString();
    const int last =
        value(QStringLiteral("select id from school_section_period where active=1 and is_course=1 "
                             "and time_type=2 order by section_index desc limit 1"))
            .toInt();
    QString sql =
        QStringLiteral("insert into course_disable(id,name,disable_type) values(990001,'班级',1002);");
    int id = 990001;
    for (const QVariantList &r : rows(QStringLiteral("select id from school_class")))
        sql += QStringLiteral("insert into course_disable_object(id,order_id,class_id) values(%1,990001,%2);")
                   .arg(id++)
                   .arg(r.value(0).toInt());
    for (int day = 1; day <= params.Days; ++day)
        sql += QStringLiteral("insert into course_disable_line(id,order_id,section_period_id,weekly_id,"
                              "is_schedule) values(%1,990001,%2,%3,1);")
                   .arg(id++)
                   .arg(last)
                   .arg(day);
    exec(sql);
    TAutoScheduler job;
    TStringLogMemo memo;
    job.SetLogMemo(&memo);
    RunJob(GetParam(), job);
    if (HasFatalFailure())
        return;
    const written::TWrittenReport week = written::CheckWrittenWeek(con());
    EXPECT_EQ(week.Count(written::TRule::Block) > 0, !job.BrokenBlocks.empty()) << week.Text().toStdString();
    // a clump breaks no rule: no week of this school is known to be without them
    for (const written::TViolation &v : week.Violations)
        if (v.Rule != written::TRule::Clump) {
            EXPECT_EQ(v.Rule, written::TRule::Block) << week.Text().toStdString();
        }
    EXPECT_TRUE(week.Error.isEmpty()) << week.Error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Seeds, ClassRuleJob, ::testing::Values(1u, 2u, 3u));
