// The contract between the template and every reader: each model of a new
// project file, read through its catalogue view, serves the columns the
// program selects, and the joined names carry the right values.
#include "ContractModels.h"
#include "core/db/TemplateProject.h"
#include "core/model/ModelTables.h"
#include "core/service/DBControl.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace
{

// The number that links the opened file with its catalogue: the control opens the project under
// it, and ModelTablesOf is asked for the same one. Both sides have to use this value.
const int kSlot = 1;

// Plain rows written straight into the tables: a department, grade and class
// with its class teacher, a lesson with two teachers (odd and even weeks), a
// timetable cell, and one rule of each object kind that has derived names.
const char *const kFixture[] = {
    "INSERT INTO school_department (id, name, short_name, sequence) VALUES (1001, '高中部', '高', 1)",
    "INSERT INTO school_grade (id, name, short_name, dept_id, sequence) VALUES (1001, '高一', '高1', 1001, "
    "2)",
    "INSERT INTO course_teacher_group (id, name) VALUES (1001, '语文组')",
    "INSERT INTO course_teacher (id, name, teacher_group_id) VALUES (1001, '张老师', 1001), (1002, '李老师', "
    "1001)",
    "INSERT INTO course_place (id, name, class_max_count) VALUES (1001, '一号楼101', 50)",
    "INSERT INTO school_class (id, name, complete_name, grade_id, class_teacher_id, class_room_id, sequence)"
    " VALUES (1001, '一班', '高一一班', 1001, 1001, 1001, 3)",
    "INSERT INTO course_course (id, name) VALUES (1001, '语文')",
    "INSERT INTO course_course (id, name, is_public_course) VALUES (1002, '升旗', 1)",
    "INSERT INTO course_class_hours (id, class_id, course_all_name, teacher_all_name, weekly_class_hours,"
    " continuous_count, is_multiple_weeks) VALUES (1001, 1001, '语文', '张老师&李老师', 5, 1, 1)",
    "INSERT INTO course_class_hours_line (id, order_id, course_id, teacher_id, place_id, week_num)"
    " VALUES (1001, 1001, 1001, 1001, 1001, 1), (1002, 1001, 1001, 1002, 0, 2)",
    "INSERT INTO course_timetable (id, schedule_type, class_id, section_period_id, weekly_id, class_hours_id)"
    " VALUES (1001, 2, 1001, 201, 1, 1001)",
    "INSERT INTO course_disable (id, name, disable_type) VALUES (1002, '一班', 1002), (1003, '语文', 1003),"
    " (1004, '张老师', 1006)",
    "INSERT INTO course_disable_object (id, order_id, class_id, class_hours_id, teacher_id)"
    " VALUES (1001, 1002, 1001, 0, 0), (1002, 1003, 0, 1001, 0), (1003, 1004, 0, 0, 1001)",
    "INSERT INTO course_disable_line (id, order_id, section_period_id, weekly_id, is_schedule)"
    " VALUES (1001, 1002, 201, 2, 1), (1002, 1, 202, 3, 1002)",
    "INSERT INTO course_mutex (id, name, mutex_type) VALUES (1001, '李老师', 2001)",
    "INSERT INTO course_mutex_object (id, order_id, teacher_id) VALUES (1001, 1001, 1002)",
    "INSERT INTO course_limit (id, limit_type, name) VALUES (1001, 3001, '张老师')",
    "INSERT INTO course_limit_object (id, order_id, teacher_id) VALUES (1001, 1001, 1001)",
    "INSERT INTO course_limit_line (id, order_id, section_period_id, weekly_id, is_limit) VALUES (1001, "
    "1001, 201, 1, 1)",
    "INSERT INTO course_class_merge (id, name, continuous_count) VALUES (1001, '语文', 2)",
    "INSERT INTO course_class_merge_line (id, order_id, class_hours_id) VALUES (1001, 1001, 1001)",
    "INSERT INTO course_timetable_takeover_order (id, takeover_time, takeover_reason) VALUES (1001, "
    "'2024-03-01', '病假')",
    "INSERT INTO course_timetable_takeover_line (id, order_id, section_period_id, weekly_id, class_hours_id,"
    " src_teacher_id, dest_teacher_id) VALUES (1001, 1001, 201, 1, 1001, 1001, 1002)",
};

// One project file and one connection serve the whole suite. The tests below just read, and they
// depend on exact row counts, so a test that writes rows would change the results of those that
// run after it.
class TemplateContract : public ::testing::Test
{
protected:
    // Runs once, before the first test. The steps build on each other: the file is written from
    // the template, then opened, which gives the connection for the inserts. A failed assertion
    // leaves this function at once, with the rest of the setup undone.
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>();
        s_control = std::make_unique<TDBControl>();
        const QString path = s_dir->filePath(QStringLiteral("contract.qvx"));
        QString msg;
        ASSERT_TRUE(CreateProjectFromTemplate(path, msg)) << msg.toStdString();
        ASSERT_TRUE(s_control->OpenProjectDatabase(path, kSlot, msg)) << msg.toStdString();
        // The literals hold Chinese text, hence fromUtf8. The rows also lean on what the template
        // brings along: the section periods 201 and 202, the weekdays 1 to 3 and the disable rule
        // 1 are referred to but not inserted by the fixture. Changing those ids in the template
        // breaks the expectations below.
        for (const char *sql : kFixture)
            ASSERT_TRUE(s_control->ProjectConnection(kSlot)->Exec(QString::fromUtf8(sql), &msg))
                << msg.toStdString();
    }
    static void TearDownTestSuite()
    {
        // The order matters: the project is closed first, then the control goes, and the folder
        // comes last, because deleting it removes the database file, which some systems refuse
        // while the file is open.
        if (s_control)
            s_control->CloseProjectDatabase(kSlot);
        s_control.reset();
        s_dir.reset();
    }

    // "SELECT <fields> FROM <view> WHERE <condition>", as every read runs.
    static bool read(const QString &model, const QString &fields, const QString &where, TSqlRows &rows,
                     QString &msg)
    {
        // A slot without a catalogue and a model without an entry both end as an empty view. That
        // is reported in plain words here, since the select would otherwise run with nothing after
        // "from" and fail with a syntax error that hides the cause.
        const auto tables = ModelTablesOf(kSlot);
        const QString view = tables ? tables->ViewSQL(model) : QString();
        if (view.isEmpty()) {
            msg = QStringLiteral("no catalogue entry");
            return false;
        }
        // All three texts are filled in by one arg call, so a percent sign inside the view or the
        // condition, as in like '%一%', is not taken for a placeholder.
        return s_control->ProjectConnection(kSlot)->QueryRows(
            QStringLiteral("select %1 from %2 where %3").arg(fields, view, where), rows, &msg);
    }

    static std::unique_ptr<QTemporaryDir> s_dir;
    static std::unique_ptr<TDBControl> s_control;
};

// Both start out null and are filled by SetUpTestSuite. They are static because each test gets a
// fixture object of its own, while the file has to last for all of them.
std::unique_ptr<QTemporaryDir> TemplateContract::s_dir;
std::unique_ptr<TDBControl> TemplateContract::s_control;

} // namespace

TEST_F(TemplateContract, EveryModelServesTheColumnsItsReadersSelect)
{
    const auto tables = ModelTablesOf(kSlot);
    ASSERT_TRUE(tables);
    // The same total as the number of entries in ContractModels(). The loop below walks that list
    // and not the catalogue, so this count is what reveals a model that was added to the catalogue
    // alone.
    EXPECT_EQ(tables->Count(), 46 + 4); // the tables and the four custom views
    for (const TContractModel &m : ContractModels()) {
        const QString model = QString::fromUtf8(m.Model);
        // Puts the model's name into each failure message; without it, the shared assertions would
        // not tell which model broke.
        SCOPED_TRACE(m.Model);
        TSqlRows rows;
        QString msg;
        // The condition 1=1 is true for each row and just fills the where clause. A column that
        // the view lacks makes the query fail here, which ends the test at that model.
        ASSERT_TRUE(read(model, QString::fromUtf8(m.Columns), QStringLiteral("1=1"), rows, msg))
            << msg.toStdString();
        // Compares names and their order, not the number of rows, so this says nothing about the
        // values behind them.
        EXPECT_EQ(rows.Columns, QString::fromUtf8(m.Columns).split(u','));
    }
}

// A read of some columns runs on the view cut down to them and to the
// joins they need: the same columns, types, rows and order as on the whole
// view.
TEST_F(TemplateContract, AViewCutToTheReadColumnsReadsTheSameRows)
{
    const auto tables = ModelTablesOf(kSlot);
    ASSERT_TRUE(tables);
    // Both count pairs of model and condition, so one model can add up to 2 to each. With 50
    // models, 100 is the upper limit.
    int cut = 0, lessJoined = 0;
    for (const TContractModel &m : ContractModels()) {
        const QString model = QString::fromUtf8(m.Model);
        SCOPED_TRACE(m.Model);
        TTableInfo info;
        ASSERT_TRUE(tables->Find(model, info));
        const QString columns = QString::fromUtf8(m.Columns);
        // The second condition carries its own "order by", as the text after "where" may do. It
        // checks that cutting the view copes with this and keeps the sorting.
        for (const QString &where : {QStringLiteral("1=1"), QStringLiteral("id > 0 order by id desc")}) {
            const QString narrowed = NarrowedViewSQL(info.ViewParts, info.ViewDialect, columns, where);
            // An empty text means that there is no cut form for this read, so there is nothing to
            // compare.
            if (narrowed.isEmpty())
                continue;
            ++cut;
            EXPECT_LT(narrowed.size(), info.ViewSQL.size());
            // Joins are counted by this exact text, lower case and with its blanks. Views that
            // spelled their joins differently would count as 0 on both sides and never raise
            // lessJoined.
            const QLatin1String join(" left outer join ");
            if (narrowed.count(join) < info.ViewSQL.count(join))
                ++lessJoined;
            TSqlRows whole, part;
            QString msg;
            TUniConnection &con = *s_control->ProjectConnection(kSlot);
            // The same columns and condition run on the same connection, first on the whole view
            // and then on the cut one, so the view text is the one difference between the two
            // results.
            ASSERT_TRUE(con.QueryRows(
                QStringLiteral("select %1 from %2 where %3").arg(columns, info.ViewSQL, where), whole, &msg))
                << msg.toStdString();
            ASSERT_TRUE(con.QueryRows(
                QStringLiteral("select %1 from %2 where %3").arg(columns, narrowed, where), part, &msg))
                << msg.toStdString();
            EXPECT_EQ(part.Columns, whole.Columns);
            EXPECT_EQ(part.DeclTypes, whole.DeclTypes);
            // Compares the rows one by one in the order they arrive, so a cut view that returns
            // the right rows in another order fails as well, even under 1=1.
            EXPECT_EQ(part.Rows, whole.Rows);
        }
    }
    // Pairs without a cut form are skipped above, so the loop would also pass if no view were ever
    // cut. These lower bounds make sure that enough pairs were really compared.
    EXPECT_GT(cut, 20);
    EXPECT_GT(lessJoined, 10); // the joins on row ids that a read does not use are left out
}

TEST_F(TemplateContract, JoinedAndDerivedNamesCarryTheirValues)
{
    // where has to pick exactly one row. expected is a QVariant so that numbers and texts fit in
    // one table.
    struct Case {
        const char *model;
        const char *where;
        const char *column;
        QVariant expected;
    };
    const Case cases[] = {
        {"school.class", "id = 1001", "grade_name", QStringLiteral("高一")},
        {"school.class", "id = 1001", "dept_id", 1001},
        {"school.class", "id = 1001", "dept_name", QStringLiteral("高中部")},
        {"school.class", "id = 1001", "dept_sequence", 1},
        {"school.class", "id = 1001", "class_teacher_name", QStringLiteral("张老师")},
        {"school.class", "id = 1001", "class_room_name", QStringLiteral("一号楼101")},
        {"course.class.hours", "id = 1001", "class_complete_name", QStringLiteral("高一一班")},
        {"course.class.hours", "id = 1001", "grade_id", 1001},
        {"course.class.hours.line", "id = 1001", "week_name", QStringLiteral("单周")},
        {"course.class.hours.line", "id = 1002", "week_name", QStringLiteral("双周")},
        {"course.class.hours.line", "id = 1001", "class_id", 1001},
        {"course.class.hours.line", "id = 1001", "dept_name", QStringLiteral("高中部")},
        {"course.class.hours.line", "id = 1002", "teacher_group_id", 1001},
        {"course.class.hours.line", "id = 1002", "teacher_group_name", QStringLiteral("语文组")},
        {"course.class.hours.line", "id = 1001", "weekly_class_hours", 5},
        {"course.class.hours.line", "id = 1001", "class_max_count", 50},
        {"course.class.hours.line", "id = 1001", "class_is_locked", 0},
        {"course.class.merge.line", "id = 1001", "continuous_count", 2}, // the merge's, not the lesson's
        {"course.class.merge.line", "id = 1001", "class_teacher_name", QStringLiteral("张老师")},
        {"course.disable.object", "order_id = 1002", "class_grade_name", QStringLiteral("高一")},
        {"course.disable.object", "order_id = 1002", "class_dept_name", QStringLiteral("高中部")},
        {"course.disable.object", "order_id = 1002", "class_teacher_id", 1001},
        {"course.disable.object", "order_id = 1002", "disable_type", 1002},
        {"course.disable.object", "order_id = 1003", "class_hours_class_name", QStringLiteral("一班")},
        {"course.disable.object", "order_id = 1003", "class_hours_grade_name", QStringLiteral("高一")},
        {"course.disable.object", "order_id = 1003", "class_hours_dept_name", QStringLiteral("高中部")},
        {"course.disable.object", "order_id = 1004", "teacher_teacher_group_name", QStringLiteral("语文组")},
        {"course.disable.line", "id = 1001", "order_active", 1},
        {"course.disable.line", "id = 1001", "section_index", 1},
        {"course.disable.line", "id = 1002", "disable_type", 1001}, // the seeded school-wide rule
        {"course.disable.line", "id = 1002", "is_schedule_name", QStringLiteral("升旗")},
        {"course.mutex.object", "id = 1001", "teacher_teacher_group_id", 1001},
        {"course.mutex.object", "id = 1001", "mutex_type", 2001},
        {"course.limit.object", "id = 1001", "limit_type", 3001},
        {"course.limit.line", "id = 1001", "section_period_name", QStringLiteral("上午第1节")},
        {"course.limit.line", "id = 1001", "weekly_name", QStringLiteral("星期一")},
        {"course.timetable", "id = 1001", "course_all_name", QStringLiteral("语文")},
        {"course.timetable", "id = 1001", "grade_name", QStringLiteral("高一")},
        {"course.timetable", "id = 1001", "class_teacher_name", QStringLiteral("张老师")},
        {"course.timetable.takeover.line", "id = 1001", "takeover_reason", QStringLiteral("病假")},
        {"course.timetable.takeover.line", "id = 1001", "dept_short_name", QStringLiteral("高")},
        {"course.timetable.takeover.line", "id = 1001", "grade_short_name", QStringLiteral("高1")},
        {"course.timetable.takeover.line", "id = 1001", "dest_teacher_name", QStringLiteral("李老师")},
        {"ir.report.category", "code = 'classtimetable'", "tablenum", 2},
        {"ir.report.fields", "id = 1", "order_code", QStringLiteral("classtimetable")},
        {"course.class.hours.1", "id = 1001", "weekly_class_hours_count", 5},
        {"course.class.hours.1", "id = 1001", "class_max_count", 50},
        {"course.class.hours.1", "id = 1001", "dept_name", QStringLiteral("高中部")},
        {"course.disable.line.1", "is_schedule > 0 and disable_type = 1002", "class_name",
         QStringLiteral("一班")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.column);
        TSqlRows rows;
        QString msg;
        ASSERT_TRUE(read(QString::fromUtf8(c.model), QString::fromUtf8(c.column), QString::fromUtf8(c.where),
                         rows, msg))
            << msg.toStdString();
        // Guards first() below, which must not be called on an empty list, and also catches a join
        // that doubles the row.
        ASSERT_EQ(rows.Rows.size(), 1);
        // Compared as text, because the database may return a number in another type than the int
        // written in the case: both sides become "1001". A null turns into an empty text, which
        // none of the expected values is.
        EXPECT_EQ(rows.Rows.first().value(0).toString(), c.expected.toString());
    }
}

TEST_F(TemplateContract, CustomViewsKeepTheirRowShapes)
{
    struct Case {
        const char *model;
        const char *where;
        int rows;
    };
    const Case cases[] = {
        // One row per timetable row and plan line: the lesson has two teachers.
        {"course.timetable.1", "schedule_type = 2", 2},
        {"course.timetable.1", "schedule_type = 2 and teacher_id = 1002 and week_num = 2", 1},
        // Class marks come once per class; the school-wide lines have no objects
        // and are kept only by the second view, which the plan check reads.
        {"course.disable.line.1", "is_schedule > 0 and disable_type = 1002", 1},
        {"course.disable.line.1", "order_id = 1", 0},
        {"course.disable.line.2", "1=1 and is_schedule > 0 and (disable_type = 1002 or order_id = 1)", 2},
        {"course.class.hours.1", "class_name like '%一%' and course_all_name like '%语%'", 1},
    };
    for (const Case &c : cases) {
        // The condition is part of the trace because the same model appears in several cases.
        SCOPED_TRACE(std::string(c.model) + " " + c.where);
        TSqlRows rows;
        QString msg;
        // Selects id alone while the conditions use other columns, such as order_id or teacher_id.
        // The views must offer these for filtering even when they are not read, and order_id of
        // course.disable.line.1 is not in its contract list at all.
        ASSERT_TRUE(
            read(QString::fromUtf8(c.model), QStringLiteral("id"), QString::fromUtf8(c.where), rows, msg))
            << msg.toStdString();
        EXPECT_EQ(rows.Rows.size(), c.rows);
    }
}
