// The built program started with "--login" on the demo project: an empty
// demo gets the generated school, a demo with data and any other project
// are left as they were.
#include "core/db/TemplateProject.h"
#include "core/db/UniConnection.h"
#include "core/service/DBControl.h"

#include "ProgramSandbox.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

using namespace ProgramSandbox;
using Sandbox = TSandbox;
QString programPath()
{
    return ProgramPath();
}
bool waitFor(const std::function<bool()> &cond, int ms)
{
    return WaitFor(cond, ms);
}

// Runs the program with "--login" until the login is through and the main
// window's after-open step has run (the file association is written right
// after it), then ends it with SIGTERM so the project is closed in order.
void runLoggedIn(const Sandbox &box, const QStringList &files)
{
    QProcess p;
    p.setProcessEnvironment(box.env());
    p.start(programPath(), QStringList(files) << S("--login"));
    ASSERT_TRUE(p.waitForStarted());
    const QString associated = box.home.path() + S("/config/mimeapps.list");
    const bool in = waitFor([&] { return QFileInfo::exists(associated); }, 20000);
    QThread::msleep(200);
    p.terminate();
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
    }
    ASSERT_TRUE(in) << "no login: " << p.readAllStandardError().constData();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
}

// Plain SQL on the encrypted project file through the data layer.
class ProjectFile
{
public:
    explicit ProjectFile(const QString &path)
    {
        TDBControl::ConfigureProjectConnection(m_con, path);
        EXPECT_TRUE(m_con.Connect()) << path.toStdString();
    }
    QVariant value(const QString &sql)
    {
        TSqlRows r;
        QString msg;
        EXPECT_TRUE(m_con.QueryRows(sql, r, &msg)) << msg.toStdString();
        return r.Rows.isEmpty() ? QVariant() : r.Rows.first().value(0);
    }
    int count(const char *table) { return value(S("select count(*) from %1").arg(S(table))).toInt(); }
    void exec(const QString &sql) { EXPECT_TRUE(m_con.ExecScript(sql)); }

private:
    TUniConnection m_con;
};

void makeProject(const QString &path)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QString msg;
    ASSERT_TRUE(CreateProjectFromTemplate(path, msg)) << msg.toStdString();
}

void expectDemoSchool(const QString &path)
{
    ProjectFile f(path);
    EXPECT_EQ(f.count("school_class"), 12);
    EXPECT_GT(f.count("course_class_hours"), 12 * 5);
    EXPECT_GT(f.count("course_teacher_group"), 0);
    EXPECT_EQ(f.value(S("select keyvalue from res_config where keyname='asschoolname'")).toString(),
              S("演示中学"));
}

} // namespace

TEST(DemoProject, AFirstStartLogsIntoTheDemoWithTwelveClassesAndAPlan)
{
    if (!QFileInfo::exists(programPath()))
        GTEST_SKIP() << "courseschedule is not built";
    Sandbox box;
    runLoggedIn(box, {});
    ASSERT_TRUE(QFileInfo::exists(box.demo()));
    expectDemoSchool(box.demo());
}

TEST(DemoProject, AnEmptyOldDemoIsFilled)
{
    if (!QFileInfo::exists(programPath()))
        GTEST_SKIP() << "courseschedule is not built";
    Sandbox box;
    makeProject(box.demo());
    runLoggedIn(box, {});
    expectDemoSchool(box.demo());
}

TEST(DemoProject, ADemoWithDataAndAnyOtherProjectAreLeftAlone)
{
    if (!QFileInfo::exists(programPath()))
        GTEST_SKIP() << "courseschedule is not built";
    {
        Sandbox box;
        makeProject(box.demo());
        ProjectFile(box.demo())
            .exec(S("insert into school_grade(id,name) values(1001,'初一');"
                    "insert into school_class(id,name,grade_id) values(2001,'1班',1001);"));
        runLoggedIn(box, {});
        ProjectFile f(box.demo());
        EXPECT_EQ(f.count("school_class"), 1);
        EXPECT_EQ(f.count("course_class_hours"), 0);
        EXPECT_EQ(f.value(S("select keyvalue from res_config where keyname='asschoolname'")).toString(),
                  QString());
    }
    {
        // An empty project the user names, even in the data folder beside
        // where the demo would be.
        Sandbox box;
        const QString other = box.dataFolder() + S("/我的课表.qvx");
        makeProject(other);
        runLoggedIn(box, {other});
        ProjectFile f(other);
        EXPECT_EQ(f.count("school_class"), 0);
        EXPECT_EQ(f.count("course_class_hours"), 0);
        EXPECT_FALSE(QFileInfo::exists(box.demo()));
    }
}
