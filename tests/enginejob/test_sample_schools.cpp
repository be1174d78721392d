// The whole scheduling job on real schools (the shared sample projects), under
// the fixed take and under other seeds: the written timetable, read back with
// plain SQL, puts no class, teacher or place in two unmerged lessons at once,
// keeps every hard rule (the checker of written weeks), and places every
// planned period except those the pre-run check names as impossible.
// Each take of a school runs in a few seconds: all of them run under ctest
// (CS_SAMPLE_SEEDS=7,8 runs other seeds besides the fixed take).
#include "SampleSchoolRun.h"
#include "core/AppPaths.h"
#include "core/db/UniConnection.h"
#include "core/service/DBControl.h"
#include "engine/job/AutoScheduler.h"
#include "engine/job/LogMemo.h"
#include "engine/rules/PlanShortfall.h"
#include "support/test_env.h"
#include "support/written/WrittenExpect.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <tuple>
#include <vector>

namespace
{

QList<QVariantList> Rows(TUniConnection &con, const QString &sql)
{
    TSqlRows r;
    QString msg;
    EXPECT_TRUE(con.QueryRows(sql, r, &msg)) << msg.toStdString() << " in " << sql.toStdString();
    return r.Rows;
}

// Pairs of scheduled cells at one slot that share a class, a teacher or a
// place and are not two members of one merged group.
QString ClashesText(TUniConnection &con)
{
    const QString cells =
        QStringLiteral("(select t.class_id, t.weekly_id w, t.section_period_id p, t.class_hours_id h, "
                       " (select m.order_id from course_class_merge_line m where "
                       "m.class_hours_id=t.class_hours_id limit 1) g "
                       " from course_timetable t where t.schedule_type in (1,2) and t.class_hours_id>0)");
    const QString unmerged = QStringLiteral("a.h<b.h and (a.g is null or b.g is null or a.g<>b.g)");
    QString text;
    auto add = [&](const char *what, const QString &sql) {
        for (const QVariantList &r : Rows(con, sql))
            text += QStringLiteral("%1 %2: lessons %3 and %4 on day %5 period %6\n")
                        .arg(QLatin1String(what))
                        .arg(r.value(0).toInt())
                        .arg(r.value(1).toInt())
                        .arg(r.value(2).toInt())
                        .arg(r.value(3).toInt())
                        .arg(r.value(4).toInt());
    };
    add("class",
        QStringLiteral("select a.class_id, a.h, b.h, a.w, a.p from %1 a join %1 b on a.w=b.w and a.p=b.p "
                       "and a.class_id=b.class_id and a.h<b.h")
            .arg(cells));
    const QString pairs =
        QStringLiteral("select la.%3, a.h, b.h, a.w, a.p from %1 a join %1 b on a.w=b.w and a.p=b.p "
                       "and %2 join course_class_hours_line la on la.order_id=a.h "
                       "join course_class_hours_line lb on lb.order_id=b.h "
                       "and la.%3=lb.%3 and la.%3>0 and (la.week_num=0 or lb.week_num=0 or "
                       "la.week_num=lb.week_num)");
    add("teacher", pairs.arg(cells, unmerged, QStringLiteral("teacher_id")));
    add("place", pairs.arg(cells, unmerged, QStringLiteral("place_id")));
    return text;
}

struct TSample {
    const char *Name;
    // Lesson-periods the job still leaves out beyond the pre-run check's
    // list: the aim is 0 everywhere; a run may never leave more.
    int StillMissing;
    // Why the school is skipped for now: a fault of the job it shows.
    const char *KnownFault = nullptr;
};

void PrintTo(const TSample &s, std::ostream *os)
{
    *os << s.Name;
}

// The takes to run: 0 is the fixed take, any other number a seed.
std::vector<unsigned> Takes()
{
    std::vector<unsigned> takes{0};
    const QString seeds = qEnvironmentVariable("CS_SAMPLE_SEEDS", QStringLiteral("1,2,3,4,5"));
    for (const QString &s : seeds.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const unsigned seed = s.trimmed().toUInt(); seed > 0)
            takes.push_back(seed);
    return takes;
}

class SampleSchool : public ::testing::TestWithParam<TSample>
{
protected:
    QTemporaryDir dir;
    void TearDown() override { AppPaths::setRoot(TestEnv::root()); }
    void RunTake(const QString &source, unsigned seed);
};

} // namespace

TEST_P(SampleSchool, JobPlacesEveryPossiblePeriodWithoutAClashOrABrokenBlock)
{
    const QString source = SampleSchoolDir() + QStringLiteral("/%1.qvx").arg(QLatin1String(GetParam().Name));
    if (!QFileInfo::exists(SampleSchoolDir()))
        GTEST_SKIP() << "no sample schools at " << SampleSchoolDir().toStdString();
    if (GetParam().KnownFault)
        GTEST_SKIP() << GetParam().KnownFault;
    ASSERT_TRUE(QFileInfo::exists(source)) << source.toStdString();
    for (unsigned seed : Takes()) {
        SCOPED_TRACE(seed == 0 ? std::string("fixed take") : "seed " + std::to_string(seed));
        RunTake(source, seed);
    }
}

void SampleSchool::RunTake(const QString &source, unsigned seed)
{
    ASSERT_TRUE(dir.isValid());
    AppPaths::setRoot(dir.path());
    TDBControl dc;
    OpenSampleCopy(dc, source, dir.filePath(QStringLiteral("school%1.qvx").arg(seed)));
    if (HasFatalFailure())
        return;
    TUniConnection &con = *dc.ProjectConnection(1);
    TAutoScheduler job;
    TStringLogMemo memo;
    job.SetLogMemo(&memo);
    RunWholeSchool(job, con, seed);
    if (HasFatalFailure())
        return;

    EXPECT_EQ(ClashesText(con).toStdString(), "");
    // Every hard rule, read back from the rows.
    const written::TWrittenReport week = ExpectCleanWeek(con);
    // the job's own count of broken blocks agrees with the rows
    EXPECT_EQ(job.BrokenBlocks.empty(), week.Count(written::TRule::Block) == 0);

    // Placed against planned, lesson by lesson; the pre-run check's list of
    // lessons that cannot be placed in full is the only excuse.
    std::map<int, int> excused = job.ImpossibleShortfall();
    // ...and that list reached the user's log before the search.
    const QStringList log = memo.Lines();
    for (const engine::TPlanShortfall &s : job.Shortfalls)
        EXPECT_TRUE(log.contains(QString::fromStdString(engine::DescribeShortfall(job.RuleStore, s))))
            << s.LessonId;
    QString unplaced;
    int missing = 0;
    for (const QVariantList &r :
         Rows(con,
              QStringLiteral("select h.id, h.weekly_class_hours+h.morning_weekly_class_hours+"
                             "h.evening_weekly_class_hours, (select count(*) from course_timetable t where "
                             "t.schedule_type in (1,2) and t.class_hours_id=h.id), h.course_all_name, "
                             "h.teacher_all_name from course_class_hours h order by h.id"))) {
        const int lesson = r.value(0).toInt(), planned = r.value(1).toInt(), placed = r.value(2).toInt();
        const int excuse = excused.count(lesson) ? excused[lesson] : 0;
        // What the check calls impossible must be so: no run places more.
        EXPECT_LE(placed, planned - excuse) << "lesson " << lesson << " named impossible, yet placed";
        if (placed + excuse < planned) {
            missing += planned - placed - excuse;
            unplaced += QStringLiteral("lesson %1 (%2, %3): %4 of %5 placed\n")
                            .arg(lesson)
                            .arg(r.value(3).toString(), r.value(4).toString())
                            .arg(placed)
                            .arg(planned);
        }
    }
    EXPECT_LE(missing, GetParam().StillMissing) << unplaced.toStdString();
    dc.CloseProjectDatabase(1);
}

INSTANTIATE_TEST_SUITE_P(Shared, SampleSchool,
                         ::testing::Values(TSample{"brazil", 0}, TSample{"isj", 0}, TSample{"egs", 0},
                                           TSample{"pbs", 0}),
                         [](const ::testing::TestParamInfo<TSample> &info) {
                             return std::string(info.param.Name);
                         });
