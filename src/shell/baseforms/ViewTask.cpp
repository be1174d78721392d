/*
 * Wraps a task runner so that a view supplies its steps as callbacks and makes one call to Run.
 * BeforeStep runs directly in Run, WorkStep inside the runner and AfterStep from the runner's
 * OnEnded. The Post methods hand the work's texts on to the runner.
 */
#include "shell/baseforms/ViewTask.h"

#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/ui/TaskRunner.h"

namespace
{
QString FailureText(const QString &what)
{
    const QString head = GetLangText(QStringLiteral("后台任务出错"));
    return what.isEmpty() ? head : head + QStringLiteral(": ") + what;
}
} // namespace

TViewTask::TViewTask() : FRunner(std::make_unique<TTaskRunner>()), FAlive(std::make_shared<bool>(true))
{
    FRunner->Look = TfrmTaskDialog::Compact;
    FRunner->Texts = TTaskRunner::WindowTexts;
    FRunner->OnEnded = [this](TTaskResult) {
        if (AfterStep)
            AfterStep();
    };
}

TViewTask::~TViewTask()
{
    *FAlive = false;
    FRunner.reset(); // stops and waits for the work, closes its dialog
}

bool TViewTask::Run(bool inlineRun)
{
    // Refuses a second start while either the runner or its task still reports running.
    if (FRunner->Running() || FRunner->Task().IsRunning())
        return false;
    if (BeforeStep)
        BeforeStep();
    // This object may be destroyed while the runner is at work. The destructor writes false into
    // the shared flag, and this local copy keeps the flag readable afterwards.
    const std::shared_ptr<bool> alive = FAlive;
    const TTaskResult result = FRunner->Run(
        [this] {
            if (WorkStep)
                WorkStep();
        },
        inlineRun);
    // No member may be touched from here on if the object is gone, so the failure text and
    // OnStopped are skipped.
    if (!*alive)
        return true;
    if (result == TTaskResult::Failed)
        ShowMessageBox(FailureText(FRunner->ErrorText()), QString(), MB::ICONERROR);
    if (FRunner->CancelAsked() && OnStopped)
        OnStopped();
    return true;
}

bool TViewTask::Busy() const
{
    return FRunner->Running();
}

bool TViewTask::StopRequested() const
{
    return FRunner->StopRequested();
}

void TViewTask::PostStatus(const QString &text)
{
    FRunner->PostStatus(text);
}

void TViewTask::PostTextWindow(const QString &text)
{
    FRunner->PostTextWindow(text);
}

void TViewTask::PostMessageBox(const QString &text)
{
    FRunner->PostMessageBox(text);
}
