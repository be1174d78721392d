// The program body: one copy per user, fixed formats, the three long-lived
// objects in order (data centre, report service, main window), the event
// loop, and destruction in reverse order.
#include "core/db/DBControl.h"
#include "core/lang/LangText.h"
#include "core/model/ModelTables.h"
#include "core/parser/MainClientParser.h"
#include "core/startup/Formats.h"
#include "core/startup/QuitOnSignal.h"
#include "core/startup/SingleInstance.h"
#include "core/ui/GuardedApplication.h"
#include "core/ui/MessageWindows.h"
#include "reports/ReportService.h"
#include "core/notice/Messages.h"
#include "shell/StartupProject.h"
#include "shell/frmMain.h"

#include <memory>

int main(int argc, char **argv)
{
    TGuardedApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("courseschedule"));

    // A later start asks the running copy to come to the front and ends
    // before it makes any window or object of its own.
    TSingleInstance guard;
    if (!guard.CheckSingleInstance())
        return 0;

    QuitOnTerminationSignals();
    SetProcessFormats();
    InstallMessageWindows();
    TranslateLCLStrings(QStringLiteral("zh_CN")); // Qt's own dialogs and buttons in Chinese

    auto dbControl = std::make_unique<TDBControl>();
    InstallMainClientParsers(*dbControl);
    auto reportService = std::make_unique<TReportService>();
    auto mainForm = std::make_unique<TfrmMain>();
    QObject::connect(&guard, &TSingleInstance::restoreRequested,
                     [] { TfrmMain::SendRestoreToMainWindows(); });

    // The project named on the command line, else the demo project.
    const QStringList args = QCoreApplication::arguments();
    QString msg;
    if (!OpenStartupProject(*dbControl, *mainForm, args.size() > 1 ? args.at(1) : QString(), msg))
        ShowMessageBox(msg);
    mainForm->show();
    app.exec();

    // Reverse order of creation: the main window first, the data centre last.
    mainForm.reset();
    reportService.reset();
    dbControl.reset();
    TMapTools::FreeAll();
    return 0;
}
