// Names with characters nobody sees, through the teacher, course and class
// editors: stored cleaned, refused when nothing visible is left, refused as
// the name they look like when that name is stored.
#include "ListFixture.h"

#include "core/remote/RemoteApi.h"
#include "schooldata/lists/Classes.h"
#include "schooldata/lists/Courses.h"
#include "schooldata/lists/Teachers.h"

#include <QLineEdit>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

class InvisibleNames : public SchoolListFixture
{
protected:
    void SetUp() override
    {
        SchoolListFixture::SetUp();
        // 吴\u200b九 was stored before names were cleaned.
        exec(
            S("insert into course_course(id,name,is_public_course) values(501,'生物',0);"
              "insert into course_teacher(id,name,active) values(701,'张三',1),(702,'吴\u200b九',1);"
              "insert into school_grade(id,name,sequence) values(601,'七年级',1);"
              "insert into school_class(id,name,complete_name,grade_id) values(801,'1班','七年级1班',601);"));
    }
    QStringList tables()
    {
        return column(S("select id,name from course_course order by id")) +
               column(S("select id,name from course_teacher order by id")) +
               column(S("select id,name from school_class order by id"));
    }
};

} // namespace

TEST_F(InvisibleNames, EditorsStoreNamesCleanedAndRefuseEmptyAndLookAlikeNames)
{
    enum TKind { Course, Teacher, Class };
    const struct {
        TKind Kind;
        const char *Typed;
        const char *Stored;  // the name the new record has, or nullptr when refused
        const char *Refusal; // the refusal's text then
    } cases[] = {
        {Course, "生\u200d物", nullptr, "课程名称[生物]已存在，请重新输入"},
        {Course, "数\u200b学", "数学", nullptr},
        {Course, "Afri\u200dkaans", "Afrikaans", nullptr},
        {Course, "\ufeff化学", "化学", nullptr},
        {Teacher, "张\u200b三", nullptr, "教师名称[张三]已存在，请重新输入"},
        {Teacher, "吴九", nullptr, "教师名称[吴\u200b九]已存在，请重新输入"},
        {Teacher, "\u200e李四\u200f", "李四", nullptr},
        {Teacher, "\u202e王五", "王五", nullptr},
        {Teacher, "赵\a六", "赵六", nullptr},
        {Teacher, "\u3000周八\u00a0\t", "周八", nullptr},
        {Teacher, "\u200b", nullptr, "请输入教师名称"},
        {Teacher, "\u00a0", nullptr, "请输入教师名称"},
        {Teacher, "\u3000", nullptr, "请输入教师名称"},
        {Class, "1\u200b班", nullptr, "班级名称[1班]已存在，请重新输入"},
        {Class, "2\u2060班", "2班", nullptr},
    };
    const char *const models[] = {"course_course", "course_teacher", "school_class"};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Typed);
        std::unique_ptr<TfrmSchoolDataInfo> editor;
        if (c.Kind == Course)
            editor.reset(CreateForm<Tfrmcourseinfo>());
        else if (c.Kind == Teacher)
            editor.reset(CreateForm<Tfrmcourseteacherinfo>());
        else
            editor.reset(CreateForm<Tfrmschoolclassinfo>());
        editor->show();
        const QStringList before = tables();
        const int maxId =
            value(S("select coalesce(max(id),0) from %1").arg(QLatin1String(models[c.Kind]))).toInt();
        messages.Texts.clear();
        editor->edtname->setText(S(c.Typed));
        editor->btnokClick();
        if (!c.Stored) {
            EXPECT_EQ(messages.Texts, QStringList{BulletLine(S(c.Refusal))});
            EXPECT_TRUE(editor->isVisible());
            EXPECT_EQ(tables(), before);
            continue;
        }
        EXPECT_TRUE(messages.Texts.isEmpty()) << messages.Texts.join(S("\n")).toStdString();
        EXPECT_EQ(
            column(S("select name from %1 where id > %2").arg(QLatin1String(models[c.Kind])).arg(maxId)),
            QStringList{S(c.Stored)});
    }
}

TEST_F(InvisibleNames, ACommandDocumentStoresEveryNameColumnCleanedAndRefusesAnInvisibleOne)
{
    // Roads that write without an editor (copies of names, rule names) go
    // through the command processor: it cleans every name column.
    TRemoteApi api;
    api.ResetRequest();
    api.AddGroup(S("school.class"));
    api.AddInsert(802);
    api.SetDataString(S("name"), S("\u200e3班"));
    api.SetDataString(S("complete_name"), S("七年级\u200b3班\u3000"));
    api.SetDataString(S("code"), S("\u200bC3"));
    api.SetDataInt(S("grade_id"), 601);
    QString msg;
    ASSERT_GT(api.Execute(msg, true, false), 0) << msg.toStdString();
    // Only name columns are names: a code keeps what it was given.
    EXPECT_EQ(column(S("select name,complete_name,code from school_class where id=802")),
              QStringList{S("3班|七年级3班|\u200bC3")});

    const QStringList before = tables();
    api.ResetRequest();
    api.AddGroup(S("course.teacher"));
    api.AddUpdate(S("id=701"), 701);
    api.SetDataString(S("name"), S("\u200b\u00a0"));
    EXPECT_LE(api.Execute(msg, true, false), 0);
    EXPECT_EQ(msg, S("名称只含空白或看不见的字符，请重新输入"));
    EXPECT_EQ(tables(), before);
}
