#include "SchoolFixture.h"

#include "core/remote/RemoteApi.h"
#include "core/settings/Settings.h"
#include "engine/job/RuleStoreLoader.h"
#include "engine/job/SchedulerQueries.h"
#include "engine/rules/ClassManager.h"

using Loader = SchoolFixture;

TEST(SchedulerQueries, WeekdaysByWeekType)
{
    const std::pair<const char *, const char *> cases[] = {
        {"weekly", " active = 1  and id < 8   order by id"},
        {"weekend", " active = 1  and id > 7   order by id"},
        {"", " active = 1   order by id"},
        {"both", " active = 1   order by id"}};
    for (const auto &[type, expected] : cases) {
        QString where, fields;
        BuildWeekdayQueryFor(QString::fromLatin1(type), where, fields);
        EXPECT_EQ(where, QString::fromLatin1(expected)) << type;
        EXPECT_EQ(fields, QStringLiteral("id,name,short_name,active"));
    }
}

TEST_F(Loader, FetchesTheTwentyTablesInOneBatch)
{
    addSmallSchool();
    TSettings::Load(); // "weekly": ids below 8
    TRemoteApi api;
    TScheduleTables t;
    QString msg;
    ASSERT_TRUE(FetchScheduleTables(api, t, QStringLiteral("schedule_type = 1"), QStringLiteral("1 = 1"),
                                    QStringLiteral("1 = 1"), QStringLiteral("disable_type IN (1001,1002)"),
                                    &msg))
        << msg.toStdString();
    for (TQMemTable *table : t.All())
        EXPECT_TRUE(table->Active());
    EXPECT_EQ(t.Periods.RecordCount(), 7);
    EXPECT_EQ(t.Weekdays.RecordCount(), 5);
    EXPECT_EQ(t.Classes.RecordCount(), 2);
    EXPECT_EQ(t.ClassHoursLines.RecordCount(), 12);
    EXPECT_EQ(t.Lessons.RecordCount(), 12); // one row per lesson
}

TEST_F(Loader, ReadsALessonsOwnColumnsOnceWhateverItsLines)
{
    addSmallSchool();
    // Lesson 5002 (1班 数学) gets two more lines, one of them without a
    // teacher (not loaded); its hours, blocks and texts stand once, on the
    // lesson. Lesson 5013 has only a line without a course.
    exec(QStringLiteral(
        "update course_class_hours set weekly_class_hours=6,morning_weekly_class_hours=1,"
        "evening_weekly_class_hours=2,continuous_count=1,continuous_qty=2,evening_continuous_count=1,"
        "evening_continuous_qty=2,is_multiple_weeks=1,place_all_name='实验室',"
        "teacher_all_name='教师2,教师5' where id=5002;"
        "insert into course_class_hours_line(id,order_id,course_id,teacher_id,week_num) values"
        "(6100,5002,4002,3005,1),(6101,5002,4002,0,0);"
        "insert into course_class_hours(id,name,class_id,course_all_name,teacher_all_name,weekly_class_hours)"
        " values(5013,'5013',2002,'音乐','教师6',1);"
        "insert into course_class_hours_line(id,order_id,course_id,teacher_id) values(6102,5013,0,3006);"));
    engine::TClassManager store;
    ASSERT_TRUE(LoadScheduleData(store, QStringLiteral("disable_type IN (1001,1002)"),
                                 QStringLiteral("1 = 1"), QStringLiteral("1 = 1"), QStringLiteral("1 = 0")));

    EXPECT_EQ(store.GetLessonEntryMap().size(), 12u);
    engine::TCourseInfo info;
    ASSERT_TRUE(store.TryGetLessonInfo(5002, info));
    EXPECT_EQ(info.ClassName, "1班");
    EXPECT_EQ(info.ClassFullName, "初一1班");
    EXPECT_EQ(info.CourseName, "数学");
    EXPECT_EQ(info.TeacherNames, "教师2,教师5");
    EXPECT_EQ(info.PlaceNames, "实验室");
    EXPECT_TRUE(info.IsMultiWeek);
    engine::TCourseEntry entry;
    ASSERT_TRUE(store.TryGetCourseEntry(5002, entry));
    EXPECT_EQ(entry, (engine::TCourseEntry{1, 6, 2}));
    engine::TConsecutiveReq req;
    ASSERT_TRUE(store.TryGetConsecutiveReq(5002, req));
    EXPECT_EQ(req, (engine::TConsecutiveReq{1, 2, 0, 0, 1, 2}));
    const engine::TIntSet *teachers = store.FindLessonTeachers(5002);
    ASSERT_NE(teachers, nullptr);
    EXPECT_EQ(*teachers, (engine::TIntSet{3002, 3005}));
    engine::TClassInfo *classInfo = nullptr;
    ASSERT_TRUE(store.TryGetClassInfo(2001, classInfo));
    EXPECT_EQ(classInfo->GradeName, "初一");
    EXPECT_FALSE(store.TryGetLessonInfo(5013, info));
    // Lessons keep the order of their first lines.
    const std::vector<int32_t> first{5001, 5002, 5003, 5004, 5005, 5006};
    EXPECT_EQ(std::vector<int32_t>(classInfo->LessonOrder.begin(), classInfo->LessonOrder.begin() + 6),
              first);
}

namespace
{

bool HasGroup(const engine::TClassManager &store, std::initializer_list<int> kinds,
              std::initializer_list<int32_t> lessons)
{
    for (const auto &g : store.MutexGroups) {
        uint32_t bits = 0;
        for (int k : kinds)
            bits |= 1u << k;
        if (g->WeekKinds != bits || int(g->Lessons.Count()) != int(lessons.size()))
            continue;
        bool all = true;
        for (int32_t l : lessons)
            all = all && g->Lessons.Contains(l);
        if (all)
            return true;
    }
    return false;
}

} // namespace

TEST_F(Loader, BuildsTheRuleStoreFromTheProject)
{
    addSmallSchool();
    QString sql = QStringLiteral(
        // Lesson 5002 (1班 数学) has a second teacher, 教师5, on odd weeks.
        // 教师7 has one every-week lesson and one odd-week lesson.
        "insert into course_teacher(id,name) values(3007,'教师7');"
        "insert into course_class_hours_line(id,order_id,course_id,teacher_id,week_num) values"
        "(6100,5002,4002,3005,1),(6101,5003,4003,3007,0),(6102,5004,4004,3007,1);"
        // School-wide: Monday first period plainly, Tuesday first period for a course (is_schedule 2).
        "insert into course_disable_line(id,order_id,section_period_id,weekly_id,is_schedule) values"
        "(7400,1,201,1,1),(7401,1,201,2,4001);"
        // 教师2 may not teach on Friday's first period; a line with is_schedule 2 is ignored.
        "insert into course_disable(id,name,disable_type) values(7003,'教师2禁排',1006);"
        "insert into course_disable_object(id,order_id,teacher_id) values(7103,7003,3002);"
        "insert into course_disable_line(id,order_id,section_period_id,weekly_id,is_schedule) values"
        "(7402,7003,201,5,1),(7403,7003,202,5,2);"
        // A teacher mutex rule with is_global 2 adds nothing; a global one
        // groups 教师3's lessons.
        "insert into course_mutex(id,name,mutex_type,is_global,is_group) "
        "values(7004,'无效',2001,2,0),(7005,'全局',2001,1,0);"
        "insert into course_mutex_object(id,order_id,group_index,teacher_id) "
        "values(7104,7004,0,3004),(7105,7005,0,3003);"
        // 教师4 not on Monday and Tuesday together (a weekday rule, per
        // class); 教师1's first periods exclude his last afternoon periods.
        "insert into course_mutex(id,name,mutex_type,is_global,is_group,is_class) "
        "values(7007,'工作日',2301,0,0,1),(7008,'时段组',2201,0,0,0);"
        "insert into course_mutex_object(id,order_id,group_index,teacher_id) "
        "values(7107,7007,0,3004),(7108,7008,0,3001);"
        "insert into course_mutex_line(id,order_id,group_index,section_period_id,weekly_id,is_mutex) values"
        "(7207,7007,0,0,1,1),(7208,7007,0,0,2,1),(7209,7008,1,201,1,1),(7210,7008,2,303,1,1);"
        // 教师1 teaches at most 3 periods on Wednesdays.
        "insert into course_limit(id,name,limit_type,weekly_max_count) values(7006,'限制',3001,3);"
        "insert into course_limit_object(id,order_id,teacher_id) values(7106,7006,3001);"
        "insert into course_limit_line(id,order_id,weekly_id,is_limit) values(7206,7006,3,1);"
        // A hand-fixed lesson and a kept scheduled row of another class.
        "insert into course_timetable(id,schedule_type,class_id,section_period_id,weekly_id,class_hours_id) "
        "values"
        "(900,1,2001,202,2,5001),(901,2,2002,203,3,5010);"
        // One period more in the settings than active period rows.
        "update res_config set keyvalue='5' where keyname='asmorningsessioncount';");
    exec(sql);
    engine::TClassManager store;
    ASSERT_TRUE(LoadScheduleData(store, QStringLiteral("disable_type IN (1001,1002,1006)"),
                                 QStringLiteral("1 = 1"), QStringLiteral("1 = 1"),
                                 QStringLiteral("schedule_type = 1 OR schedule_type = 2")));

    EXPECT_EQ(store.DayCount, 5);
    EXPECT_EQ(store.PeriodsPerDay, 8);
    int32_t id = 0;
    EXPECT_TRUE(store.TryGetPeriodId(7, id));
    EXPECT_EQ(id, 303);
    EXPECT_FALSE(store.TryGetPeriodId(8, id)); // no row left for period 8
    std::string label;
    ASSERT_TRUE(store.TryGetPeriodLabel(301, label));
    EXPECT_EQ(label, "下午第1节");
    EXPECT_EQ(store.GetClassCount(), 2);

    // Two lines, one lesson: registered once, under both teachers.
    EXPECT_EQ(store.GetLessonEntryMap().size(), 12u);
    const engine::TIntSet *teachers = store.FindLessonTeachers(5002);
    ASSERT_NE(teachers, nullptr);
    EXPECT_EQ(teachers->Count(), 2);
    EXPECT_TRUE(HasGroup(store, {2}, {5002, 5008}));          // 教师2: 数学 in both classes
    EXPECT_TRUE(HasGroup(store, {2}, {5005, 5006}));          // 教师5 every week
    EXPECT_TRUE(HasGroup(store, {2, 0}, {5005, 5006, 5002})); // and with the odd-week lesson
    EXPECT_TRUE(HasGroup(store, {2, 0}, {5003, 5004}));       // 教师7
    EXPECT_FALSE(HasGroup(store, {2}, {5003}));
    EXPECT_TRUE(HasGroup(store, {2}, {5003, 5009})); // 教师3's own lessons, and the global rule's group

    EXPECT_TRUE(store.IsSchoolForbidden(1, 1));
    EXPECT_TRUE(store.IsSchoolForbidden(2, 1));
    EXPECT_EQ(store.GetSchoolSlotLabel(201, 2), "全校公共\r\n语文");
    int32_t rule = 0, kind = 0;
    EXPECT_TRUE(store.GetForbiddenReason(5002, 5, 1, rule, kind));
    EXPECT_EQ(rule, 7003);
    EXPECT_EQ(kind, 1006);
    EXPECT_FALSE(store.GetForbiddenReason(5002, 5, 2, rule, kind));
    EXPECT_EQ(store.GetDisableRuleName(7003, 1006), "教师2禁排");

    EXPECT_EQ(store.GetMutexRuleName(7004, 2001), "");
    EXPECT_EQ(store.GetMutexRuleName(7005, 2101), "全局");
    // The global rule's group says where it came from; the teachers' own do not.
    int fromRule = 0;
    for (const auto &g : store.MutexGroups) {
        if (g->RuleId == 0) {
            EXPECT_EQ(g->Kind, 0);
            continue;
        }
        ++fromRule;
        EXPECT_EQ(g->RuleId, 7005);
        EXPECT_EQ(g->Kind, 2101);
        EXPECT_TRUE(g->Lessons.Contains(5003) && g->Lessons.Contains(5009));
    }
    EXPECT_EQ(fromRule, 1);
    int weekdayRules = 0, slotGroupRules = 0;
    for (const auto &e : store.Exclusions) {
        if (e->Kind == 2301 && e->Form == 4 && e->Days.Count() == 2)
            ++weekdayRules;
        if (e->Kind == 2201 && e->Form == 3 && e->SlotGroups.size() == 2)
            ++slotGroupRules;
    }
    EXPECT_EQ(weekdayRules, 2); // one per class of 教师4's lessons
    EXPECT_EQ(slotGroupRules, 1);
    EXPECT_EQ(store.GetMutexRuleName(7007, 2301), "工作日");

    const engine::TLimitKey teacherOne{3001, 3001};
    EXPECT_EQ(store.LimitDayCaps[teacherOne][3], 3);

    EXPECT_TRUE(store.IsFixedAt(5001, 2, 2));
    const engine::TSlotSet *placed = nullptr;
    EXPECT_TRUE(store.TryGetPlacedSlots(5010, engine::ptRegular, placed));
}

TEST_F(Loader, ReadsEachPlacesClassCapacity)
{
    addSmallSchool();
    exec(QStringLiteral(
        "insert into course_place(id,name,class_max_count) values(8801,'实验室',2),(8802,'操场',0);"
        "insert into course_class_hours_line(id,order_id,course_id,teacher_id,place_id) values"
        "(6200,5002,4002,3005,8801),(6201,5003,4003,3005,8802);"));
    engine::TClassManager store;
    ASSERT_TRUE(LoadScheduleData(store, QStringLiteral("1 = 1"), QStringLiteral("1 = 1"),
                                 QStringLiteral("1 = 1"), QStringLiteral("1 = 1")));
    int32_t capacity = 0;
    EXPECT_TRUE(store.TryGetPlaceCapacity(8801, capacity));
    EXPECT_EQ(capacity, 2);
    // No capacity given: no bound.
    EXPECT_FALSE(store.TryGetPlaceCapacity(8802, capacity));
}
