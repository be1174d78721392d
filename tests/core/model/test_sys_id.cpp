/*
 * Checks how record ids are handed out from counters held in memory and kept in line with the
 * database. A counter is keyed by table and slot; NextID and NextIDs only advance one that is
 * already held, while GetNewID and ReloadAll consult the table's largest id and the lastid in
 * ir_model. A caller therefore tries the held counter first and falls back to GetNewID when that
 * gives 0. The database cases build small tables in a ModelTestDb, then compare the ids given and
 * the lastid stored.
 */
#include "ModelTestDb.h"
#include "core/model/SysID.h"

#include <QSet>
#include <atomic>
#include <thread>
#include <vector>

TEST(SysID, CountersInMemory)
{
    TSysID ids;
    // The key is trimmed and lowercased, so spellings that differ only in case or outer spaces
    // share one counter.
    const QString k = TSysID::KeyOf(QStringLiteral(" Course_Class_Hours "), 1);
    EXPECT_EQ(k, QStringLiteral("course_class_hours-1"));

    // An unknown key yields 0 and asking creates no counter, which is how a caller can tell that a
    // refresh is needed.
    EXPECT_EQ(ids.NextID(k), 0);
    EXPECT_FALSE(ids.Contains(k));

    ids.SetLastID(k, 1200);
    EXPECT_EQ(ids.NextID(k), 1201);
    EXPECT_EQ(ids.NextID(k), 1202);
    ids.SetLastID(k, 900); // never lowers
    EXPECT_EQ(ids.NextID(k), 1203);

    // Ids start at 1000: a last id of 12 gives 1000 and not 13.
    const QString low = QStringLiteral("t-2");
    ids.SetLastID(low, 12);
    EXPECT_EQ(ids.NextID(low), 1000);
    EXPECT_EQ(ids.NextID(low), 1001);

    // A run takes the ids that as many single calls would, in one step.
    EXPECT_EQ(ids.NextIDs(k, 5), 1204);
    EXPECT_EQ(ids.NextID(k), 1209);
    ids.SetLastID(QStringLiteral("u-2"), 12);
    EXPECT_EQ(ids.NextIDs(QStringLiteral("u-2"), 3), 1000);
    EXPECT_EQ(ids.NextID(QStringLiteral("u-2")), 1003);
    EXPECT_EQ(ids.NextIDs(QStringLiteral("v-2"), 3), 0);
}

TEST(SysID, GetNewIDRefreshesFromTheTable)
{
    ModelTestDb t;
    t.exec("create table course_place (id integer primary key);"
           "create table school_class (id integer primary key);"
           "create table school_grade (id integer primary key);"
           "insert into school_class(id) values (5), (3000);"
           "insert into school_grade(id) values (12);"
           "insert into ir_model(id, model, lastid) values (1, 'course.place', 0), (2, 'school.class', 7),"
           " (3, 'school.grade', 0);");
    TSysID ids;
    // An empty table counts as last id 1000, so its first id is 1001, whereas the table holding 12
    // gets 1000 from the lower limit.
    EXPECT_EQ(ids.GetNewID(t.db, 1, QStringLiteral("course_place")), 1001);
    EXPECT_EQ(ids.GetNewID(t.db, 1, QStringLiteral("school_class")), 3001);
    EXPECT_EQ(ids.GetNewID(t.db, 1, QStringLiteral("school_grade")), 1000);
    // The refresh stores the table's largest id, not the 3001 just handed out, which no row holds
    // yet.
    EXPECT_EQ(t.scalar(QStringLiteral("select lastid from ir_model where id=2")), 3000);
    // Takes four ids, 3002 to 3005, and returns the first, so the next single call gives 3006.
    EXPECT_EQ(ids.GetNewID(t.db, 1, QStringLiteral("school_class"), 4), 3002);
    EXPECT_EQ(ids.NextID(TSysID::KeyOf(QStringLiteral("school_class"), 1)), 3006);
    // No catalogue row: no id.
    EXPECT_EQ(ids.GetNewID(t.db, 1, QStringLiteral("course_teacher")), 0);
    // A table name is never spliced into SQL as it stands.
    EXPECT_EQ(ids.GetNewID(t.db, 1, QStringLiteral("course_place; drop table school_class")), 0);
    EXPECT_EQ(t.scalar(QStringLiteral("select count(*) from school_class")), 2);
}

TEST(SysID, ReloadAllReplacesOnlyThisSlotsCounters)
{
    ModelTestDb t;
    t.exec("create table course_place (id integer primary key);"
           "insert into course_place(id) values (4000);"
           "insert into ir_model(id, model, lastid) values (1, 'course.place', 0);");
    TSysID ids;
    ids.SetLastID(QStringLiteral("course_old-1"), 2000);
    ids.SetLastID(QStringLiteral("course_old-2"), 2000);
    // The slot has to match as the whole number after the dash, or slot 11 would be dropped along
    // with slot 1.
    ids.SetLastID(QStringLiteral("course_old-11"), 2000);
    ids.SetLastID(QStringLiteral("course_place-1"), 5000); // ran past the catalogue
    ids.ReloadAll(t.db, 1);
    EXPECT_FALSE(ids.Contains(QStringLiteral("course_old-1")));
    EXPECT_TRUE(ids.Contains(QStringLiteral("course_old-2")));
    EXPECT_TRUE(ids.Contains(QStringLiteral("course_old-11")));
    // The held 5000 outlives the table's 4000, so ids already given out are not repeated, though
    // the stored lastid follows the table.
    EXPECT_EQ(ids.NextID(QStringLiteral("course_place-1")), 5001);
    EXPECT_EQ(t.scalar(QStringLiteral("select lastid from ir_model where id=1")), 4000);

    ids.ReloadAll(t.db, 2);
    EXPECT_EQ(ids.NextID(QStringLiteral("course_place-2")), 4001);
}

// Each lastid ends at its table's largest id (1000 for an empty table),
// whether it was behind, ahead or already there.
TEST(SysID, ReloadAllSetsEveryLastidToItsTable)
{
    ModelTestDb t;
    t.exec(
        "create table course_place (id integer primary key);"
        "create table school_class (id integer primary key);"
        "create table school_grade (id integer primary key);"
        "create table course_course (id integer primary key);"
        "insert into course_place(id) values (4000);"
        "insert into school_class(id) values (1200);"
        "insert into school_grade(id) values (1300);"
        "insert into ir_model(id, model, lastid) values (1, 'course.place', 10), (2, 'school.class', 9000),"
        " (3, 'school.grade', 1300), (4, 'course.course', 5);");
    TSysID ids;
    ids.ReloadAll(t.db, 1);
    struct Case {
        int model, lastid;
    };
    for (const Case c : {Case{1, 4000}, Case{2, 1200}, Case{3, 1300}, Case{4, 1000}})
        EXPECT_EQ(t.scalar(QStringLiteral("select lastid from ir_model where id=%1").arg(c.model)), c.lastid)
            << c.model;
    // The counter follows the lowered lastid: 9000 became 1200, so the next id is 1201.
    EXPECT_EQ(ids.NextID(QStringLiteral("school_class-1")), 1201);
}

TEST(SysID, ReloadAllWithAMissingTableChangesNoLastid)
{
    ModelTestDb t;
    t.exec(
        "create table course_place (id integer primary key);"
        "insert into course_place(id) values (4000);"
        "insert into ir_model(id, model, lastid) values (1, 'course.place', 1500), (2, 'course.gone', 0);");
    TSysID ids;
    ids.ReloadAll(t.db, 1);
    // Because course.gone has no table, even course_place keeps its 1500 despite the row 4000, and
    // its counter starts from that.
    EXPECT_EQ(t.scalar(QStringLiteral("select lastid from ir_model where id=1")), 1500);
    EXPECT_EQ(ids.NextID(QStringLiteral("course_place-1")), 1501);
}

TEST(SysID, ManyThreadsNeverShareAnId)
{
    ModelTestDb t;
    t.exec("create table course_timetable (id integer primary key);"
           "insert into course_timetable(id) values (1500);"
           "insert into ir_model(id, model) values (1, 'course.timetable');");
    TSysID ids;
    const QString key = TSysID::KeyOf(QStringLiteral("course_timetable"), 1);
    constexpr int kThreads = 8;
    constexpr int kEach = 20000;
    // Sized before the threads start, so each can fill its own inner vector without a lock.
    std::vector<std::vector<int>> got(kThreads);
    std::vector<std::thread> threads;
    std::atomic<int> ready{0};
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            got[i].reserve(kEach);
            ++ready;
            // Spinning until all eight have arrived makes the first calls compete while the key is
            // not yet held.
            while (ready.load() < kThreads) {
            }
            for (int n = 0; n < kEach; ++n) {
                // As the command processor asks: the held counter first, the
                // refresh from the database only while the key is not held.
                int id = ids.NextID(key);
                if (id < 1000)
                    id = ids.GetNewID(t.db, 1, QStringLiteral("course_timetable"));
                got[i].push_back(id);
            }
        });
    }
    for (auto &th : threads)
        th.join();
    QSet<int> all;
    for (const auto &v : got) {
        for (int id : v) {
            EXPECT_GT(id, 1500);
            all.insert(id);
        }
    }
    // A repeated id would collapse in the set, leaving fewer than 8 * 20000 = 160000.
    EXPECT_EQ(all.size(), kThreads * kEach);
}
