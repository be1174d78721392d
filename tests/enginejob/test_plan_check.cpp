#include "SchoolFixture.h"

#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "engine/job/AutoScheduler.h"
#include "engine/job/LogMemo.h"
#include "engine/job/SchedulerQueries.h"

class PlanCheck : public SchoolFixture
{
protected:
    void SetUp() override
    {
        SchoolFixture::SetUp();
        SetMessageWindows({[](const QString &, const QString &, int) { return 1; },
                           [this](const QString &text, const QString &) { shown << text; }});
    }
    void TearDown() override
    {
        SetMessageWindows({});
        SchoolFixture::TearDown();
    }
    QStringList shown;
    // A school-wide rule (2301) keeping the teachers' lessons on different
    // days, over the given weekdays.
    static QString teacherWeekdayRule(int id, const char *name, QList<int> teachers, QList<int> days)
    {
        QString sql = QStringLiteral("insert into course_mutex(id,name,mutex_type,is_class) "
                                     "values(%1,'%2',2301,0);")
                          .arg(id)
                          .arg(QString::fromUtf8(name));
        for (int t : teachers)
            sql += QStringLiteral("insert into course_mutex_object(order_id,teacher_id) values(%1,%2);")
                       .arg(id)
                       .arg(t);
        for (int day : days)
            sql +=
                QStringLiteral("insert into course_mutex_line(order_id,section_period_id,weekly_id,is_mutex) "
                               "values(%1,0,%2,1);")
                    .arg(id)
                    .arg(day);
        return sql;
    }
    // A merged class as a file may hold it, its lessons in line order.
    static QString insertMerge(int id, const char *line, const char *counts, int active, QList<int> lessons)
    {
        QString sql =
            QStringLiteral(
                "insert into course_class_merge(id,name,merge_class_line,single_qty,continuous_count,"
                "continuous_qty,morning_single_qty,morning_continuous_count,morning_continuous_qty,"
                "evening_single_qty,evening_continuous_count,evening_continuous_qty,sequence,"
                "active) values(%1,'物理,物理','%2',%3,%1,%4);")
                .arg(id)
                .arg(QString::fromUtf8(line), QString::fromLatin1(counts))
                .arg(active);
        for (int lesson : lessons)
            sql +=
                QStringLiteral("insert into course_class_merge_line(order_id,class_hours_id) values(%1,%2);")
                    .arg(id)
                    .arg(lesson);
        return sql;
    }
    // The pre-run check of the regular periods, its lines.
    QStringList checkRegular()
    {
        TAutoScheduler job;
        TStringLogMemo memo;
        job.SetLogMemo(&memo);
        TScheduleRequest regular;
        regular.Options.RegularEnabled = true;
        job.SetRequest(regular);
        job.CheckBeforeRun();
        return memo.Lines();
    }
};

TEST_F(PlanCheck, NothingWrongWithAPlanThatFits)
{
    addSmallSchool();
    TRemoteApi api;
    EXPECT_FALSE(CheckClassHoursData(api));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().contains(QStringLiteral("没发现任何问题")));
}

TEST_F(PlanCheck, ReportsNegativeSinglesAndClassesOverTheirSlots)
{
    addSmallSchool();
    // Lesson 5001 (1班 语文, 5 periods): two blocks of three.
    exec(QStringLiteral("update course_class_hours set continuous_count=2, continuous_qty=3 where id=5001;"));
    // 2班 loses ten cells: 25 slots for 30 planned periods. A school-wide
    // cell costs both classes one slot. A '%' in its name stays as typed.
    QString sql =
        QStringLiteral("update school_class set name='2%4班' where id=2002;"
                       "insert into course_disable(id,name,disable_type) values(7002,'2班禁排',1002);"
                       "insert into course_disable_object(id,order_id,class_id) values(7102,7002,2002);"
                       "insert into course_disable_line(id,order_id,section_period_id,weekly_id,is_schedule) "
                       "values(7300,1,303,5,1);");
    int line = 7301;
    for (int day = 1; day <= 5; ++day)
        for (int period : {302, 303})
            sql += QStringLiteral(
                       "insert into course_disable_line(id,order_id,section_period_id,weekly_id,is_schedule) "
                       "values(%1,7002,%2,%3,1);")
                       .arg(line++)
                       .arg(period)
                       .arg(day);
    exec(sql);
    TRemoteApi api;
    QStringList lines;
    ASSERT_TRUE(CollectClassHoursProblems(api, lines));
    EXPECT_EQ(lines,
              QStringList({QStringLiteral("1班: [教师1,语文]正课课时5,连堂次数:2,连堂节数:3,单堂节:-1有误"),
                           QStringLiteral("2%4班: 正课总课时30,班级排位24,有误")}));
    EXPECT_TRUE(CheckClassHoursData(api));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(QStringLiteral("● 1班: ")));
}

// Three over-full classes whose plan rows are not stored class by class:
// each class is named once per kind, in class order, its row faults first.
TEST_F(PlanCheck, NamesEachOverFullClassOncePerKindInClassOrder)
{
    addSmallSchool();
    exec(QStringLiteral(
        "update res_config set keyvalue='1' where keyname='asmorningsessioncountselfstudy';"
        "insert into school_class(id,name,complete_name,grade_id,sequence) "
        "values(2003,'3班','初一3班',1001,3);"
        // 3班 (rows stored before the others): 40 regular periods in 35
        // cells, and a morning block longer than its one period.
        "insert into course_class_hours(id,name,class_id,course_all_name,teacher_all_name,weekly_class_hours,"
        "morning_weekly_class_hours,morning_continuous_count,morning_continuous_qty) values"
        "(4990,'4990',2003,'数学','教师2',40,0,0,0),(4991,'4991',2003,'英语','教师3',0,1,1,2);"
        // 1班 (a row stored after 2班's): 36 regular periods.
        "insert into "
        "course_class_hours(id,name,class_id,course_all_name,teacher_all_name,weekly_class_hours) "
        "values(5100,'5100',2001,'物理','教师4',6);"
        // 2班: six morning periods in five mornings.
        "update course_class_hours set morning_weekly_class_hours=3 where id in (5007,5008);"));
    TRemoteApi api;
    QStringList lines;
    ASSERT_TRUE(CollectClassHoursProblems(api, lines));
    EXPECT_EQ(lines,
              QStringList({QStringLiteral("1班: 正课总课时36,班级排位35,有误"),
                           QStringLiteral("2班: 早读总课时6,班级排位5,有误"),
                           QStringLiteral("3班: [教师3,英语]早读课时1,连堂次数:1,连堂节数:2,单堂节:-1有误"),
                           QStringLiteral("3班: 正课总课时40,班级排位35,有误")}));
}

TEST_F(PlanCheck, CheckBeforeRunSummarisesEachPeriodTypeFirst)
{
    addSmallSchool();
    exec(QStringLiteral("update course_class_hours set continuous_count=2, continuous_qty=2 where id=5001;"
                        "update course_class_hours set continuous_count=3, continuous_qty=2 where id=5002;"));
    TAutoScheduler job;
    TStringLogMemo memo;
    job.SetLogMemo(&memo);
    job.CheckBeforeRun();
    // Only the period types the run would schedule are checked.
    EXPECT_TRUE(memo.Lines().filter(QStringLiteral("[正课]")).isEmpty());
    memo.Clear();
    TScheduleRequest regular;
    regular.Options.RegularEnabled = true;
    job.SetRequest(regular);
    job.CheckBeforeRun();
    const QStringList lines = memo.Lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("● [正课]基础数据异常."));
    // Spare cells are information, not a fault; the class is named once.
    EXPECT_TRUE(lines.contains(QStringLiteral("[正课]初一1班 ，排课位数35，总课时30，空余5节")));
    EXPECT_TRUE(lines.contains(QStringLiteral("[正课]初一1班 语文 配置合法（连堂2×2=4，单堂1，总5）")));
    EXPECT_TRUE(lines.contains(QStringLiteral("[正课]初一1班 数学 连堂3×2=6 > 总课时5")));
}

TEST_F(PlanCheck, CheckBeforeRunCallsOnlyWhatCannotBeScheduledAbnormal)
{
    addSmallSchool();
    TAutoScheduler job;
    TStringLogMemo memo;
    job.SetLogMemo(&memo);
    TScheduleRequest regular;
    regular.Options.RegularEnabled = true;
    job.SetRequest(regular);
    job.CheckBeforeRun();
    // A plan with fewer periods than cells is a normal school.
    EXPECT_EQ(memo.Lines().value(0), QStringLiteral("● [正课]基础数据正常."));
    EXPECT_TRUE(memo.Lines().filter(QStringLiteral("异常")).isEmpty())
        << memo.Lines().join('\n').toStdString();
    // 1班 loses 25 of its 35 cells: 10 left for 30 periods.
    QString sql =
        QStringLiteral("insert into course_disable(id,name,disable_type) values(7002,'1班禁排',1002);"
                       "insert into course_disable_object(id,order_id,class_id) values(7102,7002,2001);");
    int line = 7301;
    for (int day = 1; day <= 5; ++day)
        for (int period : {201, 202, 203, 204, 301})
            sql += QStringLiteral("insert into course_disable_line(id,order_id,section_period_id,weekly_id,"
                                  "is_schedule) values(%1,7002,%2,%3,1);")
                       .arg(line++)
                       .arg(period)
                       .arg(day);
    exec(sql);
    memo.Clear();
    job.CheckBeforeRun();
    EXPECT_EQ(memo.Lines().value(0), QStringLiteral("● [正课]基础数据异常."));
    EXPECT_EQ(memo.Lines().filter(QStringLiteral("，异常")).size(), 1)
        << memo.Lines().join('\n').toStdString();
}

// A teacher is checked against the cells where one of her lessons may
// stand, as a class is against the cells left after its forbidden ones.
TEST_F(PlanCheck, CheckBeforeRunNamesATeacherWithMorePeriodsThanFreeCells)
{
    addSmallSchool();
    teacherOneWithThirteenPeriodsInTwelveCells();
    TAutoScheduler job;
    TStringLogMemo memo;
    job.SetLogMemo(&memo);
    TScheduleRequest regular;
    regular.Options.SetAllRuleSwitches(true);
    regular.Options.RegularEnabled = true;
    job.SetRequest(regular);
    job.CheckBeforeRun();
    const QStringList lines = memo.Lines();
    EXPECT_EQ(lines.value(0), QStringLiteral("● [正课]基础数据异常.")) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("，异常")),
              QStringList{QStringLiteral("[正课]教师1 ，排课位数12，总课时13，异常")})
        << lines.join('\n').toStdString();
}

// 教师1 (语文) and 教师2 (数学) teach five periods in each class, at most two
// a day: each needs three days, and a school-wide rule over the whole week
// leaves them five. 教师3 and 教师4 kept apart on Monday and Tuesday only
// have the rest of the week.
TEST_F(PlanCheck, CheckBeforeRunNamesAWeekdayRuleNoWeekCanKeep)
{
    addSmallSchool();
    exec(teacherWeekdayRule(7600, "语文数学不同天", {3001, 3002}, {1, 2, 3, 4, 5}) +
         teacherWeekdayRule(7601, "物理英语不同天", {3003, 3004}, {1, 2}));
    TAutoScheduler job;
    TStringLogMemo memo;
    job.SetLogMemo(&memo);
    TScheduleRequest regular;
    regular.Options.SetAllRuleSwitches(true);
    regular.Options.RegularEnabled = true;
    job.SetRequest(regular);
    job.CheckBeforeRun();
    const QStringList lines = memo.Lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("● [工作日互斥]基础数据异常.")))
        << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("[工作日互斥]【")),
              QStringList{QStringLiteral(
                  "[工作日互斥]【语文数学不同天】互斥双方至少需要6个互斥工作日，规则只有5个，异常")})
        << lines.join('\n').toStdString();
}

// 教师5 (历史 and 地理 of 1班, four periods each, at most two a day) may
// teach on Thursday and Friday only, 教师6 (2班, four and three periods) on
// Wednesday to Friday: a school-wide rule over the whole week keeps them on
// different days. Two days each would do, but 教师5 needs both of hers,
// which leaves 教师6 one day for seven periods. The check names the rule,
// and the run names it for each period it leaves out.
TEST_F(PlanCheck, CheckBeforeRunAndTheRunNameAWeekdayRuleTheFreeDaysCannotKeep)
{
    addSmallSchool();
    exec(QStringLiteral("update course_class_hours set weekly_class_hours=4 where id in (5005,5006,5011);"
                        "update course_class_hours set weekly_class_hours=3 where id=5012;") +
         teacherWeekdayRule(7600, "教师5教师6不同天", {3005, 3006}, {1, 2, 3, 4, 5}));
    const std::initializer_list<int> all{201, 202, 203, 204, 301, 302, 303};
    allowOnly(1006, "teacher_id", 3005, 4, 5, all);
    allowOnly(1006, "teacher_id", 3006, 3, 5, all);
    auto day = [this](int id) {
        return value(QStringLiteral("select name from school_section_weekly where id=%1").arg(id)).toString();
    };
    const QString rule =
        QStringLiteral("【教师5教师6不同天】教师5可排%1、%2，教师6可排%3、%4、%5，互斥双方的工作日分不开")
            .arg(day(4), day(5), day(3), day(4), day(5));
    TAutoScheduler job;
    TStringLogMemo memo;
    job.SetLogMemo(&memo);
    job.SetRequest(twoClassRequest());
    job.CheckBeforeRun();
    const QStringList checked = memo.Lines();
    EXPECT_TRUE(checked.contains(QStringLiteral("● [工作日互斥]基础数据异常.")))
        << checked.join('\n').toStdString();
    EXPECT_EQ(checked.filter(QStringLiteral("[工作日互斥]【")),
              QStringList{QStringLiteral("[工作日互斥]%1，异常").arg(rule)})
        << checked.join('\n').toStdString();
    memo.Clear();
    job.Execute();
    const QStringList missing = memo.Lines().filter(QStringLiteral("未排课"));
    ASSERT_FALSE(missing.isEmpty()) << memo.Lines().join('\n').toStdString();
    int named = 0;
    for (const QString &line : missing) {
        if (!line.startsWith(QStringLiteral("    ●")))
            continue;
        ++named;
        EXPECT_TRUE(line.contains(QStringLiteral("（工作日互斥") + rule + QStringLiteral("）.")))
            << line.toStdString();
    }
    EXPECT_GT(named, 0) << memo.Lines().join('\n').toStdString();
}

TEST_F(PlanCheck, CheckBeforeRunNamesEveryActiveMergedClassWithoutPeriods)
{
    addSmallSchool();
    // Files written before the editor refused them: merged classes of the
    // two classes' 物理 (5004, 5010) with their counts as stored.
    struct TMerge {
        int Id;
        const char *Line;
        const char *Counts; // the nine counts in the record's order
        int Active;
        int Course; // the two classes' lessons of this course (0..5)
    };
    const TMerge merges[] = {
        {8001, "物理,初一,1班|物理,初一,2班", "0,0,0,0,0,0,0,0,0", 1, 3},
        {8002, "", "0,0,0,0,0,0,0,0,0", 1, 0},                            // named by its name
        {8003, "历史,初一,1班|历史,初一,2班", "0,2,0,0,0,0,0,0,0", 1, 4}, // blocks of no length
        {8004, "inactive", "0,0,0,0,0,0,0,0,0", 0, 3},
        {8005, "blocks", "0,1,2,0,0,0,0,0,0", 1, 1},
        {8006, "morning", "0,0,0,1,0,0,0,0,0", 1, 2},
        {8007, "evening", "0,0,0,0,0,0,0,1,2", 1, 5},
    };
    QString sql;
    for (const TMerge &m : merges)
        sql += insertMerge(m.Id, m.Line, m.Counts, m.Active, {5001 + m.Course, 5007 + m.Course});
    exec(sql);
    const QStringList lines = checkRegular();
    EXPECT_EQ(lines.value(0), QStringLiteral("● [合班走班课]基础数据异常."));
    EXPECT_EQ(lines.filter(QStringLiteral("[合班走班课]")),
              QStringList({QStringLiteral("● [合班走班课]基础数据异常."),
                           QStringLiteral("[合班走班课]物理,初一,1班|物理,初一,2班 ，节数合计为0，异常"),
                           QStringLiteral("[合班走班课]物理,物理 ，节数合计为0，异常"),
                           QStringLiteral("[合班走班课]历史,初一,1班|历史,初一,2班 "
                                          "，连堂次数【2】设置连堂第次节数必须不为0，异常"),
                           QStringLiteral("[合班走班课]历史,初一,1班|历史,初一,2班 ，节数合计为0，异常")}))
        << lines.join('\n').toStdString();
    // The period types keep their own summaries.
    EXPECT_TRUE(lines.contains(QStringLiteral("● [正课]基础数据正常.")));
}

TEST_F(PlanCheck, CheckBeforeRunNamesMergedClassesARunWouldDropOrCut)
{
    addSmallSchool();
    // Written by SQL, around the editor. Lessons: 1班 5001..5006 and 2班
    // 5007..5012, courses 语文 数学 英语 物理 历史 地理.
    exec(QStringLiteral("update course_class_hours set weekly_class_hours=0 where id=5012;"
                        "update course_class_hours_line set teacher_id=0 where order_id=5009;") +
         insertMerge(8101, "物理,初一,1班|物理,初一,2班", "1,0,0,0,0,0,0,0,0", 1, {5004, 5010}) +
         // A lesson of the first one: the run leaves it out, one lesson is left.
         insertMerge(8102, "物理,初一,2班|历史,初一,1班", "1,0,0,0,0,0,0,0,0", 1, {5010, 5005}) +
         insertMerge(8103, "语文,初一,1班|语文,初一,2班", "1,1,0,0,0,0,0,0,0", 1, {5001, 5007}) +
         // A plan row gone, one with no period, one without a teacher.
         insertMerge(8104, "数学,初一,1班|x", "1,0,0,0,0,0,0,0,0", 1, {5002, 5999}) +
         insertMerge(8105, "地理,初一,1班|地理,初一,2班", "1,0,0,0,0,0,0,0,0", 1, {5006, 5012}) +
         insertMerge(8106, "数学,初一,2班|英语,初一,2班", "1,0,0,0,0,0,0,0,0", 1, {5008, 5009}) +
         // Inactive ones take no lesson and are not checked.
         insertMerge(8107, "inactive", "0,0,0,0,0,0,0,0,0", 0, {5004, 5010}));
    const QString taken =
        QStringLiteral("[合班走班课]物理,初一,2班|历史,初一,1班 ，【物理,初一,2班】已在合班[物理,"
                       "初一,1班|物理,初一,2班]中，异常");
    EXPECT_EQ(checkRegular().filter(QStringLiteral("[合班走班课]")),
              QStringList({QStringLiteral("● [合班走班课]基础数据异常."), taken,
                           QStringLiteral("[合班走班课]语文,初一,1班|语文,初一,2班 "
                                          "，连堂次数【1】设置连堂第次节数必须不为0，异常"),
                           QStringLiteral("[合班走班课]数学,初一,1班|x ，有课时已不在授课计划中，异常"),
                           QStringLiteral(
                               "[合班走班课]地理,初一,1班|地理,初一,2班 ，【地理,初一,2班】周课时为0，异常"),
                           QStringLiteral("[合班走班课]数学,初一,2班|英语,初一,2班 "
                                          "，【英语,初一,2班】缺少任课教师或课程，不在排课课时中，异常")}));
    // The first one alone is whole.
    exec(QStringLiteral("delete from course_class_merge where id>8101;"
                        "delete from course_class_merge_line where order_id>8101;"));
    EXPECT_EQ(checkRegular().filter(QStringLiteral("[合班走班课]")), QStringList());
}

TEST_F(PlanCheck, LockStatesOfClasses)
{
    addSmallSchool();
    TQMemTable rows;
    for (const char *f : {"dept_id", "grade_id", "class_id", "img_state"})
        rows.AddField(QString::fromLatin1(f), ftInteger);
    rows.Open();
    rows.AppendRecord({1001, 1001, 2001, 0});
    rows.AppendRecord({1001, 1001, 2001, 0});
    rows.AppendRecord({1001, 1001, 2002, 0});
    rows.SetRecNo(3);
    TRemoteApi api;
    // The node of the current row: class 2002 alone.
    ASSERT_TRUE(SetLockStateByTreeNode(api, rows, 1, QStringLiteral("class_id")));
    EXPECT_EQ(value(QStringLiteral("select group_concat(id) from school_class where is_locked=1")).toString(),
              QStringLiteral("2002"));
    MarkLockedRows(rows, QStringLiteral("class_id"));
    EXPECT_EQ(rows.RecNo(), 3);
    QList<int> states;
    for (int r = 0; r < rows.RecordCount(); ++r)
        states << rows.RowValue(r, 3).toInt();
    EXPECT_EQ(states, QList<int>({1, 1, 3}));
    ASSERT_TRUE(SetLockState(api, rows, 1, QStringLiteral("class_id")));
    EXPECT_EQ(value(QStringLiteral("select count(*) from school_class where is_locked=1")).toInt(), 2);
}

// What the run names impossible before its search, the check names first:
// 1班 语文 may stand only in the first two periods of Monday and Tuesday,
// four cells for five periods, though five singles fit five days.
TEST_F(PlanCheck, CheckBeforeRunNamesWhatTheRunWillFindImpossible)
{
    addSmallSchool();
    allowOnly(1003, "class_hours_id", 5001, 1, 2, {201, 202});
    TAutoScheduler job;
    TStringLogMemo memo;
    job.SetLogMemo(&memo);
    job.SetRequest(twoClassRequest());
    job.CheckBeforeRun();
    const QStringList checked = memo.Lines();
    EXPECT_EQ(checked.value(0), QStringLiteral("● [正课]基础数据异常.")) << checked.join('\n').toStdString();
    memo.Clear();
    job.Execute();
    const QStringList named = memo.Lines().filter(QStringLiteral("⚠"));
    ASSERT_EQ(named.size(), 1) << memo.Lines().join('\n').toStdString();
    EXPECT_EQ(checked.filter(QStringLiteral("⚠")), named) << checked.join('\n').toStdString();
}
