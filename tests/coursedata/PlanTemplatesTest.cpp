// The plan template workbooks users fill in: written where missing, left
// alone where present, and each read and imported as it stands.
#include "CourseDataFixture.h"

#include "coursedata/PlanTemplates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace
{

// Makes sure the templates handed to users work unchanged and never replace a user's own workbook.
// templates() writes them to a folder below the fixture's temporary directory; the first test then
// reads each one, imports it and compares the stored plan. The other two call
// WriteMissingPlanTemplates directly, once with a workbook already in place and once with a folder
// that cannot be created.
QString Q(const char *s)
{
    return QString::fromUtf8(s);
}

class PlanTemplatesTest : public CourseDataFixture
{
protected:
    QString templates()
    {
        const QString folder = QDir(dir.path()).filePath(Q("模板"));
        QString msg;
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(WriteMissingPlanTemplates(folder, msg)) << msg.toStdString();
        return folder;
    }
};

} // namespace

TEST_F(PlanTemplatesTest, EachTemplateImportsItsExampleRow)
{
    struct Case {
        QString file;
        int kind;
        const char *classCourses; // class: course/teacher/weekly/blocks, by course
    };
    // Read "1班:语文/张老师/5.0/1" as class 1班 with 语文 taught by 张老师, 5 lessons a week and a
    // continuous_count of 1.
    const Case cases[] = {
        {PlanListTemplateName(), TeachingPlanKind::List, "1班:语文/张老师/5.0/1"},
        {PlanCrossTabTemplateName(), TeachingPlanKind::CrossTab,
         "1班:数学/李老师/6.0/1,英语/赵老师/4.0/0,语文/张老师/5.0/0"},
    };
    const QString folder = templates();
    for (const Case &c : cases) {
        // Both templates plan for 1班, so rows left from the first would show up in the result of
        // the second. Lines go before the plan rows they point to.
        exec(Q("delete from course_class_hours_line; delete from course_class_hours;"));
        TQMemTable table;
        int kind = 0;
        QString msg;
        ASSERT_TRUE(ReadTeachingPlanFile(QDir(folder).filePath(c.file), table, kind, msg))
            << c.file.toStdString() << ": " << msg.toStdString();
        EXPECT_EQ(kind, c.kind) << c.file.toStdString();
        // The second argument follows the layout that was recognised, not the one expected.
        const Run run = import(table, kind == TeachingPlanKind::CrossTab);
        ASSERT_TRUE(run.result.Ok) << c.file.toStdString() << ": "
                                   << (run.result.Errors.join(Q("\n")) + run.result.Message).toStdString();
        // The inner order by fixes the order of the joined text. SQLite compares the UTF-8 bytes
        // by default, which puts 数学 before 英语 and 英语 before 语文.
        EXPECT_EQ(text(Q("select cl.name||':'||group_concat(x,',') from (select h.class_id, "
                         "h.course_all_name||'/'||h.teacher_all_name||'/'||h.weekly_class_hours||'/'||"
                         "h.continuous_count as x from course_class_hours h order by h.course_all_name) "
                         "join school_class cl on cl.id=class_id group by cl.id"))
                      .toStdString(),
                  std::string(c.classCourses))
            << c.file.toStdString();
        EXPECT_EQ(text(Q("select g.name||'/'||d.name from school_class c join school_grade g on "
                         "g.id=c.grade_id join school_department d on d.id=g.dept_id where c.name='1班'"))
                      .toStdString(),
                  "初一/初中部");
    }
}

TEST_F(PlanTemplatesTest, AWorkbookAlreadyThereIsTheUsersAndStays)
{
    const QString folder = QDir(dir.path()).filePath(Q("模板"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile own(QDir(folder).filePath(PlanListTemplateName()));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    // Plain text is no workbook, so any rewriting of the file would show in its bytes.
    own.write("filled in by the user");
    own.close();
    QString msg;
    ASSERT_TRUE(WriteMissingPlanTemplates(folder, msg)) << msg.toStdString();
    QFile back(own.fileName());
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), QByteArray("filled in by the user"));
    // One file being present must not stop the other from being written.
    EXPECT_TRUE(QFileInfo(QDir(folder).filePath(PlanCrossTabTemplateName())).size() > 0);
}

TEST_F(PlanTemplatesTest, AFolderThatCannotBeMadeIsNamed)
{
    // A plain file takes the place of the parent folder, so creating a folder below it fails on
    // any platform, whatever rights the test runs with.
    QFile blocker(QDir(dir.path()).filePath(Q("占用")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString folder = QDir(blocker.fileName()).filePath(Q("模板"));
    QString msg;
    EXPECT_FALSE(WriteMissingPlanTemplates(folder, msg));
    // The message has to carry the full path, so that the user can see which folder failed.
    EXPECT_TRUE(msg.contains(folder)) << msg.toStdString();
}
