// The period, weekday and course loaders of the slot-rule grids on a fresh
// project made from the template.
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "grids/course/CourseCellData.h"
#include "grids/course/CourseGridData.h"
#include "support/ProjectFixture.h"

namespace
{

// Collects the id column in row order, so a comparison with a literal list checks the order of the
// rows as well as which rows came.
QList<int> ids(TQMemTable &t)
{
    QList<int> out;
    const int f = t.FieldIndex(QStringLiteral("id"));
    for (int i = 0; i < t.RecordCount(); ++i)
        out << t.RowValue(i, f).toInt();
    return out;
}

} // namespace

class CourseGridLoaders : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        // Both handlers only note the text, and the box answers ID::OK at once, so a failing
        // loader can't leave a test waiting for a user.
        SetMessageWindows({[this](const QString &t, const QString &, int) {
                               messages << t;
                               return ID::OK;
                           },
                           [this](const QString &t, const QString &) { messages << t; }});
    }
    void TearDown() override
    {
        // The handlers capture this, so they are removed before the test object goes away.
        SetMessageWindows({});
        ProjectFixture::TearDown();
    }

    TRemoteApi api;
    // Texts from both window handlers in the order shown; a test reads an empty list as "no
    // failure was reported".
    QStringList messages;
};

TEST_F(CourseGridLoaders, CoursePeriodsAreActiveLessonsAndBreaksInDayOrder)
{
    // A public period (no lesson, section number above 0) and an inactive
    // lesson stay out; an activated lesson comes in at its place.
    exec(QStringLiteral("insert into school_section_period(id,name,time_type,section_index,is_course,active)"
                        " values(1202,'课间操',2,2,0,1);"
                        "update school_section_period set active=1 where id=501;"
                        "update school_section_period set from_time='08:00',to_time='08:45',"
                        " from_time_bak='08:10',to_time_bak='08:55' where id=201;"));
    TQMemTable periods;
    ASSERT_TRUE(LoadCoursePeriods(api, periods));
    // The break 300 sorts between the morning lesson 204 and the afternoon lesson 301, and the
    // newly activated 501 comes last. Periods 304 to 306 are absent here although they exist, as
    // the time_type query further down shows.
    EXPECT_EQ(ids(periods), (QList<int>{201, 202, 203, 204, 300, 301, 302, 303, 501}));
    EXPECT_EQ(periods.FieldNames(),
              QStringList({"id", "name", "time_type", "section_index", "is_course", "from_time", "to_time",
                           "from_time_bak", "to_time_bak", "active"}));
    // The first row is 201, the one updated above. Its plain and "bak" times were set to different
    // values, so reading one pair in place of the other would fail here.
    periods.First();
    EXPECT_EQ(periods.FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("上午第1节"));
    EXPECT_EQ(periods.FieldByName(QStringLiteral("from_time_bak"))->AsString(), QStringLiteral("08:10"));
    EXPECT_EQ(periods.FieldByName(QStringLiteral("to_time"))->AsString(), QStringLiteral("08:45"));

    // Any where text of our own, still in day order.
    ASSERT_TRUE(LoadPeriodRows(api, periods, QStringLiteral(" time_type = 3 ")));
    // The same table is loaded again, so none of the nine earlier rows may remain. LoadPeriodRows
    // goes by the caller's condition, which is why 304 to 306 now appear.
    EXPECT_EQ(ids(periods), (QList<int>{300, 301, 302, 303, 304, 305, 306}));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(CourseGridLoaders, WeekdaysOfTheWeekOrOfTheLongCycle)
{
    TQMemTable weekdays;
    ASSERT_TRUE(LoadWeekdays(api, weekdays, false));
    EXPECT_EQ(ids(weekdays), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(weekdays.FieldNames(), QStringList({"id", "name", "short_name", "active"}));
    // Locate puts the cursor on weekday 6, and the two field reads below depend on that position.
    ASSERT_TRUE(weekdays.Locate(QStringLiteral("id"), 6));
    EXPECT_EQ(weekdays.FieldByName(QStringLiteral("active"))->AsInteger(), 0); // inactive days come too
    EXPECT_EQ(weekdays.FieldByName(QStringLiteral("short_name"))->AsString(), QStringLiteral("六"));

    // The long cycle has its own ids, 8 to 21, which makes 14 days. Days 1 to 7 from the previous
    // load must be gone.
    ASSERT_TRUE(LoadWeekdays(api, weekdays, true));
    QList<int> cycle;
    for (int id = 8; id <= 21; ++id)
        cycle << id;
    EXPECT_EQ(ids(weekdays), cycle);

    ASSERT_TRUE(LoadWeekdayRows(api, weekdays, QStringLiteral(" active = 1 and id < 8")));
    EXPECT_EQ(ids(weekdays), (QList<int>{1, 2, 3, 4, 5}));
}

TEST_F(CourseGridLoaders, CourseListReplacesWhatTheTableHeld)
{
    exec(QStringLiteral("insert into course_course(id,name,is_public_course) values"
                        " (3001,'语文',0),(3002,'数学',0),(3009,'班会',1);"));
    TQMemTable courses;
    // The table starts with a foreign field and one row, so the load has to replace the structure
    // as well as the data.
    courses.SetFieldDefs({{QStringLiteral("other"), ftInteger}});
    courses.Open();
    courses.AppendRecord({7});
    ASSERT_TRUE(LoadCourseList(api, courses, QStringLiteral("1=1")));
    EXPECT_EQ(courses.FieldNames(), QStringList({"id", "name"}));
    // The row order of the course list is not part of this check, so the ids are sorted before
    // they are compared.
    QList<int> got = ids(courses);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (QList<int>{3001, 3002, 3009}));
    // The narrower condition leaves only 3009; 3001 and 3002 from the load before must not
    // survive.
    ASSERT_TRUE(LoadCourseList(api, courses, QStringLiteral(" is_public_course = 1 ")));
    EXPECT_EQ(ids(courses), QList<int>{3009});
    EXPECT_EQ(courses.FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("班会"));
}

TEST_F(CourseGridLoaders, AFailedQueryAnswersFalse)
{
    TQMemTable periods;
    // The unknown column makes the query itself fail. The loader must report that both by its
    // result and by a message.
    EXPECT_FALSE(LoadPeriodRows(api, periods, QStringLiteral(" no_such_column = 1 ")));
    EXPECT_FALSE(messages.isEmpty());
}

TEST_F(CourseGridLoaders, CellStoreLoadsItsTablesAndNamesTheFixedCourses)
{
    exec(QStringLiteral("insert into course_course(id,name,is_public_course) values(3001,'语文',0);"));
    TCourseCellData store;
    ASSERT_TRUE(store.LoadPeriods());
    ASSERT_TRUE(store.LoadWeekdays(false));
    ASSERT_TRUE(store.LoadCourses());
    // Four morning lessons, the break and three afternoon lessons. Period 501 is not among them,
    // since each test starts from a fresh project.
    EXPECT_EQ(store.Periods().RecordCount(), 8);
    EXPECT_EQ(store.Weekdays().RecordCount(), 7);
    EXPECT_EQ(store.Courses().RecordCount(), 1);

    // Register the lesson cells as the weekday-column layout does.
    store.SetLayout(true, 2, 1);
    const int typeField = store.Periods().FieldIndex(QStringLiteral("time_type"));
    for (int row = 1; row <= store.Periods().RecordCount(); ++row) {
        int periodId = 0;
        // The break has a row but no period to register, so IndexToPeriod answers false for it and
        // the row gets no cells.
        if (!store.IndexToPeriod(row, periodId))
            continue;
        for (int col = 2; col < 2 + store.Weekdays().RecordCount(); ++col) {
            int weeklyId = 0;
            ASSERT_TRUE(store.IndexToWeekday(col, weeklyId));
            // Grid rows start at 1 below the title row while table rows start at 0, hence row - 1.
            store.RegisterCell(periodId, weeklyId, store.Periods().RowValue(row - 1, typeField).toInt());
        }
    }
    // Eight period rows less the break give 7, times all 7 weekdays, inactive ones included: 49
    // cells.
    EXPECT_EQ(store.CellCount(), 7 * 7);
    int p = 0, w = 0;
    // Weekday 1 sits in column 2, the first after the two caption columns, so weekday 3 is in
    // column 4.
    ASSERT_TRUE(store.IdsToIndexes(301, 3, p, w));
    EXPECT_EQ(p, 6); // after the four morning lessons and the break
    EXPECT_EQ(w, 4);
    EXPECT_EQ(store.CellCaption(301, 3), QStringLiteral("星期三\r\n下午第1节"));

    store.SetKindCode(CourseGridKind::DisableFixed);
    // For a fixed course the brush type is the course id itself, and the name set beside it is
    // what DisplayText later returns for the cell.
    store.SetBrushInt(QStringLiteral("disable_type"), 3001);
    store.SetBrushString(QStringLiteral("course_name"), QStringLiteral("语文"));
    QString message;
    TCourseGridData after, before;
    int periodId = 0;
    // ToggleCell takes the weekday index before the period index, the reverse of the order in
    // IdsToIndexes. It hands back the period id it found, here 301 for index 6.
    ASSERT_TRUE(store.ToggleCell(w, p, message, after, before, periodId));
    EXPECT_EQ(periodId, 301);
    EXPECT_EQ(store.DisplayText(after), QStringLiteral("语文"));
    EXPECT_EQ(store.CountRuleCellsByKind(2), 1);

    // The rows go into the caller's table, so a special query like this one doesn't disturb the
    // periods the cells were built on.
    TQMemTable lateAfternoon;
    ASSERT_TRUE(
        store.LoadPeriodsWhere(lateAfternoon, QStringLiteral(" time_type = 3 and section_index > 2 ")));
    EXPECT_EQ(ids(lateAfternoon), (QList<int>{303, 304, 305, 306}));
    EXPECT_EQ(store.Periods().RecordCount(), 8); // its own periods stay
}
