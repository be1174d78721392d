#pragma once
// Runs one piece of long work on the background task runner behind the
// modal progress dialog, the one way every window does so:
// - the work's status lines and progress reach the dialog; in the compact
//   look its texts may also ask for a message box or the text window;
// - the dialog's stop request sets the task's stop flag (and calls
//   OnCancelAsked); the dialog stays until the work has ended, so nothing
//   else uses the project connection beside the worker;
// - when the dialog's loop ends before the work (a termination signal ends
//   every loop), the work is stopped as the stop request stops it and
//   waited for, and Run answers at once;
// - an exception of the work ends it as failed, its text kept; so does a
//   worker thread the system cannot make ("内存不足，无法" and Purpose);
// - with the debug setting on (or when asked) the work runs on the calling
//   thread instead, without a dialog;
// - Run answers how the work ended once the dialog has closed.
#include "core/task/QwThread.h"
#include "core/ui/TaskDialog.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

enum class TTaskResult { Done, Cancelled, Failed };

class TTaskRunner : public QObject
{
public:
    using TWork = std::function<void()>;

    // What the work's texts (TaskCode::Text, TaskCode::Text2) become.
    enum TTexts {
        StatusTexts, // the dialog's status line
        WindowTexts  // a message box (Text) and the text window (Text2)
    };

    explicit TTaskRunner(QObject *parent = nullptr);
    // Asks the work to stop and waits for it; an open dialog closes.
    ~TTaskRunner() override;

    TfrmTaskDialog::TLook Look = TfrmTaskDialog::Bar;
    TTexts Texts = StatusTexts;
    QString Caption;     // the dialog's title; none: the look's own, else Purpose
    QString FirstStatus; // the dialog's status line before the work says more
    // What the work does, said when it cannot start ("开始排课").
    QString Purpose = QStringLiteral("启动后台任务");
    bool Busy = false; // the bar turns without a known end
    // The setting that runs the work on the calling thread ("asscheduledebug").
    QString DebugSetting;

    std::function<void()> OnCancelAsked; // GUI thread, once per run
    // GUI thread, after the work ended and before the dialog closes.
    std::function<void(TTaskResult result)> OnEnded;
    // Report codes the runner does not handle itself (GUI thread).
    std::function<void(int code, const QVariant &data)> OnOtherMessage;

    // Runs `work` and answers how it ended; Cancelled (and nothing done)
    // while a run is under way. inlineRun: on this thread, as the debug
    // setting does.
    TTaskResult Run(TWork work, bool inlineRun = false);
    bool Running() const { return FRunning; }
    bool InlineByDebugSetting() const;

    // For the work.
    TQwthread &Task() { return FTask; }
    bool StopRequested() const { return FTask.Stop(); }
    void PostStatus(const QString &text) { FTask.PostMessage(TaskCode::Status, text); }
    void PostProgress(int total, int position) { FTask.PostProgress(total, position); }
    void PostMessageBox(const QString &text) { FTask.PostText(text, 0); }
    void PostTextWindow(const QString &text) { FTask.PostText(text, 1); }

    // The text of the last run's exception (empty when it had none or none
    // was given).
    QString ErrorText() const { return FError; }
    bool CancelAsked() const { return FCancelAsked; }
    TfrmTaskDialog *Dialog() const { return FDialog; }

protected:
    bool event(QEvent *e) override;

private:
    TTaskResult RunInline();
    // Tells the end and answers the result; alive is a copy, as the handler
    // may delete the runner.
    TTaskResult Ended(const std::shared_ptr<bool> alive);
    void AskStop(); // as the dialog's stop request: once a run
    void Execute();
    void Message(int code, const QVariant &data);
    void Finished();
    TTaskResult Outcome() const;

    TQwthread FTask;
    TWork FWork;
    QPointer<TfrmTaskDialog> FDialog;
    std::shared_ptr<bool> FAlive;
    bool FRunning = false;
    bool FRaised = false;
    bool FCancelAsked = false;
    bool FFinished = false; // the work's end notice arrived
    TTaskResult FResult = TTaskResult::Done;
    QString FError; // written by the worker before it reports TaskCode::Raised
};
