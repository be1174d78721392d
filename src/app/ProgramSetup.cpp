#include "app/ProgramSetup.h"

#include "app/ProgramViews.h"
#include "core/service/DBControl.h"
#include "core/service/RemoteClients.h"
#include "shell/frmMain.h"
#include "shell/images/ShellImages.h"
#include "shell/menu/MenuPainter.h"
#include "shell/session/MenuCommands.h"

#include <QFont>

void InstallProgramServices(TDBControl &dbControl)
{
    InstallMainClientParsers(dbControl);
    InstallRemoteClients(dbControl);
    FillImageLists(dbControl);
    InstallMenuStyle();
    // The designed fonts, by their Chinese names, map to the CJK faces here.
    QFont::insertSubstitution(QStringLiteral("微软雅黑"), QStringLiteral("Noto Sans CJK SC"));
    QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC"));
    RegisterProgramViews();
    // Pages and modal views open by id; menu commands run here.
    TfrmMain::InstallViewRegistry([](int id) { RunMenuCommand(id); });
}
