// Many record ids reserved at once, as the plan import asks for them.
#include "core/client/DBClient.h"
#include "support/ProjectFixture.h"

namespace
{

class ReserveIdsTest : public ProjectFixture
{
};

TEST_F(ReserveIdsTest, HandsOutDistinctNewIdsAndNeverTheSameTwice)
{
    exec(QStringLiteral("insert into course_course(id,name) values(1500,'语文');"));
    QString msg;
    // Rows written behind the data layer's back count once the catalogue is reloaded.
    ASSERT_TRUE(DBInitTablesByBookID(msg)) << msg.toStdString();
    QList<int> first, second;
    ASSERT_TRUE(DBReserveIDList(QStringLiteral("course.course"), 3, first, msg)) << msg.toStdString();
    ASSERT_TRUE(DBReserveIDList(QStringLiteral("course.course"), 2, second, msg)) << msg.toStdString();
    ASSERT_EQ(first.size(), 3);
    ASSERT_EQ(second.size(), 2);
    QList<int> all = first + second;
    for (int i = 0; i < all.size(); ++i) {
        EXPECT_GT(all[i], 1500);
        if (i > 0) {
            EXPECT_GT(all[i], all[i - 1]);
        }
    }
    // The reserved ids are free to insert with, and a later id is none of them.
    exec(QStringLiteral("insert into course_course(id,name) values(%1,'数学');").arg(first.first()));
    EXPECT_GT(DBReserveIDs(QStringLiteral("course.course")), second.last());
}

TEST_F(ReserveIdsTest, AListLongerThanOneRequestTakesIsHandedOutWhole)
{
    QList<int> ids;
    QString msg;
    ASSERT_TRUE(DBReserveIDList(QStringLiteral("course.course"), 9000, ids, msg)) << msg.toStdString();
    ASSERT_EQ(ids.size(), 9000);
    for (int i = 1; i < ids.size(); ++i)
        ASSERT_GT(ids[i], ids[i - 1]) << i;
}

TEST_F(ReserveIdsTest, NothingAskedIsNothingReserved)
{
    QList<int> ids{7};
    QString msg;
    EXPECT_TRUE(DBReserveIDList(QStringLiteral("course.course"), 0, ids, msg));
    EXPECT_TRUE(ids.isEmpty());
}

} // namespace
