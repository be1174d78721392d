#include "engine/ui/ScheduleTask.h"

#include "core/db/UniConnection.h"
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

int TScheduleTask::Run(bool fixedTake)
{
    m_fixedTake = fixedTake;
    TQwthread *task = &m_runner->Task();
    m_job.OnLog = [task](const QString &text) { task->PostText(text, 0); };
    m_job.OnProgress = [task](int maxStage, int stage) { task->PostProgress(maxStage, stage); };
    // Cleared here, before the worker starts, so that a cancel pressed at
    // once is not wiped out by the run.
    m_job.RuleStore.BeginRun();
    const TTaskResult result =
        m_runner->Run([this] { RunInOneTransaction([this] { m_job.ExecuteAsPrepared(m_fixedTake); }); });
    if (result == TTaskResult::Failed)
        return Failed;
    if (result == TTaskResult::Cancelled || m_job.RuleStore.IsCancelled())
        return QDialog::Rejected;
    return QDialog::Accepted;
}

void TScheduleTask::RunInOneTransaction(const std::function<void()> &work)
{
    // A run writes its timetable, then may write again in its retry pass:
    // one transaction around both, so a cancel, a failed write or an
    // exception leaves the timetable as it was before the start.
    TDBControl *dc = TDBControl::Current();
    TUniConnection *con = dc ? dc->ProjectConnection(1) : nullptr;
    if (!con) { // no project open here (a job fed by hand): nothing to guard
        work();
        return;
    }
    QString startMsg;
    if (!con->StartTransaction(&startMsg)) {
        m_job.Log(QStringLiteral("● 保存课表失败: %1").arg(startMsg));
        return;
    }
    try {
        work();
    } catch (...) {
        con->Rollback();
        throw;
    }
    const bool keep = !m_job.RuleStore.IsCancelled() && m_job.LastSaveMessage.isEmpty();
    QString msg;
    if (!keep || !con->Commit(&msg)) {
        con->Rollback();
        if (keep)
            m_job.Log(QStringLiteral("● 保存课表失败: %1").arg(msg));
    }
}
