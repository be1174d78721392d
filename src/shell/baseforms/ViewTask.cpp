#include "shell/baseforms/ViewTask.h"

#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "shell/baseforms/Loading.h"

#include <exception>

namespace
{
QString ExceptionText(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &x) {
        return QString::fromUtf8(x.what());
    } catch (...) {
    }
    return QString();
}

QString FailureText(const QString &what)
{
    const QString head = GetLangText(QStringLiteral("后台任务出错"));
    return what.isEmpty() ? head : head + QStringLiteral(": ") + what;
}
} // namespace

TViewTask::TViewTask(QObject *owner) : FTask(owner), FAlive(std::make_shared<bool>(true))
{
    FTask.OnExecute = [this] { RunWork(); };
    FTask.OnMessage = [this](quint16 code, const QVariant &data) { Message(code, data); };
    FTask.OnFinish = [this](quint16, const QVariant &) { Finished(); };
}

TViewTask::~TViewTask()
{
    *FAlive = false;
    FTask.SetStop(true);
    FTask.WaitFor();
    if (FLoading) {
        FLoading->Task = nullptr;
        FLoading->CloseWhenDone();
    }
}

void TViewTask::RunWork()
{
    FTask.PostMessage(4, QVariant());
    try {
        if (WorkStep)
            WorkStep();
    } catch (...) {
        FError = ExceptionText(std::current_exception());
        throw; // the runner reports 5
    }
}

bool TViewTask::Run(bool inlineRun)
{
    if (FBusy || FTask.IsRunning())
        return false;
    FBusy = true;
    FRaised = false;
    FError.clear();
    if (inlineRun) {
        FTask.SetStop(false);
        if (BeforeStep)
            BeforeStep();
        QString failure;
        bool failed = false;
        try {
            if (WorkStep)
                WorkStep();
        } catch (...) {
            failed = true;
            failure = ExceptionText(std::current_exception());
        }
        if (AfterStep)
            AfterStep();
        FBusy = false;
        if (failed)
            ShowMessageBox(FailureText(failure), QString(), MB::ICONERROR);
        return true;
    }

    if (BeforeStep)
        BeforeStep();
    auto *loading = new Tfrmloading;
    loading->Task = &FTask;
    FLoading = loading;
    CurrentLoading() = loading;
    const std::shared_ptr<bool> alive = FAlive;
    FTask.Start();
    loading->exec();
    delete loading;
    if (!*alive)
        return true;
    FLoading = nullptr;
    return true;
}

void TViewTask::Message(int code, const QVariant &data)
{
    switch (code) {
    case 1:
        if (CurrentLoading())
            CurrentLoading()->SetStatus(data.toString());
        break;
    case 5:
        FRaised = true;
        break;
    case 10:
        ShowMessageBox(data.toString());
        break;
    case 12:
        ShowTextWindow(data.toString());
        break;
    default:
        if (OnOtherMessage)
            OnOtherMessage(code, data);
        break;
    }
}

void TViewTask::Finished()
{
    // The worker has posted its end; wait the last instant until it is gone.
    FTask.WaitFor();
    const bool stopAsked = FLoading && FLoading->StopAsked();
    const std::shared_ptr<bool> alive = FAlive;
    if (AfterStep)
        AfterStep();
    if (!*alive)
        return;
    if (FLoading)
        FLoading->CloseWhenDone();
    FBusy = false;
    if (FRaised) {
        FRaised = false;
        ShowMessageBox(FailureText(FError), QString(), MB::ICONERROR);
    }
    if (stopAsked && OnStopped)
        OnStopped();
}
