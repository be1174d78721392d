// A long piece of work turned back (by the week gate at its commit, or
// rolled back) hands out the new record ids it took again, so that the same
// work sent again after 是 makes the records the question named; work that
// was committed never sees its ids handed out again.
#include "WeekGateFixture.h"

#include "core/client/DBClient.h"
#include "core/service/ProjectTransaction.h"

namespace
{

class WorkIds : public WeekGateFixture
{
protected:
    static qint64 newTeacherId() { return DBReserveIDs(QStringLiteral("course.teacher")); }
};
INSTANTIATE_TEST_SUITE_P(Audits, WorkIds, ::testing::Bool(), AuditName);

TEST_P(WorkIds, WorkTurnedBackHandsItsIdsOutAgain)
{
    for (const bool byGate : {false, true}) {
        SCOPED_TRACE(byGate ? "turned back by the gate" : "rolled back");
        qint64 first = 0;
        {
            TProjectTransaction work;
            QString msg;
            ASSERT_TRUE(work.Begin(&msg)) << msg.toStdString();
            first = newTeacherId();
            ASSERT_GT(first, 0);
            EXPECT_EQ(newTeacherId(), first + 1);
            if (byGate) {
                TQMsgPack clash = placingCommand(9002, 2002, 5002);
                EXPECT_TRUE(call(clash).ResultOk());
                EXPECT_FALSE(work.Commit(&msg));
                EXPECT_FALSE(work.WeekFindings().isEmpty());
            } else {
                work.Rollback();
            }
        }
        TProjectTransaction again;
        QString msg;
        ASSERT_TRUE(again.Begin(&msg)) << msg.toStdString();
        EXPECT_EQ(newTeacherId(), first);
        exec(QStringLiteral("insert into course_teacher(id,name) values(%1,'新教师')").arg(first));
        EXPECT_TRUE(again.Commit(&msg)) << msg.toStdString();
        EXPECT_EQ(newTeacherId(), first + 1) << "an id a commit used is never handed out again";
    }
}

} // namespace
