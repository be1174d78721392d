#include "SqlToolFixture.h"

#include "core/client/WeekQuestion.h"
#include "core/weekgate/SmallWeekAudit.h"

#include <memory>

// The SQL window over a project whose gate knows the small audit.
class SqlToolWeekTest : public SqlToolWindowTest
{
protected:
    void SetUp() override
    {
        SqlToolWindowTest::SetUp();
        gate = std::make_unique<TWeekGate>(SmallWeekAuditor());
        con().SetTransactionHook(gate.get());
        exec(SmallWeekSchool());
        SetWeekQuestion([this](const TWeekFindings &f) {
            asked << f;
            return yes;
        });
    }
    void TearDown() override
    {
        SetWeekQuestion({});
        con().SetTransactionHook(nullptr);
        gate.reset();
        SqlToolWindowTest::TearDown();
    }
    std::unique_ptr<TWeekGate> gate;
    QList<TWeekFindings> asked;
    bool yes = false;
};

// Statements that add a clash are asked about like any view's write: 否
// keeps the file and shows nothing more, 是 stores them.
TEST_F(SqlToolWeekTest, WritesTheGateTurnsBackAreAskedAbout)
{
    w->syndtSQL->setText(SmallPlacing(9002, 2002, 5002));
    answerConsent(true);
    w->Actions.Call(QStringLiteral("asquery"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(WeekFindingKeys(asked.first()), QStringList{SmallClashKey(9001, 9002)});
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(QStringLiteral("course_timetable"), QStringLiteral("id=9002")), 0);

    yes = true;
    answerConsent(true);
    w->Actions.Call(QStringLiteral("asquery"));
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(count(QStringLiteral("course_timetable"), QStringLiteral("id=9002")), 1);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.at(0), QStringLiteral("执行成功，影响1行"));
}
