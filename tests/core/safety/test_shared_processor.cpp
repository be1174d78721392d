// The processor of a slot is shared by the GUI thread and task threads:
// requests at once on both must neither race (a thread sanitizer build
// watches this test) nor mix their answers.
#include "support/ProjectFixture.h"

#include <atomic>
#include <thread>
#include <vector>

using SharedProcessor = ProjectFixture;

TEST_F(SharedProcessor, ReadsAndReservedInsertsFromSeveralThreadsAtOnce)
{
    addSchool();
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                TQMsgPack get = request(QStringLiteral("cmd.GetPageData"));
                get.SetString(QStringLiteral("cmd.modelname"), QStringLiteral("course.teacher"));
                get.SetString(QStringLiteral("cmd.fieldsname"), QStringLiteral("*"));
                get.SetString(QStringLiteral("cmd.keyfield"), QStringLiteral("id"));
                get.SetInteger(QStringLiteral("cmd.pagesize"), 5);
                get.SetInteger(QStringLiteral("cmd.pageindex"), 1);
                if (!call(get).ResultOk())
                    ++failures;
                // The reserved-id insert runs the existence check.
                TQMsgPack rq = command();
                rq.SetInteger(QStringLiteral("TotalGroup"), 1);
                rq.SetString(QStringLiteral("Group1.modename"), QStringLiteral("course.teacher"));
                rq.SetString(QStringLiteral("Group1.method"), QStringLiteral("cmd.insert"));
                rq.SetInteger(QStringLiteral("Group1.reserveid"), 10000 + t * 100 + i);
                rq.SetString(QStringLiteral("Group1.data.name"), QStringLiteral("T%1-%2").arg(t).arg(i));
                if (!call(rq).ResultOk())
                    ++failures;
            }
        });
    }
    for (auto &th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(count(QStringLiteral("course_teacher"), QStringLiteral("id>=10000")), 100);
    EXPECT_FALSE(con().InTransaction());
}
