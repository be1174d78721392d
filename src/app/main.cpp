// The program body: one copy per user, fixed formats, the three long-lived
// objects in order (data centre, report service, main window), the event
// loop, and destruction in reverse order.
#include "app/ProgramSetup.h"
#include "core/AppPaths.h"
#include "core/desktop/FileAssociation.h"
#include "core/lang/LangText.h"
#include "core/model/ModelTables.h"
#include "core/notice/Messages.h"
#include "core/service/DBControl.h"
#include "core/startup/DrawingThreads.h"
#include "core/startup/Formats.h"
#include "core/startup/ProcessMemory.h"
#include "core/startup/QuitOnSignal.h"
#include "core/startup/SingleInstance.h"
#include "core/ui/GuardedApplication.h"
#include "core/ui/MessageWindows.h"
#include "core/ui/WorkbookDialogs.h"
#include "coursedata/PlanTemplates.h"
#include "reports/ReportService.h"
#include "shell/StartupProject.h"
#include "shell/frmMain.h"
#include "shell/session/LoginDialog.h"
#include "shell/session/MenuCommands.h"
#include "shell/session/ProjectFiles.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char **argv)
{
    TuneProcessMemory();
    SetChineseSystemDates();
    TGuardedApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("courseschedule"));
    // Before anything is opened or drawn: without threads to draw with the
    // program would hang at its first window, so it ends here instead (at
    // once: the pool would wait for a thread that never started).
    if (!StartDrawingThreads()) {
        std::fprintf(stderr, "%s\n", DrawingThreadsFailedText());
        std::fflush(stderr);
        std::_Exit(1);
    }

    // A later start asks the running copy to come to the front and ends
    // before it makes any window or object of its own.
    TSingleInstance guard;
    if (!guard.CheckSingleInstance())
        return 0;

    QuitOnTerminationSignals();
    SetProcessFormats();
    InstallMessageWindows();
    InstallWorkbookDialogs();
    TranslateLCLStrings(QStringLiteral("zh_CN")); // Qt's own dialogs and buttons in Chinese

    auto dbControl = std::make_unique<TDBControl>();
    InstallProgramServices(*dbControl);
    auto reportService = std::make_unique<TReportService>();
    auto mainForm = std::make_unique<TfrmMain>();
    // A later start brings the login dialog forward while it is up, else
    // the main window.
    QObject::connect(&guard, &TSingleInstance::restoreRequested, [] {
        if (Tfrmlogin *login = ActiveLoginDialog(); login && login->isVisible()) {
            login->showNormal();
            login->raise();
            login->activateWindow();
            return;
        }
        TfrmMain::SendRestoreToMainWindows();
    });

    // The login comes first: a file on the command line is preselected, and
    // "--login" presses 登录 at once with an empty password (scripts and the
    // program-start tests). Refusals also go to standard error for them.
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    SetAutoLogin(args.removeAll(QStringLiteral("--login")) > 0);
    SetLoginFailureHook(
        [](const QString &text) { std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData()); });
    // The import templates users fill in (导入模板路径), written once.
    if (QString templateMsg; !WriteMissingPlanTemplates(AppPaths::templateFolder(), templateMsg))
        std::fprintf(stderr, "%s\n", templateMsg.toLocal8Bit().constData());
    QString msg;
    const QString preset = StartupPresetFile(args.value(0), msg);
    if (!msg.isEmpty())
        std::fprintf(stderr, "%s\n", msg.toLocal8Bit().constData());
    SetAfterProjectOpened([&mainForm] {
        mainForm->UpdateCaption(CurrentProjectFile());
        mainForm->AfterProjectOpened();
    });
    const bool loggedIn = LoginAtStartup(*mainForm, preset);
    if (loggedIn) // project files open with this program from now on (the answer is not needed)
        RegisterFileAssociation(QStringLiteral(".qvx"), QStringLiteral("courseschedule"),
                                QStringLiteral("Lumetra排课文件"), 0,
                                QCoreApplication::applicationFilePath());
    // Cancel or a termination signal during the login ends the program here,
    // in the same order as a normal exit.
    if (loggedIn && !TerminationRequested()) {
        mainForm->ShowAtStart();
        app.exec();
    }
    // Reverse order of creation: the main window first (its project backed
    // up before it goes), the data centre last.
    if (loggedIn)
        AutoBackupProject();
    mainForm.reset();
    reportService.reset();
    dbControl.reset();
    TMapTools::FreeAll();
    return 0;
}
