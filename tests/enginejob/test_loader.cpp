#include "SchoolFixture.h"

#include "engine/ClassManager.h"
#include "engine/job/RuleStoreLoader.h"
#include "engine/job/SchedulerQueries.h"
#include "core/remote/RemoteApi.h"
#include "core/settings/Settings.h"

using Loader = SchoolFixture;

TEST_F(Loader, FetchesTheTwentyTablesInOneBatch)
{
    addSmallSchool();
    TSettings::Load(); // "weekly": ids below 8
    TRemoteApi api;
    TScheduleTables t;
    QString msg;
    ASSERT_TRUE(FetchScheduleTables(api, t, QStringLiteral("schedule_type = 1"), QStringLiteral("1 = 1"),
                                    QStringLiteral("1 = 1"), QStringLiteral("disable_type IN (1001,1002)"), &msg))
        << msg.toStdString();
    for (TQMemTable *table : t.All())
        EXPECT_TRUE(table->Active());
    EXPECT_EQ(t.Periods.RecordCount(), 7);
    EXPECT_EQ(t.Weekdays.RecordCount(), 5);
    EXPECT_EQ(t.Classes.RecordCount(), 2);
    EXPECT_EQ(t.ClassHoursLines.RecordCount(), 12);
}
