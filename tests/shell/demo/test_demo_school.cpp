// The generated school written into a project: everything in one command
// document, and the demo project filled only when it is empty.
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "engine/job/SampleSchool.h"
#include "engine/rules/ClassManager.h"
#include "engine/sample/SchoolGenerator.h"
#include "schooldata/lists/SchoolTreePanel.h"
#include "shell/StartupProject.h"
#include "shell/session/ProjectFiles.h"
#include "support/ProjectFixture.h"

#include <QFileInfo>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

class DemoSchool : public ProjectFixture
{
protected:
    bool write(QString &msg)
    {
        schoolgen::GenerateSchool(params, school);
        return WriteSampleSchool(params, school, msg);
    }
    QString setting(const char *key)
    {
        return value(S("select group_concat(keyvalue,'|') from res_config where keyname='%1'").arg(S(key)))
            .toString();
    }
    // Every row of the tables the writer touches, as text.
    QString snapshot()
    {
        QString out;
        for (const char *table :
             {"res_config", "school_section_period", "school_section_weekly", "school_department",
              "school_grade", "school_class", "course_course", "course_teacher_group", "course_teacher",
              "course_place", "course_class_hours", "course_class_hours_line", "course_class_merge",
              "course_disable", "course_disable_line", "course_limit", "course_mutex"}) {
            TSqlRows r;
            EXPECT_TRUE(con().QueryRows(S("select * from %1 order by id").arg(S(table)), r));
            for (const QVariantList &row : r.Rows)
                for (const QVariant &v : row)
                    out += v.toString() + QLatin1Char('|');
            out += QLatin1Char('\n');
        }
        return out;
    }
    // A trigger that refuses every mutual-exclusion rule.
    static QString refuseLabRules()
    {
        return S("create trigger refuse_mutex before insert on course_mutex "
                 "begin select raise(abort,'拒绝'); end;");
    }
    // Reopens `file` on slot 1 as the login does.
    void openOnSlot1(const QString &file)
    {
        dc->CloseProjectDatabase(1);
        QString msg;
        ASSERT_TRUE(dc->OpenProjectDatabase(file, 1, msg)) << msg.toStdString();
    }

    schoolgen::TSchoolParams params = schoolgen::SmallSchool();
    engine::TClassManager school;
};

} // namespace

TEST_F(DemoSchool, WritesTheWholeSchoolWithTeacherGroupsAndTheSchoolName)
{
    QString msg;
    ASSERT_TRUE(write(msg)) << msg.toStdString();
    EXPECT_EQ(count(S("school_class")), 12);
    // Sheet titles put the grade before the class name: the name has it once.
    EXPECT_EQ(value(S("select count(*) from school_class c join school_grade g on g.id=c.grade_id "
                      "where c.complete_name<>g.name||c.name or c.name like g.name||'%'"))
                  .toInt(),
              0);
    EXPECT_EQ(count(S("course_class_hours")), int(school.GetLessonEntryMap().size()));
    EXPECT_EQ(count(S("course_class_hours_line"), S("teacher_id=0 or course_id=0")), 0);
    EXPECT_GT(count(S("course_class_merge")), 0);
    EXPECT_GT(count(S("course_mutex"), S("mutex_type>0")), 0);
    EXPECT_EQ(setting("asschoolname"), S("演示中学"));
    EXPECT_EQ(setting("astermname"), S("第一学期"));
    EXPECT_EQ(setting("aseveningsessioncountselfstudy"), QString::number(params.NightStudy));

    // One group per course, named after it; each teacher sits in the group
    // of the course the plan gives them.
    EXPECT_EQ(count(S("course_teacher_group")), count(S("course_course"), S("id in (select course_id from "
                                                                            "course_class_hours_line)")));
    EXPECT_EQ(value(S("select count(*) from course_teacher_group where name='语文组'")).toInt(), 1);
    EXPECT_EQ(value(S("select count(*) from course_class_hours_line l "
                      "join course_teacher t on t.id=l.teacher_id "
                      "join course_teacher_group g on g.id=t.teacher_group_id "
                      "join course_course c on c.id=l.course_id "
                      "where g.name<>c.name||'组'"))
                  .toInt(),
              0);
    EXPECT_EQ(count(S("course_teacher"), S("teacher_group_id=0")), 0);
}

TEST_F(DemoSchool, AfterwardsANewRecordGetsAnIdOfItsOwn)
{
    // The writer picks its ids itself; the id counters must move past them.
    QString msg;
    ASSERT_TRUE(write(msg)) << msg.toStdString();
    const int before = count(S("school_class"));
    TRemoteApi api;
    api.ResetRequest();
    api.AddGroup(S("school.class"));
    api.AddInsert();
    api.SetDataString(S("name"), S("新班"));
    api.SetDataInt(S("grade_id"), value(S("select min(grade_id) from school_class")).toInt());
    ASSERT_GT(api.Execute(msg, true, false), 0) << msg.toStdString();
    EXPECT_EQ(count(S("school_class")), before + 1);
}

TEST_F(DemoSchool, ItsDepartmentAndGradesCanBeDeletedLikeTheUsersOwn)
{
    QString msg;
    ASSERT_TRUE(write(msg)) << msg.toStdString();
    // Ids below 1000 are the template's rows, kept by the trees.
    EXPECT_EQ(count(S("school_department"), S("name='本部' and id>=1000")), 1);
    EXPECT_GT(count(S("school_grade"), S("id>=1000")), 1);
    EXPECT_EQ(count(S("school_grade"), S("id<1000 and dept_id in (select id from school_department "
                                         "where name='本部')")),
              0);

    QStringList shown;
    TMessageWindows windows;
    windows.MessageBox = [&shown](const QString &text, const QString &, int) {
        shown << text;
        return ID::OK; // the question is answered with OK
    };
    SetMessageWindows(windows);
    // The classes of the last grade move to the first, as a user would
    // before deleting a grade; the emptied grade then goes.
    const int first = value(S("select min(id) from school_grade where id>=1000")).toInt();
    const int last = value(S("select max(id) from school_grade where id>=1000")).toInt();
    ASSERT_NE(first, last);
    exec(S("update school_class set grade_id=%1 where grade_id=%2;").arg(first).arg(last));
    TRemoteApi api;
    const bool deleted = DeleteCategoryRecord(api, S("school.grade"), last);
    SetMessageWindows({});
    EXPECT_TRUE(deleted) << shown.join(S(" / ")).toStdString();
    EXPECT_FALSE(shown.contains(S("此分类不能删除")));
    EXPECT_EQ(count(S("school_grade"), S("id=%1").arg(last)), 0);
}

TEST_F(DemoSchool, AKeyMissingFromAnOlderProjectIsAddedOnce)
{
    exec(S("delete from res_config where keyname in ('astermname','asdaysperweekselfstudy');"));
    QString msg;
    ASSERT_TRUE(write(msg)) << msg.toStdString();
    EXPECT_EQ(setting("astermname"), S("第一学期"));
    EXPECT_EQ(setting("asdaysperweekselfstudy"), S("5"));
    EXPECT_EQ(setting("asschoolname"), S("演示中学")); // present: updated, not doubled
}

TEST_F(DemoSchool, ARefusalLateInTheDocumentWritesNothing)
{
    // The lab rules come last in the document; refusing them must take back
    // the settings, classes, teachers and plan written before them.
    exec(refuseLabRules());
    const QString before = snapshot();
    QString msg;
    EXPECT_FALSE(write(msg));
    EXPECT_TRUE(msg.contains(S("拒绝"))) << msg.toStdString();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(count(S("school_class")), 0);
    EXPECT_EQ(setting("asschoolname"), QString());
}

TEST_F(DemoSchool, OnlyAnEmptyDemoProjectIsFilled)
{
    const QString demo = DemoProjectPath();
    QString msg;
    ASSERT_TRUE(CreateProjectFromTemplate(demo, msg)) << msg.toStdString();

    // Any other file: untouched, however empty.
    EXPECT_EQ(FillEmptyDemoProject(path, msg), TDemoFill::Untouched);
    EXPECT_EQ(count(S("school_class")), 0);

    // The demo, named through another spelling of its path, is filled once.
    openOnSlot1(demo);
    const QString spelled = QFileInfo(demo).absolutePath() + S("/./") + QFileInfo(demo).fileName();
    EXPECT_EQ(FillEmptyDemoProject(spelled, msg), TDemoFill::Filled) << msg.toStdString();
    EXPECT_EQ(count(S("school_class")), 12);
    const QString filled = snapshot();
    EXPECT_EQ(FillEmptyDemoProject(demo, msg), TDemoFill::Untouched);
    EXPECT_EQ(snapshot(), filled);
}

TEST_F(DemoSchool, ADemoHoldingAClassIsLeftAlone)
{
    const QString demo = DemoProjectPath();
    QString msg;
    ASSERT_TRUE(CreateProjectFromTemplate(demo, msg)) << msg.toStdString();
    openOnSlot1(demo);
    addClasses(1);
    const QString before = snapshot();
    EXPECT_EQ(FillEmptyDemoProject(demo, msg), TDemoFill::Untouched);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(DemoSchool, AFailedFillIsShownAndTheDemoStaysEmpty)
{
    const QString demo = DemoProjectPath();
    QString msg;
    ASSERT_TRUE(CreateProjectFromTemplate(demo, msg)) << msg.toStdString();
    openOnSlot1(demo);
    exec(refuseLabRules());
    const QString before = snapshot();
    QStringList shown;
    TMessageWindows windows;
    windows.MessageBox = [&](const QString &text, const QString &, int) {
        shown << text;
        return ID::OK;
    };
    SetMessageWindows(windows);
    SetCurrentProjectFile(demo);
    FillDemoProjectAfterLogin();
    SetMessageWindows({});
    SetCurrentProjectFile(QString());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(S("演示课表数据生成失败"))) << shown.first().toStdString();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(count(S("school_class")), 0);
}

TEST_F(DemoSchool, MergedAndCrossClassDetailsAndTheShortNameAreFilledIn)
{
    QString msg;
    ASSERT_TRUE(write(msg)) << msg.toStdString();
    EXPECT_EQ(setting("asschoolshortname"), S("演示"));
    // Each group's detail names its members as its list and import read them.
    const auto members = [](const char *line) {
        return S("(select group_concat(h.course_all_name||','||g.name||','||c.name,'|') from %1 l "
                 "join course_class_hours h on h.id=l.class_hours_id join school_class c on c.id=h.class_id "
                 "join school_grade g on g.id=c.grade_id where l.order_id=m.id)")
            .arg(S(line));
    };
    EXPECT_GT(count(S("course_class_merge")), 0);
    EXPECT_EQ(value(S("select count(*) from course_class_merge m where merge_class_line='' or "
                      "merge_class_line<>%1")
                        .arg(members("course_class_merge_line")))
                  .toInt(),
              0);
    EXPECT_EQ(value(S("select count(*) from course_cross_class_consecutive m where "
                      "cross_class_consecutive_line='' or cross_class_consecutive_line<>%1")
                        .arg(members("course_cross_class_consecutive_line")))
                  .toInt(),
              0);
}
