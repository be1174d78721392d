#include "engine/ui/ScheduleTask.h"

#include "core/notice/Messages.h"
#include "core/service/DBControl.h"
#include "core/ui/TaskRunner.h"
#include "engine/job/AutoScheduler.h"

namespace
{
// The modal result of a run that failed.
constexpr int Failed = 3;
} // namespace

TScheduleTask::TScheduleTask(TAutoScheduler &job, QObject *parent)
    : QObject(parent), m_job(job), m_runner(std::make_unique<TTaskRunner>())
{
    m_runner->DebugSetting = QStringLiteral("asscheduledebug");
    m_runner->Purpose = QStringLiteral("开始排课");
    m_runner->OnCancelAsked = [this] { m_job.RuleStore.Cancel(); };
    // Said while the dialog still shows, as the run ends.
    m_runner->OnEnded = [this](TTaskResult result) {
        if (result == TTaskResult::Failed)
            ShowMessageBox(QStringLiteral("发生错误: ") + m_runner->ErrorText());
    };
}

TScheduleTask::~TScheduleTask()
{
    // The job must not outlive its reports' receiver: stop and wait.
    m_job.RuleStore.Cancel();
    m_runner.reset();
    // Run bound the job's reports to the runner just freed.
    m_job.OnLog = nullptr;
    m_job.OnProgress = nullptr;
}

TfrmTaskDialog *TScheduleTask::Dialog() const
{
    return m_runner->Dialog();
}

int TScheduleTask::Run()
{
    TQwthread *task = &m_runner->Task();
    m_job.OnLog = [task](const QString &text) { task->PostText(text, 0); };
    m_job.OnProgress = [task](int maxStage, int stage) { task->PostProgress(maxStage, stage); };
    // Cleared here, before the worker starts, so that a cancel pressed at
    // once is not wiped out by the run. The job holds its own transaction.
    m_job.RuleStore.BeginRun();
    const TTaskResult result = m_runner->Run([this] { m_job.ExecuteAsPrepared(); });
    if (result == TTaskResult::Failed)
        return Failed;
    // a run that ended on a raise inside the job: said once, nothing kept
    if (!m_job.FailureMessage.isEmpty()) {
        ShowMessageBox(m_job.FailureMessage);
        return Failed;
    }
    if (result == TTaskResult::Cancelled || m_job.RuleStore.IsCancelled())
        return QDialog::Rejected;
    return QDialog::Accepted;
}
