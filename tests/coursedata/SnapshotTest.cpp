// Taking and restoring timetable snapshots.
#include "CourseDataFixture.h"
#include "coursedata/TimetableSnapshot.h"

namespace
{

// Saves timetable snapshots, changes the tables and restores them, comparing the state before and
// after as text. cells() flattens the cells of one schedule type and locks() the locked classes,
// teachers and places, so one string comparison covers every column they list. A restore replaces
// the cells of schedule type 2 and the three sets of locks, and leaves the cells of type 1 alone.
QString Q(const char *s)
{
    return QString::fromUtf8(s);
}

class SnapshotTest : public CourseDataFixture
{
protected:
    // Scheduled cells (a lesson, an empty cell, markers, a locked cell with a
    // rule mark) and one cell fixed by hand; a locked class 1001, teacher 1001
    // and place 1005. The cells' periods are lesson periods of the calendar.
    void addTimetable()
    {
        // Class and teacher each get one locked and one unlocked row, so a restore that locks both
        // or neither does not give 1001.
        exec(Q(
            "update school_section_period set active=1, is_course=1 where id between 101 and 104;"
            "insert into school_class(id,name,is_locked) values(1001,'一班',1),(1002,'二班',0);"
            "insert into course_teacher(id,name,is_locked) values(1001,'张三',1),(1002,'李四',0);"
            "insert into course_place(id,name,is_locked) values(1005,'实验室',1);"
            "insert into course_timetable(schedule_type,class_id,section_period_id,weekly_id,class_hours_id,"
            "is_locked,rule_type) values(2,1001,101,1,2001,0,0),(2,1001,102,1,0,0,0),(2,1001,103,1,-1,0,0),"
            "(2,1002,101,1,-2,0,0),(2,1002,102,1,2002,1,4),(1,1002,103,2,2003,0,0);"));
    }
    QString cells(int scheduleType)
    {
        // The inner select sorts the cells so that two states compare as text. The first lesson
        // reads "1001,101,1,2001,0,0".
        return text(
            QStringLiteral("select group_concat(x,';') from (select class_id||','||section_period_id||','||"
                           "weekly_id||','||class_hours_id||','||is_locked||','||rule_type as x from "
                           "course_timetable where schedule_type=%1 order by class_id,section_period_id,"
                           "weekly_id)")
                .arg(scheduleType));
    }
    QString locks()
    {
        // group_concat over no rows is null, and joining null with || makes the whole text null.
        // With coalesce a school without locks gives "||".
        return text(
            Q("select coalesce((select group_concat(id) from school_class where is_locked=1),'')||'|'||"
              "coalesce((select group_concat(id) from course_teacher where is_locked=1),'')||'|'||"
              "coalesce((select group_concat(id) from course_place where is_locked=1),'')"));
    }
};

TEST_F(SnapshotTest, ARestorePutsBackExactlyTheSavedCellsAndLocks)
{
    addTimetable();
    const QString scheduled = cells(2);
    int id = 0;
    QString msg;
    // The time is passed in so that the name and date built from it can be compared with a fixed
    // text.
    ASSERT_TRUE(SaveTimetableSnapshot(*api, &id, &msg, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))))
        << msg.toStdString();
    ASSERT_GT(id, 0);
    EXPECT_EQ(
        text(QStringLiteral("select name||'|'||snapshot_date from course_timetable_snapshot where id=%1")
                 .arg(id)),
        Q("【2024-03-05 14:07:09】课表快照|2024-03-05 14:07:09"));
    // Locked type 1 stands for a class, 2 for a teacher and 3 for a place.
    EXPECT_EQ(text(QStringLiteral("select group_concat(locked_type||','||locked_id,';') from "
                                  "course_timetable_snapshot_locked where order_id=%1")
                       .arg(id)),
              Q("1,1001;2,1001;3,1005"));
    // Of the six cells the five of schedule type 2 are saved, the empty one and the markers among
    // them. The cell fixed by hand is not.
    EXPECT_EQ(count(Q("course_timetable_snapshot_line"), QStringLiteral("order_id=%1").arg(id)), 5);

    // The timetable and the locks change after the snapshot.
    exec(Q("delete from course_timetable where schedule_type=2 and class_id=1001;"
           "insert into course_timetable(schedule_type,class_id,section_period_id,weekly_id,class_hours_id) "
           "values(2,1002,104,3,2009);"
           "update school_class set is_locked=0; update course_teacher set is_locked=1;"
           "update course_place set is_locked=0;"));
    // Read after the changes, because the restore must keep type 1 as it is at that moment.
    const QString fixed = cells(1);
    ASSERT_TRUE(RestoreTimetableSnapshot(*api, id, &msg, false)) << msg.toStdString();
    // The three deleted cells of class 1001 are back, the added cell in period 104 is gone, and
    // the locked cell still has its rule type 4.
    EXPECT_EQ(cells(2), scheduled);
    EXPECT_EQ(cells(1), fixed);
    // Teacher 1002 was locked after the snapshot, so the restore has to clear locks as well as set
    // them.
    EXPECT_EQ(locks(), Q("1001|1001|1005"));
}

TEST_F(SnapshotTest, TwoLinesForOneCellRestoreTheFirst)
{
    addTimetable();
    exec(Q("insert into course_timetable_snapshot(id,name) values(1500,'x');"
           "insert into "
           "course_timetable_snapshot_line(id,order_id,class_id,section_period_id,weekly_id,class_hours_id)"
           " values(1601,1500,1001,101,1,2001),(1602,1500,1001,101,1,2002);"));
    ASSERT_TRUE(RestoreTimetableSnapshot(*api, 1500, nullptr, false));
    EXPECT_EQ(cells(2), Q("1001,101,1,2001,0,0"));
    // This snapshot has no locked rows, so the restore releases the three locks addTimetable set.
    EXPECT_EQ(locks(), Q("||"));
}

TEST_F(SnapshotTest, NothingToSaveOrRestoreChangesNothing)
{
    // With no timetable cells the save fails and leaves no snapshot record behind.
    EXPECT_FALSE(SaveTimetableSnapshot(*api));
    EXPECT_EQ(count(Q("course_timetable_snapshot")), 0);
    addTimetable();
    const QString before = cells(2) + locks();
    // No snapshot has the id 4242. The restore must fail before it clears a cell or a lock.
    EXPECT_FALSE(RestoreTimetableSnapshot(*api, 4242, nullptr, false));
    EXPECT_EQ(cells(2) + locks(), before);
}

} // namespace
