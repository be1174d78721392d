// A teaching-plan record with its lines: the combined name texts, the
// refusals of an OK press, and the one-batch save (new, edit with prune,
// hostile texts), and the plan rows of the generated demo school.
#include "PlanFixture.h"

#include "engine/job/SampleSchool.h"
#include "engine/rules/ClassManager.h"
#include "engine/sample/SchoolGenerator.h"

namespace
{
// Follows a plan record from its lines to the stored rows. The first two tests need no database:
// they feed lines to BuildPlanAllNames and whole records to CheckPlanRecord. The others save
// records through the fixture, then read back the combined texts, the hours and the lines. A
// record without an id is inserted and one with an id is updated, so the edit tests keep the id
// from the first save and compare the line rows before and after.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// The place id is 0 even when a place name is given, and the other ids are all 1, so the expected
// texts can come only from the names.
TPlanLine named(const char *course, const char *teacher, const char *group, const char *place, int week)
{
    return {1, S(course), 1, S(teacher), 1, S(group), 0, S(place), week};
}

class PlanRows : public PlanFixture
{
};
} // namespace

TEST(PlanAllNames, JoinsCoursesWithWeeksAndOtherNamesAgainstTheWholeText)
{
    struct TCase {
        const char *What;
        QList<TPlanLine> Lines;
        const char *Course, *Teacher, *Group, *Place;
    };
    // A teacher, group or place is skipped when it equals the whole text built so far, not just
    // the last name. A, A gives "A", but for A, B, B the text is already "A&B", which differs from
    // "B", so the result is "A&B&B". Courses are always added, as "C&C" shows. An empty course
    // name adds neither a separator nor a week mark.
    const TCase cases[] = {
        {"odd and even weeks",
         {named("C1", "A", "G", "", 1), named("C2", "B", "G", "", 2)},
         "C1(单)&C2(双)",
         "A&B",
         "G",
         ""},
        {"weeks 1, 2, 0 read in week order",
         {named("C1", "A", "", "", 1), named("C2", "A", "", "", 2), named("C3", "A", "", "P", 0)},
         "C3&C1(单)&C2(双)",
         "A",
         "",
         "P"},
        {"A, A", {named("C", "A", "G", "P", 0), named("C", "A", "G", "P", 0)}, "C&C", "A", "G", "P"},
        {"A, B", {named("C", "A", "", "", 0), named("D", "B", "", "", 0)}, "C&D", "A&B", "", ""},
        {"A, B, B",
         {named("C", "A", "", "", 0), named("D", "B", "", "", 0), named("E", "B", "", "", 0)},
         "C&D&E",
         "A&B&B",
         "",
         ""},
        {"A, B, A",
         {named("C", "A", "", "", 0), named("D", "B", "", "", 0), named("E", "A", "", "", 0)},
         "C&D&E",
         "A&B&A",
         "",
         ""},
        {"even week entered first",
         {named("B", "A", "", "", 2), named("A", "A", "", "", 1)},
         "A(单)&B(双)",
         "A",
         "",
         ""},
        {"empty names add nothing", {named("", "", "", "", 1), named("C", "A", "", "", 0)}, "C", "A", "", ""},
        {"no lines", {}, "", "", "", ""},
    };
    for (const TCase &c : cases) {
        const TPlanAllNames n = BuildPlanAllNames(c.Lines);
        EXPECT_EQ(n.Course, S(c.Course)) << c.What;
        EXPECT_EQ(n.Teacher, S(c.Teacher)) << c.What;
        EXPECT_EQ(n.TeacherGroup, S(c.Group)) << c.What;
        EXPECT_EQ(n.Place, S(c.Place)) << c.What;
    }
}

TEST(PlanChecks, RefusalsComeInTheirOrder)
{
    // Only weekly, morning and evening hours are set, at indexes 0, 3 and 6, since any one of them
    // being above zero satisfies the hours rule.
    const auto rec = [](int classId, QList<TPlanLine> lines, int weekly, int morning = 0, int evening = 0) {
        TPlanRecord r;
        r.ClassId = classId;
        r.Hours[0] = weekly;
        r.Hours[3] = morning;
        r.Hours[6] = evening;
        r.Lines = lines;
        return r;
    };
    const TPlanLine ok = named("C", "A", "", "", 0);
    TPlanLine noTeacher = ok;
    noTeacher.TeacherId = 0;
    TPlanLine noCourse = ok;
    noCourse.CourseId = 0;
    // Copies the valid line and changes its week, so the week rule is the only one that can fail.
    const auto week = [&](int w) {
        TPlanLine l = ok;
        l.WeekNum = w;
        return l;
    };
    struct TCase {
        const char *What;
        TPlanRecord Record;
        QStringList Refusals;
    };
    // The class is checked first, then the lines by row number counted from 1, then the hours. Two
    // odd-week lines without an even one bring both week refusals. A record without lines passes
    // as long as it has hours, and an empty list means the record is accepted.
    const TCase cases[] = {
        {"class, row 2 teacher, hours",
         rec(0, {ok, noTeacher}, 0),
         {S("班级名称不能为空，操作被取消"), S("行:2 教师必须要设置，操作被取消"),
          S("正课，早读，晚修课时不能所有为零，操作被取消")}},
        {"course before teacher in a row", rec(5, {noCourse, ok}, 1), {S("行:1 课程必须要设置，操作被取消")}},
        {"two odd weeks, no even week",
         rec(5, {week(1), week(1)}, 1),
         {S("单双周课程必须要设置单周，操作被取消"), S("单双周课程必须要设置双周，操作被取消")}},
        {"weeks 1, 2 and 0", rec(5, {week(1), week(2), week(0)}, 1), {}},
        {"no lines but hours", rec(5, {}, 2), {}},
        {"morning hours alone", rec(5, {ok}, 0, 1), {}},
        {"evening hours alone", rec(5, {ok}, 0, 0, 2), {}},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(CheckPlanRecord(c.Record), c.Refusals) << c.What;
}

TEST_F(PlanRows, NewRecordStoresWeeksNamesAndLinesInOneBatch)
{
    // The lines are entered with weeks 1, 2 and 0, so entry order and week order differ.
    TPlanRecord r =
        record(801, {line(3001, 4001, 0, 1), line(3002, 4002, 6001, 2), line(3003, 4001, 0, 0)}, 5);
    r.Hours[1] = 1;
    r.Hours[2] = 2;
    r.Hours[3] = 3;
    r.Sequence = 7;
    const int id = save(r);
    // Names are read in week order: 英语 (every week) first.
    EXPECT_EQ(texts(id), S("英语&语文(单)&数学(双)|张三&李四|文科组&理科组|101室|七年级1班 "
                           "英语&语文(单)&数学(双)"));
    // The 1 before the sequence says the record has odd or even weeks, and the last 1 marks it
    // active; the test sets neither directly.
    EXPECT_EQ(column(S("select class_id,weekly_class_hours,continuous_count,continuous_qty,"
                       "morning_weekly_class_hours,is_multiple_weeks,sequence,active from course_class_hours "
                       "where id=%1")
                         .arg(id)),
              QStringList{S("801|5|1|2|3|1|7|1")});
    QStringList stored;
    // The line id in front is cut off, because its value is chosen by the save.
    for (const QString &l : lines(id))
        stored << l.section(QLatin1Char('|'), 1);
    // Lines are stored in entry order. Week order is used for the combined texts only, so 英语 is
    // last here but first in the name.
    EXPECT_EQ(stored, (QStringList{S("3001|4001|0|1"), S("3002|4002|6001|2"), S("3003|4001|0|0")}));

    // A record of a class with a complete name is named by it; no lines,
    // no texts; a second new record gets a new id.
    const int other = save(record(802, {}, 2));
    EXPECT_NE(other, id);
    EXPECT_EQ(texts(other), S("||||七年级二班"));
    EXPECT_TRUE(lines(other).isEmpty());
    // With no lines there is no odd or even week, so the flag is 0.
    EXPECT_EQ(column(S("select is_multiple_weeks from course_class_hours where id=%1").arg(other)),
              QStringList{S("0")});
    EXPECT_EQ(misnamed(), 0);
}

TEST_F(PlanRows, EditKeepsChangesAndDropsLinesAndPrunesAll)
{
    const int id = save(record(801, {line(3001, 4001), line(3002, 4002), line(3003, 4003)}));
    const QStringList before = lines(id);
    ASSERT_EQ(before.size(), 3);

    // Kept: 语文; changed place: 数学; dropped: 英语.
    TPlanRecord edit = record(801, {line(3001, 4001), line(3002, 4002, 6002)}, 6);
    // Carrying the id over turns the save into an update; without it a second record would appear.
    edit.Id = id;
    EXPECT_EQ(save(edit), id);
    const QStringList after = lines(id);
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after.at(0), before.at(0)); // the same row, the same id
    EXPECT_EQ(after.at(1).section(QLatin1Char('|'), 1), S("3002|4002|6002|0"));
    // A line with another place is a new row, not a changed one: its id is higher than the last id
    // of the first save.
    EXPECT_GT(after.at(1).section(QLatin1Char('|'), 0, 0).toInt(),
              before.at(2).section(QLatin1Char('|'), 0, 0).toInt());
    EXPECT_EQ(texts(id), S("语文&数学|张三&李四|文科组&理科组|实验室|七年级1班 语文&数学"));
    EXPECT_EQ(count(S("course_class_hours")), 1);

    // Every line removed: the prune is the record's lines alone.
    TPlanRecord none = record(801, {}, 6);
    // This edit has no line to keep, so the removal must depend on the record id alone and still
    // work with an empty list.
    none.Id = id;
    EXPECT_EQ(save(none), id);
    EXPECT_TRUE(lines(id).isEmpty());
    EXPECT_EQ(texts(id), S("||||七年级1班"));
    EXPECT_EQ(count(S("course_class_hours_line")), 0);
}

TEST_F(PlanRows, EditLeavesOtherRecordsLinesAlone)
{
    const int a = save(record(801, {line(3001, 4001)}));
    const int b = save(record(802, {line(3001, 4001)}));
    TPlanRecord edit = record(801, {line(3002, 4002)});
    edit.Id = a;
    save(edit);
    // Both records began with an equal line, so a prune that matched course and teacher without
    // the record would have taken this one too.
    EXPECT_EQ(lines(b).size(), 1);
    EXPECT_EQ(lines(a).size(), 1);
    EXPECT_EQ(lines(a).value(0).section(QLatin1Char('|'), 1), S("3002|4002|0|0"));
}

TEST_F(PlanRows, TwoEqualLinesAreOneRow)
{
    // The two lines agree in course, teacher, place and week, and so are stored as one.
    const int id = save(record(801, {line(3001, 4001), line(3001, 4001)}));
    EXPECT_EQ(lines(id).size(), 1);
}

TEST_F(PlanRows, HostileTextsAreStoredVerbatim)
{
    // The added text contains '&', which also joins names, and two dashes, which start an SQL
    // comment.
    for (const QString &name : HostileNames() + QStringList{S("语&文 -- select")}) {
        // Only the names change. The keys and the teacher group stay, which is why 文科组 appears in
        // the expected text.
        TPlanLine l = line(3001, 4001);
        l.CourseName = name;
        l.TeacherName = name;
        l.PlaceName = name;
        const int id = save(record(801, {l}));
        EXPECT_EQ(texts(id),
                  QStringList({name, name, S("文科组"), name, S("七年级1班 ") + name}).join(QLatin1Char('|')))
            << name.toStdString();
    }
}

TEST_F(PlanRows, LoadsLinesAndProposesTheNextOrder)
{
    // The even-week line is entered first, so the loaded order shows that lines come back as
    // stored and are not sorted by week.
    TPlanRecord r = record(801, {line(3002, 4002, 6001, 2), line(3001, 4001, 0, 1)});
    r.Sequence = 41;
    const int id = save(r);
    QList<TPlanLine> loaded;
    ASSERT_TRUE(LoadPlanLines(api, id, loaded));
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(loaded.at(0).CourseName, S("数学"));
    EXPECT_EQ(loaded.at(0).TeacherGroupName, S("理科组"));
    EXPECT_EQ(loaded.at(0).PlaceName, S("101室"));
    EXPECT_EQ(loaded.at(0).WeekNum, 2);
    EXPECT_EQ(loaded.at(1).TeacherGroupId, 5001);
    // The proposal is the highest sequence plus one: 41 + 1 = 42.
    EXPECT_EQ(NextPlanSequence(api), 42);
    // An unknown record is no error: the call succeeds and clears the two lines the list still
    // held.
    ASSERT_TRUE(LoadPlanLines(api, 999999, loaded));
    EXPECT_TRUE(loaded.isEmpty());
}

TEST_F(PlanRows, TheDemoSchoolNamesItsPlanRowsByTheRule)
{
    const schoolgen::TSchoolParams params = schoolgen::SmallSchool();
    engine::TClassManager school;
    schoolgen::GenerateSchool(params, school);
    // The fixture's own school is removed first, so the rows counted below come from the generated
    // one.
    exec(S("delete from school_class; delete from school_grade; delete from school_department;"
           "delete from course_course; delete from course_teacher; delete from course_teacher_group;"
           "delete from course_place;"));
    QString msg;
    ASSERT_TRUE(WriteSampleSchool(params, school, msg)) << msg.toStdString();
    // Without this check the two zero counts below would also hold for an empty table.
    ASSERT_GT(count(S("course_class_hours")), 0);
    EXPECT_EQ(count(S("course_class_hours"), S("name=''")), 0);
    EXPECT_EQ(misnamed(), 0);
}
