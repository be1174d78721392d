// The audit of the stored week and the checker of written weeks read the
// same rules from the same rows: on the shared sample schools and the demo,
// as they are, after a scheduling run, and with a fifth of the run's rows
// moved a day on, they count the same findings of every kind the audit
// holds, and the audits of the classes one by one name exactly the whole
// week's findings.
#include "AuditFixture.h"

#include "core/audit/WrittenCheck.h"
#include "engine/job/AutoScheduler.h"
#include "engine/job/LogMemo.h"
#include "enginejob/SampleSchoolRun.h"
#include "support/FilledDemo.h"
#include "support/NoWeekGate.h"
#include "support/WholeSchoolJob.h"

#include <QFileInfo>

#include <map>

using written::TRule;

namespace
{

// The checker's violations of the rules the audit holds (rows off the
// calendar too, what is not yet scheduled left out), by the audit's kind.
std::map<TWeekFindingKind, int> CheckerCounts(TUniConnection &con)
{
    written::TRunRules rules;
    rules.OffCalendar = true;
    rules.StoredWeek = true;
    const written::TWrittenReport report = written::CheckWrittenWeek(con, rules);
    EXPECT_TRUE(report.Error.isEmpty()) << report.Error.toStdString();
    std::map<TWeekFindingKind, int> counts;
    for (const written::TViolation &v : report.Violations)
        switch (v.Rule) {
        case TRule::Clash:
            ++counts[TWeekFindingKind::Clash];
            break;
        case TRule::Place:
            ++counts[TWeekFindingKind::Place];
            break;
        case TRule::Extra:
            ++counts[TWeekFindingKind::Extra];
            break;
        case TRule::Forbidden:
            ++counts[TWeekFindingKind::Closed];
            break;
        case TRule::Merged:
            ++counts[TWeekFindingKind::Merged];
            break;
        case TRule::Fixed:
            ++counts[TWeekFindingKind::Fixed];
            break;
        default:
            break;
        }
    return counts;
}

TWeekFindings Audit(TUniConnection &con, const TWeekScope &scope)
{
    TWeekFindings out;
    QString msg;
    EXPECT_TRUE(AuditWeek(con, scope, out, msg)) << msg.toStdString();
    return out;
}

// The counts agree, and the classes' audits together name the whole week's
// findings, each as the whole week names it.
void ExpectAgreement(TUniConnection &con, const char *state)
{
    SCOPED_TRACE(state);
    const TWeekFindings whole = Audit(con, WholeWeek());
    std::map<TWeekFindingKind, int> counts;
    for (const TWeekFinding &f : whole)
        if (f.Kind <= TWeekFindingKind::Fixed)
            ++counts[f.Kind];
    EXPECT_EQ(counts, CheckerCounts(con)) << Listed(whole);

    TSqlRows classes;
    QString msg;
    ASSERT_TRUE(con.QueryRows(QStringLiteral("select id from school_class"), classes, &msg))
        << msg.toStdString();
    QSet<QString> named;
    for (const QVariantList &r : classes.Rows)
        for (const TWeekFinding &f : Audit(con, ClassScope(r.value(0).toInt()))) {
            named.insert(f.Key);
            EXPECT_NE(std::find(whole.begin(), whole.end(), f), whole.end())
                << "class " << r.value(0).toInt() << ": " << f;
        }
    for (const TWeekFinding &f : whole)
        EXPECT_TRUE(named.contains(f.Key)) << "no class names " << f;
}

// Moves every fifth scheduled row a day on (clashes, closed cells, merged
// classes apart, places over capacity), writes every eleventh a second time
// (periods beyond the plan) and fixes every thirteenth by hand a day
// before the one it stands on (fixed lessons off their cells).
void Scramble(TUniConnection &con)
{
    QString msg;
    const TNoWeekGate byHand(con); // the broken week is the test's to audit
    ASSERT_TRUE(con.ExecScript(
        QStringLiteral(
            "insert into course_timetable(schedule_type,class_id,weekly_id,section_period_id,class_hours_id) "
            "select 2, class_id, weekly_id, section_period_id, class_hours_id from course_timetable "
            "where schedule_type=2 and class_hours_id>0 and id%11=0;"
            "insert into course_timetable(schedule_type,class_id,weekly_id,section_period_id,class_hours_id) "
            "select 1, class_id, (weekly_id+3)%5+1, section_period_id, class_hours_id from course_timetable "
            "where schedule_type=2 and class_hours_id>0 and id%13=0;"
            "update course_timetable set weekly_id=weekly_id%5+1 where schedule_type=2 and class_hours_id>0 "
            "and id%5=0;"),
        &msg))
        << msg.toStdString();
}

void RunAndCompare(TDBControl &dc)
{
    TUniConnection &con = *dc.ProjectConnection(1);
    ExpectAgreement(con, "as it is");
    TAutoScheduler job;
    TStringLogMemo memo;
    job.SetLogMemo(&memo);
    RunWholeSchool(job, con, 0);
    if (::testing::Test::HasFatalFailure())
        return;
    ExpectAgreement(con, "after a run");
    Scramble(con);
    ExpectAgreement(con, "with a fifth of the week moved");
}

class SampleAudit : public ::testing::TestWithParam<const char *>
{
protected:
    QTemporaryDir dir;
    void TearDown() override { AppPaths::setRoot(TestEnv::root()); }
};

} // namespace

TEST_P(SampleAudit, TheAuditAndTheCheckerAgree)
{
    const QString source = SampleSchoolDir() + QStringLiteral("/%1.qvx").arg(QLatin1String(GetParam()));
    if (!QFileInfo::exists(source))
        GTEST_SKIP() << "no sample school at " << source.toStdString();
    ASSERT_TRUE(dir.isValid());
    AppPaths::setRoot(dir.path());
    TDBControl dc;
    OpenSampleCopy(dc, source, dir.filePath(QStringLiteral("school.qvx")));
    ASSERT_FALSE(HasFatalFailure());
    RunAndCompare(dc);
    dc.CloseProjectDatabase(1);
}

INSTANTIATE_TEST_SUITE_P(Shared, SampleAudit, ::testing::Values("brazil", "isj", "egs", "pbs"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param);
                         });

TEST_F(ProjectFixture, TheAuditAndTheCheckerAgreeOnTheDemo)
{
    ASSERT_NO_FATAL_FAILURE(OpenFilledDemo(*dc));
    RunAndCompare(*dc);
}
