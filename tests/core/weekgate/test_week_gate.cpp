#include "WeekGateFixture.h"

#include "core/service/ProjectTransaction.h"

#include <QtEndian>

#include <sqlite3.h>

#include <functional>

using WeekGate = WeekGateFixture;
INSTANTIATE_TEST_SUITE_P(Audits, WeekGate, ::testing::Bool(), AuditName);

// A command that puts 物理甲 at Monday's first period in class 2002 too is
// turned back with the finding; nothing of it is stored. Approved, it is.
TEST_P(WeekGate, CommandAddingClashIsRefusedWithItsListAndStoredOnceApproved)
{
    const QStringList before = timetableText();
    const qint64 audits = gate->AuditedCommits();
    TQMsgPack rq = placingCommand(9002, 2002, 5002);
    TQMsgPack rs = call(rq);
    EXPECT_FALSE(rs.ResultOk());
    const TWeekFindings found = WeekFindingsOf(rs);
    ASSERT_EQ(found.size(), 1) << rs.ResultMsg().toStdString();
    EXPECT_EQ(found.first().Kind, TWeekFindingKind::Clash);
    EXPECT_TRUE(found.first().Row == 9001 || found.first().Row == 9002);
    EXPECT_TRUE(found.first().Text.contains(S("物理甲"))) << found.first().Text.toStdString();
    EXPECT_TRUE(rs.ResultMsg().contains(found.first().Text)) << rs.ResultMsg().toStdString();
    EXPECT_EQ(timetableText(), before);
    EXPECT_EQ(gate->AuditedCommits(), audits + 1);
    EXPECT_FALSE(con().InTransaction());

    SetWeekApproved(rq, WeekFindingKeys(found));
    rs = call(rq);
    ASSERT_TRUE(rs.ResultOk()) << rs.ResultMsg().toStdString();
    EXPECT_FALSE(rs.Exists(S("WeekFindings")));
    EXPECT_EQ(count(S("course_timetable"), S("id=9002 and class_id=2002 and class_hours_id=5002")), 1);
}

// Approving another finding's key stores nothing.
TEST_P(WeekGate, ApprovalOfOtherKeysDoesNotPass)
{
    TQMsgPack rq = placingCommand(9002, 2002, 5002);
    SetWeekApproved(rq, {S("teacher:1:2")});
    const TQMsgPack rs = call(rq);
    EXPECT_FALSE(rs.ResultOk());
    EXPECT_EQ(WeekFindingsOf(rs).size(), 1);
    EXPECT_EQ(count(S("course_timetable"), S("id=9002")), 0);
}

// A clash the school approved stands before the next write of the same
// classes as after it: that write is not turned back for it.
TEST_P(WeekGate, ApprovedClashDoesNotBlockLaterWrites)
{
    TQMsgPack rq = placingCommand(9002, 2002, 5002);
    SetWeekApproved(rq, WeekFindingKeys(clashOf9002()));
    ASSERT_TRUE(call(rq).ResultOk());

    TQMsgPack other = placingCommand(9003, 2002, 5003, 202, 1);
    TQMsgPack rs = call(other);
    EXPECT_TRUE(rs.ResultOk()) << rs.ResultMsg().toStdString();
    // Changing the plan line of a lesson in the clash keeps it as it was.
    QString msg;
    EXPECT_TRUE(con().Exec(S("update course_class_hours_line set sequence=1 where id=6002"), &msg))
        << msg.toStdString();
    // Moving the clash away passes as well.
    EXPECT_TRUE(con().Exec(S("update course_timetable set weekly_id=2 where id=9002"), &msg))
        << msg.toStdString();
    EXPECT_EQ(count(S("course_timetable")), 3);
}

// Every way a statement can reach the file outside a transaction of the
// program's own is judged, or turned back where it cannot be judged (a
// RELEASE that commits).
TEST_P(WeekGate, StatementsOutsideATransactionAreJudged)
{
    struct Case {
        const char *name;
        std::function<bool(TUniConnection &, QString &)> run;
        const char *says;
    };
    const QString row = placing(9002, 2002, 5002);
    const char *clash = "物理甲";
    const QList<Case> cases{
        {"autocommit", [&](TUniConnection &c, QString &m) { return c.Exec(row, &m); }, clash},
        {"script", [&](TUniConnection &c, QString &m) { return c.ExecScript(row + S(";"), &m); }, clash},
        {"raw begin/commit",
         [&](TUniConnection &c, QString &m) { return c.ExecScript(S("BEGIN;") + row + S("; COMMIT;"), &m); },
         clash},
        {"raw savepoint",
         [&](TUniConnection &c, QString &m) {
             return c.ExecScript(S("SAVEPOINT s;") + row + S("; RELEASE s;"), &m);
         },
         "课表的修改必须经过检查才能保存"},
        {"rows",
         [&](TUniConnection &c, QString &m) {
             QByteArray values(8, '\0');
             qToLittleEndian<qint64>(9002, values.data());
             return c.ExecRows(S("insert into course_timetable(id,schedule_type,class_id,section_period_id,"
                                 "weekly_id,class_hours_id) values(?,2,2002,201,1,5002)"),
                               1, values, &m);
         },
         clash},
        {"changing the plan line",
         [&](TUniConnection &c, QString &m) {
             return c.Exec(placing(9002, 2002, 5003), &m) &&
                    c.Exec(S("update course_class_hours_line set teacher_id=4001 where id=6003"), &m);
         },
         clash},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const QStringList rows = timetableText();
        const QVariant teacher = value(S("select teacher_id from course_class_hours_line where id=6003"));
        QString msg;
        EXPECT_FALSE(k.run(con(), msg));
        EXPECT_TRUE(msg.contains(S(k.says))) << msg.toStdString();
        EXPECT_EQ(value(S("select teacher_id from course_class_hours_line where id=6003")), teacher);
        // The connection is out of every transaction and keeps working.
        EXPECT_FALSE(con().InTransaction());
        EXPECT_TRUE(sqlite3_get_autocommit(con().Handle()));
        con().Exec(S("delete from course_timetable where id=9002"));
        EXPECT_EQ(timetableText(), rows);
    }
    // Approved, the raw transaction commits.
    const TWeekApproval approval(WeekFindingKeys(clashOf9002()));
    QString msg;
    EXPECT_TRUE(con().ExecScript(S("BEGIN;") + row + S("; COMMIT;"), &msg)) << msg.toStdString();
    EXPECT_EQ(count(S("course_timetable"), S("id=9002")), 1);
}

// A raw transaction that adds nothing to the week commits.
TEST_P(WeekGate, RawTransactionAddingNothingCommits)
{
    QString msg;
    ASSERT_TRUE(
        con().ExecScript(S("BEGIN; update course_teacher set name='物理丙' where id=4001; COMMIT;"), &msg))
        << msg.toStdString();
    EXPECT_EQ(value(S("select name from course_teacher where id=4001")).toString(), S("物理丙"));
}

// Commands inside a long piece of work run in savepoints: the whole work is
// judged once, at its commit, and a refusal leaves nothing of it.
TEST_P(WeekGate, ProjectTransactionIsJudgedOnceAtItsEnd)
{
    const QStringList before = timetableText();
    const qint64 audits = gate->AuditedCommits();
    TWeekFindings refused;
    {
        TProjectTransaction work;
        QString msg;
        ASSERT_TRUE(work.Begin(&msg)) << msg.toStdString();
        TQMsgPack first = placingCommand(9002, 2002, 5002);
        EXPECT_TRUE(call(first).ResultOk());
        TQMsgPack second = placingCommand(9003, 2002, 5003, 202, 1);
        EXPECT_TRUE(call(second).ResultOk());
        EXPECT_EQ(gate->AuditedCommits(), audits);
        EXPECT_FALSE(work.Commit(&msg));
        EXPECT_TRUE(msg.contains(S("物理甲"))) << msg.toStdString();
        refused = work.WeekFindings();
        ASSERT_EQ(refused.size(), 1);
    }
    EXPECT_EQ(gate->AuditedCommits(), audits + 1);
    EXPECT_EQ(timetableText(), before);
    EXPECT_FALSE(con().InTransaction());

    TProjectTransaction work;
    QString msg;
    ASSERT_TRUE(work.Begin(&msg));
    exec(placing(9002, 2002, 5002));
    work.Approve(WeekFindingKeys(refused));
    EXPECT_TRUE(work.Commit(&msg)) << msg.toStdString();
    EXPECT_TRUE(work.WeekFindings().isEmpty());
    EXPECT_EQ(count(S("course_timetable"), S("id=9002")), 1);
}

// Writes of rows the week does not read run no audit at all.
TEST_P(WeekGate, WritesOutsideTheWeekRunNoAudit)
{
    const qint64 audits = gate->AuditedCommits();
    TQMsgPack rq = command();
    rq.SetInteger(S("TotalGroup"), 1);
    rq.SetString(S("Group1.modename"), S("course.course"));
    rq.SetString(S("Group1.method"), S("cmd.update"));
    rq.SetInteger(S("Group1.id"), 3001);
    rq.SetString(S("Group1.where"), S("id=3001"));
    rq.SetString(S("Group1.data.short_name"), S("理"));
    const TQMsgPack rs = call(rq);
    ASSERT_TRUE(rs.ResultOk()) << rs.ResultMsg().toStdString();
    EXPECT_EQ(value(S("select short_name from course_course where id=3001")).toString(), S("理"));
    QString msg;
    EXPECT_TRUE(
        con().Exec(S("update ir_report_form set name=name||'' where id in (select id from ir_report_form "
                     "limit 1)"),
                   &msg))
        << msg.toStdString();
    // A setting of the project that is not the calendar's.
    EXPECT_TRUE(
        con().Exec(S("insert into res_config(id,keyname,keyvalue) values(99001,'asgatetest','1')"), &msg))
        << msg.toStdString();
    EXPECT_EQ(gate->AuditedCommits(), audits);

    // A week write that changes nothing in the end runs none either.
    EXPECT_TRUE(con().Exec(S("update course_timetable set weekly_id=weekly_id where id=9001"), &msg));
    EXPECT_EQ(gate->AuditedCommits(), audits);
    EXPECT_TRUE(con().Exec(placing(9003, 2002, 5003, 202, 1), &msg)) << msg.toStdString();
    EXPECT_EQ(gate->AuditedCommits(), audits + 1);
}

// A gate that cannot read the file stores nothing: never a week unaudited.
TEST_P(WeekGate, FailedAuditFailsTheCommit)
{
    TWeekAuditor broken = programAudit() ? TWeekAuditor::Program() : SmallWeekAuditor();
    broken.Audit = [](TUniConnection &, const TWeekScope &, TWeekFindings &, QString &msg) {
        msg = S("磁盘读取错误");
        return false;
    };
    TWeekGate failing(broken);
    con().SetTransactionHook(&failing);
    const QStringList before = timetableText();
    QString msg;
    EXPECT_FALSE(con().Exec(placing(9003, 2002, 5003, 202, 1), &msg));
    EXPECT_TRUE(msg.contains(S("磁盘读取错误"))) << msg.toStdString();
    EXPECT_EQ(timetableText(), before);
    EXPECT_FALSE(con().InTransaction());
    con().SetTransactionHook(gate);
}

// The before side is the file as it stood: a deleted row and a changed line
// are back in it, and what the transaction leaves is untouched after.
TEST_P(WeekGate, BeforeSideSeesTheFileAsItStood)
{
    TQMsgPack rq = placingCommand(9002, 2002, 5002);
    const QStringList approved = WeekFindingKeys(clashOf9002());
    SetWeekApproved(rq, approved);
    ASSERT_TRUE(call(rq).ResultOk());
    // The approved clash deleted, another in its place, and a second one
    // made by a plan line given to 物理甲: only the two new ones are named.
    QString msg;
    ASSERT_TRUE(con().StartTransaction(&msg));
    exec(S("delete from course_timetable where id=9002"));
    exec(placing(9004, 2002, 5002, 201, 1));
    exec(S("update course_class_hours_line set teacher_id=4001 where id=6003"));
    exec(placing(9005, 2002, 5003, 202, 1));
    exec(placing(9006, 2001, 5001, 202, 1));
    TWeekApproval approval;
    EXPECT_FALSE(con().Commit(&msg));
    const QStringList keys = WeekFindingKeys(approval.Refused());
    EXPECT_FALSE(keys.contains(approved.first()));
    if (programAudit()) {
        // Its keys name the lessons and the cell, not the rows: the clash put
        // back where the approved one stood is that one.
        ASSERT_EQ(keys.size(), 1) << msg.toStdString();
        EXPECT_TRUE(approval.Refused().first().Text.contains(S("上午第2节"))) << msg.toStdString();
    } else {
        EXPECT_EQ(keys, (QStringList{SmallClashKey(9001, 9004), SmallClashKey(9005, 9006)}))
            << msg.toStdString();
    }
    EXPECT_EQ(count(S("course_timetable"), S("id=9002")), 1);
    EXPECT_EQ(count(S("course_timetable"), S("id in (9004,9005,9006)")), 0);
    EXPECT_EQ(value(S("select teacher_id from course_class_hours_line where id=6003")).toInt(), 4002);
}

// The program's data centre puts its gate on the project connection at
// every open.
TEST(WeekGateProgram, DataCentreGatesTheProjectConnection)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    AppPaths::setRoot(dir.path());
    const QString path = dir.filePath(QStringLiteral("课表.qvx"));
    QString msg;
    ASSERT_TRUE(CreateProjectFromTemplate(path, msg)) << msg.toStdString();
    {
        TDBControl dc;
        InstallMainClientParsers(dc);
        ASSERT_TRUE(dc.OpenProjectDatabase(path, 1, msg)) << msg.toStdString();
        TWeekGate *first = TWeekGate::Of(*dc.ProjectConnection(1));
        ASSERT_NE(first, nullptr);
        // The template holds no trigger that an inverted write would set off.
        TSqlRows r;
        ASSERT_TRUE(dc.ProjectConnection(1)->QueryRows(
            QStringLiteral("select count(*) from sqlite_master where type='trigger'"), r));
        EXPECT_EQ(r.Rows.value(0).value(0).toInt(), 0);
        dc.CloseProjectDatabase(1);
        EXPECT_EQ(dc.ProjectConnection(1)->TransactionHook(), nullptr);
        ASSERT_TRUE(dc.OpenProjectDatabase(path, 1, msg)) << msg.toStdString();
        EXPECT_EQ(TWeekGate::Of(*dc.ProjectConnection(1)), first);
    }
    AppPaths::setRoot(TestEnv::root());
}
