/*
 * Exercises what a timetable write does when it raises findings. Depending on the route, an
 * installed question decides, the caller is handed the list, or the write is refused with the list
 * in its message. The placing of record 9002 in class 2002 at hour 5002 yields one finding, and
 * the tests compare return values, messages and stored rows around it. TEST_P cases run twice,
 * once per Bool value. The last test uses no fixture and looks only at the widgets of the message
 * box.
 */
#include "WeekGateFixture.h"

#include "core/client/DBClient.h"
#include "core/client/SqlToolClient.h"
#include "core/client/WeekQuestion.h"
#include "core/parser/SqlToolRunner.h"
#include "core/ui/ShowMsgBox.h"
#include "core/ui/WeekQuestionBox.h"
#include "support/Screenshot.h"

#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

#include <thread>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// The question answered by a test; what it was asked is kept.
struct Asked {
    // Read when the question is put, not when it is installed, because the lambda goes through
    // this.
    bool answer = false;
    QList<TWeekFindings> questions;
    void install()
    {
        // The lambda keeps a pointer to this object, so the question must be removed before the
        // object dies.
        SetWeekQuestion([this](const TWeekFindings &f) {
            questions << f;
            return answer;
        });
    }
};

} // namespace

class WeekQuestion : public WeekGateFixture
{
protected:
    void TearDown() override
    {
        // The installed lambda points into `asked`, which is destroyed with the fixture. Left in
        // place it would dangle, and UnaskedRefusesNamingTheList relies on starting with no
        // question installed.
        SetWeekQuestion({});
        WeekGateFixture::TearDown();
    }
    Asked asked;
};
INSTANTIATE_TEST_SUITE_P(Audits, WeekQuestion, ::testing::Bool(), AuditName);

TEST_P(WeekQuestion, NoWritesNothingAndShowsNothingMore)
{
    asked.answer = false;
    asked.install();
    const QStringList before = timetableText();
    TQMsgPack doc = placingCommand(9002, 2002, 5002);
    QString msg;
    // A no gives 0 with an empty message: the user has already decided, so there is nothing
    // further to report.
    EXPECT_EQ(DBCommand(doc, msg, true, false), 0);
    EXPECT_TRUE(msg.isEmpty()) << msg.toStdString();
    // ASSERT stops the test here, since first() on an empty list is invalid.
    ASSERT_EQ(asked.questions.size(), 1);
    EXPECT_EQ(asked.questions.first().size(), 1);
    EXPECT_TRUE(asked.questions.first().first().Text.contains(S("物理甲")));
    EXPECT_EQ(timetableText(), before);
}

TEST_P(WeekQuestion, YesStoresApprovingExactlyTheList)
{
    asked.answer = true;
    asked.install();
    TQMsgPack doc = placingCommand(9002, 2002, 5002);
    QString msg;
    EXPECT_GT(DBCommand(doc, msg, true, false), 0) << msg.toStdString();
    ASSERT_EQ(asked.questions.size(), 1);
    // The approval ends up in doc itself, and its keys are those of the list that was shown, no
    // more and no fewer.
    EXPECT_EQ(WeekApprovedOf(doc), WeekFindingKeys(asked.questions.first()));
    EXPECT_EQ(asked.questions.first().size(), 1);
    EXPECT_EQ(count(S("course_timetable"), S("id=9002 and class_id=2002 and class_hours_id=5002")), 1);
    // A write that adds nothing asks nothing.
    TQMsgPack other = placingCommand(9003, 2002, 5003, 202, 1);
    // `questions` collects over both writes, so a size still at 1 means this one was not asked
    // about.
    EXPECT_GT(DBCommand(other, msg, true, false), 0) << msg.toStdString();
    EXPECT_EQ(asked.questions.size(), 1);
}

// Nobody to ask (no question installed, or not the GUI thread): the write is
// refused and the message names the list.
TEST_P(WeekQuestion, UnaskedRefusesNamingTheList)
{
    TQMsgPack doc = placingCommand(9002, 2002, 5002);
    QString msg;
    EXPECT_EQ(DBCommand(doc, msg, true, false), 0);
    EXPECT_TRUE(msg.contains(S("物理甲"))) << msg.toStdString();

    // With yes as the answer, a question put from the worker would let the write through; 0
    // therefore shows it was not consulted.
    asked.answer = true;
    asked.install();
    qint64 id = -1;
    // id starts at -1 so that 0 can only come from DBCommand. The join must precede the checks, as
    // the worker writes id and msg by reference.
    std::thread worker([&] { id = DBCommand(doc, msg, true, false); });
    worker.join();
    EXPECT_EQ(id, 0);
    EXPECT_TRUE(asked.questions.isEmpty());
    EXPECT_TRUE(msg.contains(S("物理甲"))) << msg.toStdString();
    EXPECT_EQ(count(S("course_timetable"), S("id=9002")), 0);
}

// A road that handles the list itself gets it, and nobody is asked.
TEST_P(WeekQuestion, RoadsHandlingTheListGetIt)
{
    asked.answer = true;
    asked.install();
    TQMsgPack doc = placingCommand(9002, 2002, 5002);
    QString msg;
    TWeekFindings refused;
    // A question that would say yes is installed, so the empty `questions` shows that
    // DBCommandWeek passes it by.
    EXPECT_EQ(DBCommandWeek(doc, msg, refused), 0);
    EXPECT_TRUE(asked.questions.isEmpty());
    ASSERT_EQ(refused.size(), 1);
    SetWeekApproved(doc, WeekFindingKeys(refused));
    // The same doc goes again with its approval, and the call must also empty the list left from
    // the refusal.
    EXPECT_GT(DBCommandWeek(doc, msg, refused), 0) << msg.toStdString();
    EXPECT_TRUE(refused.isEmpty());
}

// The SQL window's writes pass the gate; its answer carries the list, and
// the approved list lets them through.
TEST_P(WeekQuestion, SqlToolWritesPassTheGate)
{
    const QStringList before = timetableText();
    TQMemTable rows;
    TSqlToolAnswer a = DBRunSqlTool(placing(9002, 2002, 5002), true, rows);
    EXPECT_FALSE(a.Ok);
    EXPECT_FALSE(a.Wrote);
    ASSERT_EQ(a.WeekFindings.size(), 1);
    EXPECT_TRUE(a.Message.contains(S("物理甲"))) << a.Message.toStdString();
    EXPECT_EQ(timetableText(), before);

    // The keys are taken from the old answer before the assignment replaces it.
    a = DBRunSqlTool(placing(9002, 2002, 5002), true, rows, 1, WeekFindingKeys(a.WeekFindings));
    EXPECT_TRUE(a.Ok) << a.Message.toStdString();
    EXPECT_TRUE(a.Wrote);
    EXPECT_EQ(count(S("course_timetable"), S("id=9002")), 1);

    TSqlToolRunner runner(con());
    TSqlToolResult r =
        runner.Run(placing(9003, 2001, 5001, 201, 2) + S(";") + placing(9004, 2002, 5002, 201, 2), true);
    // One finding undoes the whole script: neither of its two rows remains, not just the one that
    // clashed.
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.WeekFindings.size(), 1);
    EXPECT_EQ(count(S("course_timetable"), S("id in (9003,9004)")), 0);
}

TEST(WeekQuestionBox, ListsTheFindingsAndDefaultsToNo)
{
    TWeekFindings findings;
    for (int i = 1; i <= 40; ++i)
        findings << TWeekFinding{
            TWeekFindingKind::Clash, QStringLiteral("k%1").arg(i),
            QStringLiteral("初一(%1)班 星期三第3节：物理新 同时在初一(%2)班上课").arg(i).arg(i + 1), 0};
    // The box has no Qt parent to delete it, so the unique_ptr owns it.
    const std::unique_ptr<Tfrmshowmsgbox> box(NewWeekQuestionBox(findings, nullptr));
    box->show();
    EXPECT_EQ(box->btnok->text(), S("是"));
    EXPECT_EQ(box->btncancel->text(), S("否"));
    // Enter presses the default button, so a hasty key press does not save.
    EXPECT_TRUE(box->btncancel->isDefault());
    EXPECT_EQ(box->findChild<QLabel *>(S("lblQuestion"))->text(), S("是否仍要保存？"));
    const QString text = box->redtMsg->toPlainText();
    EXPECT_TRUE(text.contains(S("初一(40)班"))) << "every finding is listed; the list scrolls";
    EXPECT_FALSE(box->redtMsg->accessibleName().isEmpty());
    EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(box.get(), S("week_question"))));
}
