// Print tables and the request sent to the report service.
#include "PrintRoute.h"
#include "TimetableFixture.h"

#include "core/data/QMemTable.h"
#include "support/Utf8Text.h"
#include "timetable/TimetablePrint.h"

// Runs the timetable print against the fixture's school and checks what would go to the report
// service. SetUp puts a recorder in place of the print route; PrintTimetables then sends its calls
// there, and the recorder keeps their names, the cell definitions and the final request with its
// master and detail tables. The tests read these members after the call returns. One test skips
// the route and builds the two tables directly.
class TimetablePrint : public TimetableFixture
{
protected:
    void SetUp() override
    {
        TimetableFixture::SetUp();
        // The route captures this fixture, so TearDown has to clear it before the object goes
        // away.
        PrintRoute() = [this](TQMsgPack &rq, TQMsgPack &rs) { record(rq, rs); };
    }
    void record(TQMsgPack &rq, TQMsgPack &rs)
    {
        {
            const QString api = rq.AsString(QStringLiteral("cmd.apiname"));
            calls << api;
            // Field name and type are kept as one text, such as cell1:ftWideMemo, in the order of
            // the calls; the captions go to a parallel list with the same positions.
            if (api == QLatin1String("asAddSlaveFields"))
                slaveFields << rq.AsString(QStringLiteral("cmd.fieldname")) + QLatin1Char(':') +
                                   rq.AsString(QStringLiteral("cmd.fieldType"));
            if (api == QLatin1String("asAddSlaveFields"))
                slaveCaptions << rq.AsString(QStringLiteral("cmd.displayname"));
            if (api == QLatin1String("asPrintMSData")) {
                category = rq.AsString(QStringLiteral("cmd.TemplatCateg"));
                title = rq.AsString(QStringLiteral("cmd.printtitle"));
                show = rq.AsBoolean(QStringLiteral("cmd.bShow"));
                masterIndex = rq.AsString(QStringLiteral("cmd.MasterIndexFieldNames"));
                // The tables are taken over into members because the tests look at them after
                // PrintTimetables has finished with its request.
                master.Assign(*rq.AsObject<TQMemTable>(QStringLiteral("cmd.dsOrder")));
                detail.Assign(*rq.AsObject<TQMemTable>(QStringLiteral("cmd.dsLine")));
            }
            // Each call is answered with success, so the print goes on to its next step.
            rs.SetBoolean(QStringLiteral("__result.result"), true);
        }
    }
    void TearDown() override
    {
        PrintRoute() = nullptr;
        TimetableFixture::TearDown();
    }
    // choose drives two things in the request: with true the print asks for a preview and names
    // the master's index field, with false it does neither.
    TTimetablePrintOptions classOptions(bool choose)
    {
        TTimetablePrintOptions o;
        o.KeyField = QStringLiteral("class_id");
        o.Category = QStringLiteral("classtimetable");
        o.ChooseTemplate = choose;
        o.Show.Course = o.Show.Teacher = true;
        return o;
    }
    QStringList calls, slaveFields, slaveCaptions;
    QString category, title, masterIndex;
    bool show = false;
    TQMemTable master, detail;
};

TEST_F(TimetablePrint, MasterDetailRequest)
{
    // a long teacher list prints whole; classes come in tree order
    const QString longNames = QString(60, QChar(0x674E));
    // Sequence 9 moves class 2001 behind 2002, which is why the first master record is 2002. The
    // sixty-character teacher text belongs to the lesson checked in cell12.
    exec(QStringLiteral("update course_class_hours set teacher_all_name='%1' where id=6002;"
                        "update school_class set sequence=9 where id=2001")
             .arg(longNames));
    ASSERT_TRUE(PrintTimetables(*api, classOptions(true)));
    EXPECT_EQ(calls.first(), QStringLiteral("asInitSlaveFields"));
    EXPECT_EQ(calls.last(), QStringLiteral("asPrintMSData"));
    ASSERT_EQ(slaveFields.size(), 40); // 5 weekdays x 8 periods
    EXPECT_EQ(slaveFields.first(), QStringLiteral("cell1:ftWideMemo"));
    // The designer names each cell by its weekday and period, period by period.
    EXPECT_EQ(slaveCaptions.first(), S("星期一早读第1节"));
    // Weekdays run fastest: the number of a cell is (period - 1) * 5 + weekday, so cell2 is still
    // the first period, on Tuesday.
    EXPECT_EQ(slaveCaptions.value(1), S("星期二早读第1节"));
    EXPECT_EQ(category, QStringLiteral("classtimetable"));
    EXPECT_TRUE(show);
    EXPECT_EQ(masterIndex, QStringLiteral("id"));
    ASSERT_EQ(master.RecordCount(), 2);
    master.First();
    EXPECT_EQ(master.FieldByName(QStringLiteral("id"))->AsInteger(), 2002);
    EXPECT_EQ(master.FieldByName(QStringLiteral("class_complete_name"))->AsString(), S("初一(2)班"));
    EXPECT_EQ(master.FieldByName(QStringLiteral("dept_name"))->AsString(), S("初中部"));
    // The detail's order_id refers to the master's id; the record is located by it because 2001 is
    // no longer the first class.
    ASSERT_TRUE(detail.Locate(QStringLiteral("order_id"), 2001));
    // the 3rd period (the break) on the 2nd weekday is cell 12
    EXPECT_EQ(detail.FieldByName(QStringLiteral("cell12"))->AsString(), S("数学\r\n") + longNames);
    // By the same count, cell6 is period 2 on weekday 1, cell35 is period 7 on weekday 5 and
    // cell24 is period 5 on weekday 4.
    EXPECT_EQ(detail.FieldByName(QStringLiteral("cell6"))->AsString(), S("语文\r\n张老师"));
    EXPECT_EQ(detail.FieldByName(QStringLiteral("cell35"))->AsString(), S("班会")); // school mark
    EXPECT_EQ(detail.FieldByName(QStringLiteral("cell24"))->AsString(), S("自习")); // class mark
}

TEST_F(TimetablePrint, WithoutChooserNoIndexesAndNoPreview)
{
    ASSERT_TRUE(PrintTimetables(*api, classOptions(false)));
    EXPECT_FALSE(show);
    EXPECT_TRUE(masterIndex.isEmpty());
}

TEST_F(TimetablePrint, FailedQuerySendsNothing)
{
    TTimetablePrintOptions o = classOptions(false);
    // The unknown column makes the query fail. The calls stay empty, so not even asInitSlaveFields
    // may go out before the data has been read.
    o.Filter = QStringLiteral(" and no_such_column = 1");
    EXPECT_FALSE(PrintTimetables(*api, o));
    EXPECT_TRUE(calls.isEmpty());
}

// A school without places has no place timetable: the print says so and
// sends nothing, as the export does.
TEST_F(TimetablePrint, NoPlaceIsRefusedWithAMessage)
{
    exec(QStringLiteral("delete from course_place;"));
    TTimetablePrintOptions o;
    o.KeyField = QStringLiteral("place_id");
    o.Category = QStringLiteral("placetimetable");
    QString refusal;
    // The reason for the refusal comes back through the third argument, so the caller decides how
    // to show it.
    EXPECT_FALSE(PrintTimetables(*api, o, &refusal));
    EXPECT_EQ(refusal, S("没有可打印的场地课程表，操作被取消"));
    EXPECT_TRUE(calls.isEmpty());
}

// The print's title names the files exported from its preview: what kind of
// timetable it holds and, when it holds one object, which.
TEST_F(TimetablePrint, TheTitleNamesTheKindAndTheOneObject)
{
    // A name follows the kind after a hyphen when the result holds one object. That depends on the
    // records found, not on the filter: the place case has no filter and still carries the name.
    const struct {
        const char *keyField, *category, *filter, *title;
    } cases[] = {
        {"class_id", "classtimetable", "", "班级课程表"},
        {"class_id", "classtimetable", " and id =2002", "班级课程表-初一(2)班"},
        {"teacher_id", "teachertimetable", "", "教师课程表"},
        {"teacher_id", "teachertimetable", " and id =4002", "教师课程表-李老师"},
        // The school's one place: all places are that one.
        {"place_id", "placetimetable", "", "场地课程表-实验室\"A\"/1%"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        TTimetablePrintOptions o;
        o.KeyField = QString::fromLatin1(c.keyField);
        o.Category = QString::fromLatin1(c.category);
        o.Filter = QString::fromLatin1(c.filter);
        o.Show.Course = true;
        // Cleared so that a title left by the case before cannot pass for this one.
        title.clear();
        ASSERT_TRUE(PrintTimetables(*api, o));
        EXPECT_EQ(title, S(c.title));
    }
}

TEST_F(TimetablePrint, TeacherPrintShowsBothClassesOfASlot)
{
    TTimetablePrintOptions o;
    o.KeyField = QStringLiteral("teacher_id");
    o.Category = QStringLiteral("teachertimetable");
    o.Filter = QStringLiteral(" and id =4001");
    o.Show.Class = o.Show.Course = true;
    // Teacher 4001 has two classes in the same slot. With this option both reach the cell, their
    // names joined and the shared course written once.
    o.AllLessonsInSlot = true;
    TQMemTable m, d;
    ASSERT_TRUE(BuildTimetablePrintTables(*api, o, m, d));
    ASSERT_EQ(d.RecordCount(), 1);
    EXPECT_EQ(d.FieldByName(QStringLiteral("cell6"))->AsString(), S("初一(1)班、初一(2)班\r\n语文"));
    EXPECT_TRUE(m.FindField(QStringLiteral("teacher_group_name")) != nullptr);
}
