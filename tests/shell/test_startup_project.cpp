// Start-up's stand-in for the login: the demo project is made once from the
// template and opened; a file that is not a project is refused and nothing
// is left open.
#include "core/db/DBControl.h"
#include "core/db/UniConnection.h"
#include "core/parser/MainClientParser.h"
#include "shell/StartupProject.h"
#include "shell/frmMain.h"
#include "support/test_env.h"

#include "core/AppPaths.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class StartupProject : public ::testing::Test
{
protected:
    void SetUp() override { AppPaths::setRoot(dir.path()); }
    void TearDown() override { AppPaths::setRoot(TestEnv::root()); }
    QTemporaryDir dir;
};

TEST_F(StartupProject, DemoProjectIsMadeOnceAndOpened)
{
    TDBControl dc;
    InstallMainClientParsers(dc);
    TfrmMain main;
    QString msg;
    ASSERT_TRUE(OpenStartupProject(dc, main, QString(), msg)) << msg.toStdString();
    EXPECT_TRUE(QFile::exists(DemoProjectPath()));
    EXPECT_TRUE(main.windowTitle().contains(QStringLiteral("正在打开课表文件")));
    ASSERT_TRUE(dc.ProjectConnection(1)->ExecScript(
        QStringLiteral("insert into school_department(id,name) values(1001,'初中部');"), &msg));
    dc.CloseProjectDatabase(1);

    // The second start opens the same file, with what was written, rather
    // than making a new one.
    ASSERT_TRUE(OpenStartupProject(dc, main, QString(), msg)) << msg.toStdString();
    TSqlRows rows;
    ASSERT_TRUE(dc.ProjectConnection(1)->QueryRows(QStringLiteral("select name from school_department"), rows, &msg));
    ASSERT_EQ(rows.Rows.size(), 1);
    EXPECT_EQ(rows.Rows.first().value(0).toString(), QStringLiteral("初中部"));
    dc.CloseProjectDatabase(1);
}

TEST_F(StartupProject, AFileThatIsNotAProjectIsRefused)
{
    TDBControl dc;
    InstallMainClientParsers(dc);
    TfrmMain main;
    const QString path = dir.filePath(QStringLiteral("notes.qvx"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("这不是课表文件");
    f.close();
    QString msg;
    EXPECT_FALSE(OpenStartupProject(dc, main, path, msg));
    EXPECT_EQ(msg, QStringLiteral("非法的课表文件，操作被取消"));
    EXPECT_EQ(main.windowTitle(), TfrmMain::InitialCaption());
}
