#include "core/ui/TaskRunner.h"

#include "core/notice/Messages.h"
#include "core/task/TaskDebug.h"

#include <exception>

TTaskRunner::TTaskRunner(QObject *parent) : QObject(parent), FTask(this), FAlive(std::make_shared<bool>(true))
{
    FTask.OnExecute = [this] { Execute(); };
    FTask.OnMessage = [this](quint16 code, const QVariant &data) { Message(code, data); };
    FTask.OnFinish = [this](quint16, const QVariant &) { Finished(); };
}

TTaskRunner::~TTaskRunner()
{
    // The work may use what its owner holds: it ends before anything goes.
    *FAlive = false;
    FTask.SetStop(true);
    FTask.WaitFor();
    if (FDialog) {
        FDialog->Tag = nullptr;
        FDialog->Finish(QDialog::Rejected);
    }
}

bool TTaskRunner::InlineByDebugSetting() const
{
    return !DebugSetting.isEmpty() && TaskDebug::IsOn(DebugSetting);
}

TTaskResult TTaskRunner::Run(TWork work, bool inlineRun)
{
    if (FRunning || FTask.IsRunning())
        return TTaskResult::Cancelled;
    FRunning = true;
    FRaised = false;
    FCancelAsked = false;
    FFinished = false;
    FError.clear();
    FWork = std::move(work);
    if (inlineRun || InlineByDebugSetting())
        return RunInline();

    auto *dialog = new TfrmTaskDialog(nullptr, Look);
    // The title names the task: its caption, else what it does.
    if (!Caption.isEmpty())
        dialog->setWindowTitle(Caption);
    else if (dialog->windowTitle().isEmpty())
        dialog->setWindowTitle(Purpose);
    if (!FirstStatus.isEmpty())
        dialog->SetInfo(FirstStatus);
    if (Busy)
        dialog->SetProgress(0, 0);
    dialog->Tag = this;
    FDialog = dialog;
    CurrentTaskDialog() = dialog;
    dialog->Start();
    const std::shared_ptr<bool> alive = FAlive;
    if (!FTask.Start()) {
        // No worker: the run ends failed at once, as one that raised.
        delete dialog;
        FRaised = true;
        FError = ThreadStartFailedText(Purpose);
        FResult = TTaskResult::Failed;
        return Ended(alive);
    }
    dialog->exec();
    if (!*alive) { // the runner went while the dialog was up
        delete dialog;
        return TTaskResult::Cancelled;
    }
    if (!FFinished) {
        // The loop ended before the work did: the program is asked to end
        // (a termination signal ends every loop). The work is stopped as
        // 取消 stops it, and its end is taken here, where no loop runs.
        AskStop();
        FTask.WaitFor();
        FTask.DeliverPosted();
        if (!*alive) {
            delete dialog;
            return TTaskResult::Cancelled;
        }
    }
    // The dialog ends with the work's end notice: the work is over or about
    // to be; wait for it before its results are read.
    FTask.WaitFor();
    delete dialog;
    FWork = nullptr;
    FRunning = false;
    return FResult;
}

TTaskResult TTaskRunner::RunInline()
{
    FTask.SetStop(false);
    try {
        if (FWork)
            FWork();
    } catch (const std::exception &e) {
        FRaised = true;
        FError = QString::fromUtf8(e.what());
    } catch (...) {
        FRaised = true;
    }
    FResult = Outcome();
    return Ended(FAlive);
}

TTaskResult TTaskRunner::Ended(const std::shared_ptr<bool> alive)
{
    if (OnEnded)
        OnEnded(FResult);
    if (!*alive) // the runner went in its end handler
        return TTaskResult::Cancelled;
    FWork = nullptr;
    FRunning = false;
    return FResult;
}

void TTaskRunner::Execute()
{
    try {
        if (FWork)
            FWork();
    } catch (const std::exception &e) {
        // Kept for the owner's message; the task runner reports the raise.
        FError = QString::fromUtf8(e.what());
        throw;
    }
}

void TTaskRunner::Message(int code, const QVariant &data)
{
    switch (code) {
    case TaskCode::Status:
        if (FDialog)
            FDialog->SetInfo(data.toString());
        break;
    case TaskCode::Text:
    case TaskCode::Text2:
        if (Texts == WindowTexts) {
            if (code == TaskCode::Text)
                ShowMessageBox(data.toString());
            else
                ShowTextWindow(data.toString());
        } else if (FDialog) {
            FDialog->SetInfo(data.toString());
        }
        break;
    case TaskCode::Progress: {
        const QVariantList v = data.toList();
        if (FDialog && v.size() == 2)
            FDialog->SetProgress(v.at(0).toInt(), v.at(1).toInt()); // total, position
        break;
    }
    case TaskCode::Raised:
        FRaised = true;
        break;
    case TaskCode::Stopped: // the stop flag is set: the run counts as cancelled
        break;
    default:
        if (OnOtherMessage)
            OnOtherMessage(code, data);
        break;
    }
}

TTaskResult TTaskRunner::Outcome() const
{
    if (FRaised)
        return TTaskResult::Failed;
    return FTask.Stop() || FCancelAsked ? TTaskResult::Cancelled : TTaskResult::Done;
}

void TTaskRunner::Finished()
{
    FFinished = true;
    // The worker has posted its end; wait the last instant until it is gone.
    FTask.WaitFor();
    // A stop asked in the dialog whose notice has not arrived yet counts too.
    if (FDialog && FDialog->StopAsked())
        FCancelAsked = true;
    FResult = Outcome();
    const std::shared_ptr<bool> alive = FAlive;
    if (OnEnded)
        OnEnded(FResult);
    if (!*alive)
        return;
    if (FDialog)
        FDialog->Finish(FResult == TTaskResult::Done ? QDialog::Accepted : QDialog::Rejected);
}

bool TTaskRunner::event(QEvent *e)
{
    const TPostedMessage *m = AsPostedMessage(e, WinMsg::TaskNotify);
    if (!m)
        return QObject::event(e);
    if (m->Code == TaskNotice::CancelAsked)
        AskStop();
    return true;
}

void TTaskRunner::AskStop()
{
    if (!FRunning || FCancelAsked)
        return;
    FCancelAsked = true;
    FTask.SetStop(true);
    if (OnCancelAsked)
        OnCancelAsked();
}
