// Names with characters nobody sees through the plan import: a look-alike
// finds the record it looks like (also one stored with them before names
// were cleaned), a new name is stored cleaned, a name of invisible
// characters only is an empty cell.
#include "CourseDataFixture.h"

namespace
{

QString Q(const char *s)
{
    return QString::fromUtf8(s);
}

QStringList row(const char *cls, const char *course, const char *teacher, const char *group,
                const char *weekly = "4")
{
    return {Q("高中部"), Q("高一"), Q(cls), Q(""), Q(course), Q(teacher), Q(group), Q(weekly)};
}

class InvisibleNamesTest : public CourseDataFixture
{
protected:
    void SetUp() override
    {
        CourseDataFixture::SetUp();
        const Run first = importList({row("1班", "生物", "张三", "理科组")});
        ASSERT_TRUE(first.result.Ok) << first.result.Errors.join(Q("\n")).toStdString();
        // Stored before names were cleaned (its id after every imported one's).
        exec(Q("insert into course_teacher(id,name,active) values(7001,'吴\u200b九',1)"));
    }
    QString names(const char *table)
    {
        return text(QStringLiteral("select group_concat(name,',') from (select name from %1 order by id)")
                        .arg(QLatin1String(table)));
    }
};

} // namespace

TEST_F(InvisibleNamesTest, LookAlikesFindTheirRecordsNewNamesAreCleanedAndInvisibleOnesAreEmpty)
{
    const struct {
        QStringList Row;
        const char *Error;   // the row's error (nothing written), or nullptr
        const char *Classes; // the names after the import
        const char *Courses;
        const char *Teachers;
    } cases[] = {
        {row("1\u200b班", "生\u200d物", "张\u200b三", "理科组", "6"), nullptr, "1班", "生物",
         "张三,吴\u200b九"},
        {row("1班", "\ufeff数\u200b学", "吴九", "理科组"), nullptr, "1班", "生物,数学", "张三,吴\u200b九"},
        {row("1班\a", "Afri\u200dkaans", "\u200e李四\u200f", "文科组"), nullptr, "1班", "生物,数学,Afrikaans",
         "张三,李四,吴\u200b九"},
        {row("\u202e2班", "音乐\u00a0", "\u3000王五", "文科组"), nullptr, "1班,2班",
         "生物,数学,Afrikaans,音乐", "张三,李四,王五,吴\u200b九"},
        {row("1班", "美术", "\u200b", "文科组"), "第2行：教师为空", "1班,2班", "生物,数学,Afrikaans,音乐",
         "张三,李四,王五,吴\u200b九"},
        {row("1班", "美术", "\u00a0", "文科组"), "第2行：教师为空", "1班,2班", "生物,数学,Afrikaans,音乐",
         "张三,李四,王五,吴\u200b九"},
        {row("1班", "\u200b\u3000", "王五", "文科组"), "第2行：课程名称为空", "1班,2班",
         "生物,数学,Afrikaans,音乐", "张三,李四,王五,吴\u200b九"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Row.join(Q("|")).toStdString());
        const QString before = dumpPlanTables();
        const Run run = importList({c.Row});
        if (c.Error) {
            EXPECT_FALSE(run.result.Ok);
            EXPECT_TRUE(run.result.Errors.contains(Q(c.Error)))
                << run.result.Errors.join(Q("\n")).toStdString();
            EXPECT_EQ(dumpPlanTables(), before);
        } else {
            EXPECT_TRUE(run.result.Ok) << run.result.Errors.join(Q("\n")).toStdString();
        }
        EXPECT_EQ(names("school_class"), Q(c.Classes));
        EXPECT_EQ(names("course_course"), Q(c.Courses));
        EXPECT_EQ(names("course_teacher"), Q(c.Teachers));
    }
    // The look-alike row changed the stored plan row; 吴九 teaches 数学 as the
    // teacher stored with the invisible character.
    EXPECT_EQ(number(Q("select count(*) from course_class_hours h join school_class c on c.id=h.class_id "
                       "where c.name='1班' and h.course_all_name='生物'")),
              1);
    EXPECT_EQ(number(Q("select weekly_class_hours from course_class_hours where course_all_name='生物'")), 6);
    EXPECT_EQ(number(Q("select l.teacher_id from course_class_hours_line l join course_course c on "
                       "c.id=l.course_id where c.name='数学'")),
              7001);
}
