#include "shell/StartupProject.h"

#include "core/AppPaths.h"
#include "core/client/DBClient.h"
#include "core/db/DBControl.h"
#include "core/db/TemplateProject.h"
#include "core/db/UserInfo.h"
#include "core/lang/LangText.h"
#include "core/settings/Settings.h"
#include "shell/frmMain.h"

#include <QFile>
#include <QFileInfo>

namespace
{
// A project file is an SQLite file: its first 38 bytes hold "SQLite".
bool LooksLikeProjectFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(38).contains("SQLite");
}
} // namespace

QString DemoProjectPath()
{
    return AppPaths::root() + QStringLiteral("/演示课表.qvx");
}

bool OpenStartupProject(TDBControl &control, TfrmMain &mainForm, const QString &fileName, QString &msg)
{
    QString path = fileName;
    if (path.isEmpty()) {
        path = DemoProjectPath();
        if (!QFileInfo::exists(path) && !CreateProjectFromTemplate(path, msg))
            return false;
    }
    if (!LooksLikeProjectFile(path)) {
        msg = QStringLiteral("非法的课表文件，操作被取消");
        return false;
    }
    if (!control.OpenProjectDatabase(path, 1, msg))
        return false;

    TUserInfo &user = UserInfo();
    user.username = QStringLiteral("管理员");
    if (!DBCommonLogin(msg, 1)) {
        control.CloseProjectDatabase(1);
        return false;
    }
    TSettings::Load();
    TLocalSettings::Load();
    mainForm.setWindowTitle(GetLangText(TfrmMain::InitialCaption()) + QStringLiteral("V 1.4")
                            + QStringLiteral(" >> 正在打开课表文件 [%1]").arg(QFileInfo(path).completeBaseName()));
    return true;
}
