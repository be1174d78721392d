// Exam schedules and items: the table shape, the schedule checks and
// writes, the items a smaller schedule drops, the delete with items, the
// item checks and upsert, and the tree of the item view.
#include "ExamFixture.h"

#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "timetable/exam/ExamItems.h"
#include "timetable/exam/ExamLayout.h"
#include "timetable/exam/ExamSchedules.h"

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}
} // namespace

TEST(ExamLayout, PartsRowsAndLabels)
{
    const TExamCounts c{2, 1, 0};
    EXPECT_EQ(c.Total(), 3);
    struct {
        int Row, Part;
    } rows[] = {{0, epNone}, {1, epMorning}, {2, epMorning}, {3, epAfternoon}, {4, epNone}};
    for (const auto &r : rows)
        EXPECT_EQ(ExamPartOfRow(c, r.Row), r.Part) << r.Row;
    int first, last;
    ASSERT_TRUE(ExamPartRows(c, epAfternoon, first, last));
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 3);
    EXPECT_FALSE(ExamPartRows(c, epEvening, first, last));
    EXPECT_EQ(VerticalText(S("上午")), S("上\n午\n"));
    EXPECT_EQ(ExamSessionLabel(3), S("第3场"));
    EXPECT_EQ(ExamCellText(S("A1"), S("08:00"), S("09:30")), S("A1\r\n08:00~09:30"));
    EXPECT_EQ(ExamSessionWhere(c), S("1=1 and ((time_type = 1 and session_index <= 2) or (time_type = 2 and "
                                     "session_index <= 1)) order by time_type,session_index"));
}

class ExamSchedules : public ExamFixture
{
protected:
    TExamSchedule defaults() const
    {
        TExamSchedule s;
        s.Name = S("期中考试");
        s.StartDate = QDate::currentDate();
        s.EndDate = s.StartDate.addDays(2);
        return s;
    }
    TRemoteApi api;
};

TEST_F(ExamSchedules, RefusalsOfASave)
{
    storeSchedule(1, S("期末考试"), 3, 2, 1, 0);
    const QString dayText =
        S("考试日程开始日期【%1】与结束日期【%2】相隔天数与考试天数【3】不一致，请重新输入");
    struct TCase {
        const char *Label;
        std::function<void(TExamSchedule &)> Change;
        QString OldName;
        QString Expected;
    } cases[] = {
        {"defaults pass", [](TExamSchedule &) {}, {}, {}},
        {"empty name", [](TExamSchedule &s) { s.Name = S("  "); }, {}, BulletLine(S("考试日程名称"))},
        {"duplicate name",
         [](TExamSchedule &s) { s.Name = S(" 期末考试 "); },
         {},
         BulletLine(S("考试日程名称已存在，请重新输入"))},
        {"own name when edited", [](TExamSchedule &s) { s.Name = S("期末考试"); }, S("期末考试"), {}},
        {"start moved, days kept",
         [](TExamSchedule &s) { s.StartDate = s.StartDate.addDays(1); },
         {},
         QStringLiteral("DAYS")},
    };
    for (const TCase &c : cases) {
        api.EditMode = !c.OldName.isEmpty();
        TExamSchedule s = defaults();
        c.Change(s);
        QString expected = c.Expected;
        if (expected == QLatin1String("DAYS"))
            expected = BulletLine(dayText.arg(ExamDateText(s.StartDate), ExamDateText(s.EndDate)));
        EXPECT_EQ(ExamScheduleRefusals(api, s, c.OldName), expected) << c.Label;
    }
    // Every failing check is listed at once.
    TExamSchedule both = defaults();
    both.Name.clear();
    both.Days = 5;
    EXPECT_EQ(ExamScheduleRefusals(api, both, {}).count(S("● ")), 2);
}

TEST_F(ExamSchedules, InsertThenUpdate)
{
    TExamSchedule s = defaults();
    s.Active = true;
    const int id = SaveExamSchedule(api, s, {});
    ASSERT_GT(id, 0);
    EXPECT_EQ(
        value(
            S("select name||'|'||start_date||'|'||end_date||'|'||days||'|'||morning_sessions||'|'||"
              "afternoon_sessions||'|'||evening_sessions||'|'||active from course_exam_schedule where id=%1")
                .arg(id))
            .toString(),
        S("期中考试|%1|%2|3|2|1|0|1").arg(ExamDateText(s.StartDate), ExamDateText(s.EndDate)));
    s.Id = id;
    s.Name = S("期中考试二");
    s.Counts.Evening = 2;
    EXPECT_EQ(SaveExamSchedule(api, s, {}), id);
    EXPECT_EQ(count(S("course_exam_schedule")), 1);
    EXPECT_EQ(value(S("select name||evening_sessions from course_exam_schedule")).toString(),
              S("期中考试二2"));
}

TEST_F(ExamSchedules, ShrinkingDropsTheItemsOutside)
{
    storeSchedule(1, S("期末考试"), 3, 2, 1, 1);
    storeItem(11, 1, 601, 1, 1, S("A1")); // day 1, morning 1
    storeItem(12, 1, 601, 3, 1, S("A2")); // day 3
    storeItem(13, 1, 602, 1, 2, S("A3")); // morning 2
    storeItem(14, 1, 602, 2, 7, S("A4")); // evening 1
    storeItem(15, 2, 602, 3, 7, S("B1")); // another schedule
    QList<int> ids;
    QString msg;
    ASSERT_TRUE(ExamItemsOutside(api, 1, 2, TExamCounts{1, 1, 0}, ids, msg)) << msg.toStdString();
    EXPECT_EQ(ids, (QList<int>{12, 13, 14}));
    ASSERT_TRUE(ExamItemsOutside(api, 1, 3, TExamCounts{2, 1, 1}, ids, msg));
    EXPECT_TRUE(ids.isEmpty());

    TExamSchedule s;
    s.Id = 1;
    s.Name = S("期末考试");
    s.StartDate = QDate(2026, 6, 1);
    s.EndDate = QDate(2026, 6, 2);
    s.Days = 2;
    s.Counts = TExamCounts{1, 1, 0};
    ASSERT_TRUE(ExamItemsOutside(api, 1, s.Days, s.Counts, ids, msg));
    EXPECT_EQ(SaveExamSchedule(api, s, ids), 1);
    EXPECT_EQ(value(S("select group_concat(id) from (select id from course_exam_grade_schedule order by id)"))
                  .toString(),
              S("11,15"));
    EXPECT_EQ(value(S("select days from course_exam_schedule where id=1")).toInt(), 2);
}

TEST_F(ExamSchedules, DeleteTakesTheItemsAlong)
{
    storeSchedule(1, S("一"), 3, 2, 1, 0);
    storeSchedule(2, S("二"), 3, 2, 1, 0);
    storeSchedule(3, S("三"), 3, 2, 1, 0);
    storeItem(11, 1, 601, 1, 1, S("A1"));
    storeItem(12, 2, 601, 1, 1, S("A2"));
    storeItem(13, 3, 601, 1, 1, S("A3"));
    QList<int> items;
    QString msg;
    ASSERT_TRUE(ExamItemsOf(api, {1, 2}, items, msg));
    EXPECT_EQ(items, (QList<int>{11, 12}));
    ASSERT_TRUE(DeleteExamSchedules(api, {1, 2}));
    EXPECT_EQ(value(S("select group_concat(id) from course_exam_schedule")).toString(), S("3"));
    EXPECT_EQ(value(S("select group_concat(id) from course_exam_grade_schedule")).toString(), S("13"));
    EXPECT_FALSE(DeleteExamSchedules(api, {}));
}

TEST_F(ExamSchedules, TreeOfActiveSchedules)
{
    storeSchedule(1, S("旧考试"), 2, 1, 1, 0);
    storeSchedule(2, S("停用考试"), 2, 1, 1, 0, 0);
    storeSchedule(3, S("新考试"), 3, 2, 1, 0);
    exec(S("insert into school_department(id,name,sequence) values(502,'高中部',2);"
           "insert into school_grade(id,name,dept_id,sequence) values(603,'高一',502,3);"));
    TQMemTable tree;
    int first = -2;
    QString msg;
    ASSERT_TRUE(BuildExamTree(api, tree, first, msg)) << msg.toStdString();
    QStringList rows;
    for (int r = 0; r < tree.RecordCount(); ++r) {
        auto f = [&](const char *n) {
            return tree.RowValue(r, tree.FieldIndex(QString::fromLatin1(n))).toString();
        };
        rows << f("id") + '|' + f("parent_id") + '|' + f("name") + '|' + f("schedule_id") + '|' +
                    f("dept_id") + '|' + f("grade_id") + '|' + f("dept_name") + f("grade_name");
    }
    // Newest first, inactive left out; ids counted from 1001.
    EXPECT_EQ(rows, (QStringList{
                        S("1001|0|新考试|3|0|0|"),
                        S("1002|1001|初中部|3|501|0|"),
                        S("1003|1001|高中部|3|502|0|"),
                        S("1004|1002|七年级|3|0|601|初中部七年级"),
                        S("1005|1002|八年级|3|0|602|初中部八年级"),
                        S("1006|1003|高一|3|0|603|高中部高一"),
                        S("1007|0|旧考试|1|0|0|"),
                        S("1008|1007|初中部|1|501|0|"),
                        S("1009|1007|高中部|1|502|0|"),
                        S("1010|1008|七年级|1|0|601|初中部七年级"),
                        S("1011|1008|八年级|1|0|602|初中部八年级"),
                        S("1012|1009|高一|1|0|603|高中部高一"),
                    }));
    EXPECT_EQ(first, 3);
    EXPECT_EQ(tree.RowValue(3, tree.FieldIndex(S("sessions"))).toInt(), 3);
    EXPECT_EQ(tree.RowValue(3, tree.FieldIndex(S("start_date"))).toString(), S("2026-06-01"));
}

class ExamItems : public ExamFixture
{
protected:
    void SetUp() override
    {
        ExamFixture::SetUp();
        storeSchedule(1, S("期末考试"), 3, 2, 1, 0);
        storeSchedule(2, S("期中考试"), 3, 2, 1, 0);
        storeItem(11, 1, 601, 1, 1, S("A1"));
    }
    static TExamItem item(int schedule, int grade, int day, int session, const QString &code)
    {
        TExamItem i;
        i.Key = TExamItemKey{schedule, grade, day, session};
        i.Code = code;
        i.StartTime = S("08:00");
        i.EndTime = S("09:30");
        return i;
    }
    TRemoteApi api;
};

TEST_F(ExamItems, RefusalsOfASave)
{
    struct TCase {
        const char *Label;
        TExamItem Item;
        bool Edit;
        QString OldCode;
        QString Expected;
    } cases[] = {
        {"new code", item(1, 601, 2, 1, S("A2")), false, {}, {}},
        {"empty code", item(1, 601, 2, 1, QString()), false, {}, BulletLine(S("请输入场次编号"))},
        {"code of another grade",
         item(1, 602, 1, 1, S("A1")),
         false,
         {},
         BulletLine(S("场次编号[A1]已存在，请重新输入"))},
        {"code of another schedule",
         item(2, 601, 1, 1, S("A1")),
         false,
         {},
         BulletLine(S("场次编号[A1]已存在，请重新输入"))},
        {"own code when edited", item(1, 601, 1, 1, S("A1")), true, S("A1"), {}},
        {"quote in code", item(1, 601, 2, 1, S("A'1%")), false, {}, {}},
    };
    for (const TCase &c : cases) {
        api.EditMode = c.Edit;
        EXPECT_EQ(ExamItemRefusals(api, c.Item, c.OldCode), c.Expected) << c.Label;
    }
    for (const char *bad : {"8:00", "24:00", "08:60", "0800", ""}) {
        TExamItem i = item(1, 601, 2, 1, S("A9"));
        i.EndTime = QString::fromLatin1(bad);
        EXPECT_EQ(ExamItemRefusals(api, i, {}),
                  BulletLine(S("时间[%1]格式应为HH:MM，请重新输入").arg(i.EndTime)))
            << bad;
    }
    EXPECT_TRUE(IsExamTime(S("23:59")));
}

TEST_F(ExamItems, SaveUpdatesTheCellsItem)
{
    TExamItem i = item(1, 602, 2, 4, S("B'1"));
    i.ResponsibleId = 4001;
    i.PreparatoryId = 4002;
    ASSERT_TRUE(SaveExamItem(api, i));
    TExamItem found;
    ASSERT_TRUE(FindExamItem(api, i.Key, found));
    EXPECT_EQ(found.Code, S("B'1"));
    EXPECT_EQ(found.ResponsibleName, S("张老师"));
    EXPECT_EQ(found.PreparatoryId, 4002);
    EXPECT_EQ(found.PreparatoryName, S("李老师"));

    i.Code = S("B2");
    i.EndTime = S("10:00");
    ASSERT_TRUE(SaveExamItem(api, i));
    EXPECT_EQ(count(S("course_exam_grade_schedule"), S("order_id=1 and grade_id=602")), 1);
    EXPECT_EQ(
        value(S("select code||end_time from course_exam_grade_schedule where order_id=1 and grade_id=602"))
            .toString(),
        S("B210:00"));
    EXPECT_FALSE(FindExamItem(api, TExamItemKey{1, 602, 3, 4}, found));
    EXPECT_EQ(found.Id, 0);
}
