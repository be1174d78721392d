#include "SqlToolFixture.h"
#include "core/client/SqlToolClient.h"
#include "core/data/QMemTable.h"

namespace
{

const QString kSameName = QStringLiteral("与课表中的表、视图、索引或触发器同名");

// Temporary objects named like the project's own would stand in for them
// until the project is closed.
class SqlToolTempObjectTest : public SqlToolTest
{
protected:
    // A name of each kind the project has.
    QString projectName(const char *type)
    {
        return value(QStringLiteral("select name from main.sqlite_master where type = '%1' and name not like "
                                    "'sqlite%' order by name limit 1")
                         .arg(QString::fromLatin1(type)))
            .toString();
    }
    QStringList temporaryNames() { return names(QStringLiteral("select name from temp.sqlite_master")); }
    void run(const QString &sql)
    {
        TQMemTable rows;
        const TSqlToolAnswer a = DBRunSqlTool(sql, true, rows);
        ASSERT_TRUE(a.Ok) << sql.toStdString() << " / " << a.Message.toStdString();
    }
    // Each text is refused, saying `said`, with consent or without, before
    // anything of it runs.
    void expectRefusedBeforeRunning(const QStringList &cases, const QString &said)
    {
        const QStringList temporary = temporaryNames();
        const QByteArray file = fileHash();
        for (const QString &sql : cases) {
            for (bool allow : {false, true}) {
                TQMemTable rows;
                const TSqlToolAnswer a = DBRunSqlTool(sql, allow, rows);
                EXPECT_FALSE(a.Ok) << sql.toStdString();
                EXPECT_FALSE(a.NeedsConsent) << sql.toStdString();
                EXPECT_TRUE(a.Message.contains(said) && a.Message.endsWith(QStringLiteral("操作被取消")))
                    << sql.toStdString() << " / " << a.Message.toStdString();
                EXPECT_EQ(temporaryNames(), temporary) << sql.toStdString();
            }
        }
        EXPECT_EQ(fileHash(), file);
    }
    void reopen()
    {
        dc.reset();
        dc = std::make_unique<TDBControl>();
        InstallMainClientParsers(*dc);
        QString msg;
        ASSERT_TRUE(dc->OpenProjectDatabase(path, 1, msg)) << msg.toStdString();
    }
};

TEST_F(SqlToolTempObjectTest, TemporaryObjectsNamedLikeTheProjectsAreRefusedBeforeAnythingRuns)
{
    // The project's own views and triggers count as well as its tables and indexes.
    exec(QStringLiteral("create view class_names as select name from school_class;"
                        "create trigger class_touched after update on school_class begin select 1; end;"));
    const QString index = projectName("index");
    ASSERT_FALSE(index.isEmpty());
    // A temporary index or trigger needs a temporary table to stand on.
    run(QStringLiteral("create temp table scratch(a)"));
    const QStringList cases = {
        QStringLiteral("create temp table school_class(id integer primary key, name text)"),
        QStringLiteral("CREATE TEMPORARY TABLE School_Class AS SELECT * FROM main.school_class WHERE 0"),
        QStringLiteral("create table temp.\"SCHOOL_CLASS\"(a)"),
        QStringLiteral("create temp table if not exists course_course(id, name)"),
        // The program's own reads of the class list would never end.
        QStringLiteral("create temp view school_class as with recursive c(x) as "
                       "(select 1 union all select x + 1 from c) select x as id, 'n' as name from c"),
        QStringLiteral("create temp view CLASS_NAMES as select 1 as a"),
        QStringLiteral("create temp view course_course as select * from main.course_course"),
        // An index of a temporary table is temporary itself.
        QStringLiteral("create index %1 on scratch(a)").arg(index),
        QStringLiteral("create index temp.School_Class on scratch(a)"),
        QStringLiteral("create view temp.school_class as select 1 as a"),
        QStringLiteral("create trigger temp.school_class after insert on scratch begin select 1; end"),
        QStringLiteral("create temp trigger %1 after insert on scratch begin select 1; end").arg(index),
        QStringLiteral("create temp trigger school_class after insert on school_class begin select 1; end"),
        QStringLiteral("create temp trigger Class_Touched after insert on scratch begin select 1; end"),
        // Behind a harmless statement: nothing of the text runs.
        QStringLiteral("update school_class set name = 'x'; create temp table school_grade(a)"),
    };
    expectRefusedBeforeRunning(cases, kSameName);
    EXPECT_EQ(classNames(),
              (QStringList{QStringLiteral("1班"), QStringLiteral("2班"), QStringLiteral("3班")}));
    // Other temporary objects are the user's own.
    run(QStringLiteral("create temp view my_classes as select name from school_class"));
}

TEST_F(SqlToolTempObjectTest, ATemporaryObjectThatComesToShareAProjectNameIsUndone)
{
    struct Case {
        const char *before; // run first, with consent
        const char *sql;
    };
    const Case cases[] = {
        {"create temp table scratch(a)", "alter table temp.scratch rename to School_Class"},
        {"create temp view later as select 1 as a", "create table later(a)"},
    };
    for (const Case &c : cases) {
        run(QString::fromUtf8(c.before));
        const QStringList temporary = temporaryNames();
        TQMemTable rows;
        const TSqlToolAnswer a = DBRunSqlTool(QString::fromUtf8(c.sql), true, rows);
        EXPECT_FALSE(a.Ok) << c.sql;
        EXPECT_FALSE(a.Wrote) << c.sql;
        EXPECT_TRUE(a.Message.contains(kSameName) && a.Message.endsWith(QStringLiteral("所有修改已撤销")))
            << c.sql << " / " << a.Message.toStdString();
        EXPECT_EQ(temporaryNames(), temporary) << c.sql;
        EXPECT_EQ(
            value(QStringLiteral("select count(*) from main.sqlite_master where name = 'later'")).toInt(), 0);
    }
    EXPECT_EQ(classNames(),
              (QStringList{QStringLiteral("1班"), QStringLiteral("2班"), QStringLiteral("3班")}));
}

TEST_F(SqlToolTempObjectTest, ACourseSavedAfterARefusedShadowIsThereAfterReopening)
{
    TQMemTable rows;
    const TSqlToolAnswer a = DBRunSqlTool(
        QStringLiteral("create temp table course_course as select * from main.course_course"), true, rows);
    EXPECT_FALSE(a.Ok);
    exec(QStringLiteral("insert into course_course(id, name) values(3001, '语文')"));
    EXPECT_EQ(names(QStringLiteral("select name from course_course")), QStringList{QStringLiteral("语文")});
    reopen();
    EXPECT_EQ(names(QStringLiteral("select name from course_course")), QStringList{QStringLiteral("语文")});
}

// A temporary trigger on one of the project's tables would act on every
// later write of the program's to it (a course saved answers ok and is gone).
TEST_F(SqlToolTempObjectTest, TemporaryTriggersOnTheProjectsTablesAreRefusedBeforeAnythingRuns)
{
    run(QStringLiteral("create temp table scratch(a)"));
    const QStringList cases = {
        QStringLiteral("create temp trigger drop_courses before insert on main.course_course "
                       "begin select raise(ignore); end"),
        QStringLiteral("CREATE TEMPORARY TRIGGER t2 AFTER UPDATE ON School_Class BEGIN DELETE FROM "
                       "school_class; END"),
        QStringLiteral("create trigger temp.t3 before delete on \"COURSE_COURSE\" begin select 1; end"),
        // Behind one on the user's own table: nothing of the text runs.
        QStringLiteral("create temp trigger t4 after insert on scratch begin select 1; end; "
                       "create temp trigger t5 after insert on course_course begin select 1; end"),
    };
    expectRefusedBeforeRunning(cases, QStringLiteral("建立临时触发器"));
    // On the user's own temporary tables they stay allowed.
    run(QStringLiteral("create temp trigger mine after insert on scratch begin select 1; end"));
    exec(QStringLiteral("insert into course_course(id, name) values(3001, '语文')"));
    reopen();
    EXPECT_EQ(names(QStringLiteral("select name from course_course")), QStringList{QStringLiteral("语文")});
}

} // namespace
