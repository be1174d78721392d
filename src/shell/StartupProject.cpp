/*
 * Chooses the project file the login dialog starts with, runs that login, and fills an empty demo
 * project with a generated school. StartupPresetFile only makes the demo file from the template.
 * Its content comes from FillDemoProjectAfterLogin, which needs the project already open on slot
 * 1.
 */
#include "shell/StartupProject.h"

#include "core/AppPaths.h"
#include "core/db/TemplateProject.h"
#include "core/db/UniConnection.h"
#include "core/notice/Messages.h"
#include "core/service/DBControl.h"
#include "engine/job/SampleSchool.h"
#include "engine/rules/ClassManager.h"
#include "engine/sample/SchoolGenerator.h"
#include "shell/frmMain.h"
#include "shell/session/LoginDialog.h"
#include "shell/session/ProjectFiles.h"
#include "shell/session/RecentFiles.h"

#include <QFileInfo>

QString DemoProjectPath()
{
    return AppPaths::root() + QStringLiteral("/演示课表.qvx");
}

namespace
{
bool isDemoProject(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo file(path), demo(DemoProjectPath());
    const QString a = file.canonicalFilePath(), b = demo.canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist, so links are resolved only when
    // both files are there; otherwise the absolute paths are compared.
    if (!a.isEmpty() && !b.isEmpty())
        return a == b;
    return file.absoluteFilePath() == demo.absoluteFilePath();
}
} // namespace

TDemoFill FillEmptyDemoProject(const QString &openedFile, QString &msg)
{
    if (!isDemoProject(openedFile))
        return TDemoFill::Untouched;
    TDBControl *dc = TDBControl::Current();
    TUniConnection *con = dc ? dc->ProjectConnection(1) : nullptr;
    if (!con || !con->Connected())
        return TDemoFill::Untouched;
    TSqlRows rows;
    if (!con->QueryRows(QStringLiteral("select count(*) from school_class"), rows, &msg))
        return TDemoFill::Failed;
    // A count above 0, or no result row at all, leaves the project alone; only a count of 0 goes
    // on to the generator.
    if (rows.Rows.isEmpty() || rows.Rows.first().value(0).toInt() > 0)
        return TDemoFill::Untouched;
    const schoolgen::TSchoolParams params = schoolgen::SmallSchool();
    engine::TClassManager school;
    schoolgen::GenerateSchool(params, school);
    return WriteSampleSchool(params, school, msg) ? TDemoFill::Filled : TDemoFill::Failed;
}

void FillDemoProjectAfterLogin()
{
    QString msg;
    if (FillEmptyDemoProject(CurrentProjectFile(), msg) == TDemoFill::Failed)
        ShowMessageBox(QStringLiteral("演示课表数据生成失败：%1").arg(msg), QString(), MB::ICONWARNING);
}

QString StartupPresetFile(const QString &fileName, QString &msg)
{
    if (!fileName.isEmpty())
        return QFileInfo(fileName).absoluteFilePath();
    const QString last = LastRecentFile();
    // An empty last entry is still returned when the recent list has entries, so the demo is
    // offered only when that list is empty.
    if (!last.isEmpty() || !RecentFilesEmpty())
        return last;
    // A first start: the demo project, so a new user can log in at once.
    const QString demo = DemoProjectPath();
    if (!QFileInfo::exists(demo) && !CreateProjectFromTemplate(demo, msg))
        return QString();
    return demo;
}

bool LoginAtStartup(TfrmMain &mainForm, const QString &presetFile)
{
    if (!ShowLogin(presetFile))
        return false;
    mainForm.UpdateCaption(CurrentProjectFile());
    mainForm.AfterProjectOpened();
    return true;
}
