#include "engine/ui/ScheduleTask.h"

#include "core/notice/Messages.h"
#include "core/task/QwThread.h"
#include "core/task/TaskDebug.h"
#include "core/task/TaskEvents.h"
#include "engine/job/AutoScheduler.h"
#include "engine/ui/TaskDialog.h"

TScheduleTask::TScheduleTask(TAutoScheduler &job, QObject *parent)
    : QObject(parent), m_job(job), m_task(std::make_unique<TQwthread>(this))
{
    // The cancel flag is cleared in Run, on this thread, before the worker starts.
    // The job holds its own transaction.
    m_task->OnExecute = [this] { m_job.ExecuteAsPrepared(); };
    m_task->OnMessage = [this](quint16 code, const QVariant &data) { TaskMessage(code, data); };
    m_task->OnFinish = [this](quint16, const QVariant &) { TaskFinished(); };
}

TScheduleTask::~TScheduleTask()
{
    // The job must not outlive its reports' receiver: stop and wait.
    m_job.RuleStore.Cancel();
    m_task.reset();
    // Run bound the job's reports to the task just freed.
    m_job.OnLog = nullptr;
    m_job.OnProgress = nullptr;
    delete m_dialog.data();
}

int TScheduleTask::Run()
{
    m_failed = false;
    TQwthread *task = m_task.get();
    m_job.OnLog = [task](const QString &text) { task->PostText(text, 0); };
    m_job.OnProgress = [task](int maxStage, int stage) { task->PostProgress(maxStage, stage); };
    if (TaskDebug::IsOn(QStringLiteral("asscheduledebug"))) {
        m_job.Execute();
        return QDialog::Accepted;
    }
    m_job.RuleStore.BeginRun();
    auto *dialog = new TfrmTaskDialog(nullptr);
    m_dialog = dialog;
    dialog->Start();
    dialog->Tag = this;
    m_task->Start();
    const int result = dialog->exec();
    // The dialog ends with the task's end notice: the work is over or about
    // to be; wait for it before the job can be touched again.
    m_task->WaitFor();
    delete dialog;
    return result;
}

void TScheduleTask::TaskMessage(quint16 code, const QVariant &data)
{
    switch (code) {
    case TaskCode::Text:
    case TaskCode::Text2:
        if (m_dialog)
            m_dialog->SetInfo(data.toString());
        break;
    case TaskCode::Progress: {
        const QVariantList v = data.toList();
        if (m_dialog && v.size() == 2)
            m_dialog->SetProgress(v.at(0).toInt(), v.at(1).toInt());
        break;
    }
    case TaskCode::Raised:
        m_failed = true;
        Notify(2, data.toString());
        break;
    case TaskCode::Stopped:
        Notify(1);
        break;
    default:
        break;
    }
}

void TScheduleTask::TaskFinished()
{
    if (m_failed)
        return;
    Notify(m_job.RuleStore.IsCancelled() || m_task->Stop() ? 1 : 0);
}

void TScheduleTask::Notify(int code, const QString &text)
{
    PostMessageTo(QPointer<QObject>(this), new TPostedMessage(WinMsg::TaskNotify, code, text));
}

bool TScheduleTask::event(QEvent *e)
{
    const TPostedMessage *m = AsPostedMessage(e, WinMsg::TaskNotify);
    if (!m)
        return QObject::event(e);
    switch (m->Code) {
    case 0:
        if (m_dialog && m_dialog->isVisible())
            m_dialog->done(QDialog::Accepted);
        break;
    case 1:
        if (m_dialog && m_dialog->isVisible())
            m_dialog->done(QDialog::Rejected);
        break;
    case 2:
        if (m_dialog && m_dialog->isVisible()) {
            ShowMessageBox(QStringLiteral("发生错误: ") + m->Text);
            m_dialog->done(3);
        }
        break;
    case 3:
        m_job.RuleStore.Cancel();
        m_task->SetStop(true);
        break;
    default:
        break;
    }
    return true;
}
