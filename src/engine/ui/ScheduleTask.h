#pragma once
// Runs a scheduling job the way the automatic-scheduling window does: on the
// task runner behind the progress dialog, its status lines and stages shown
// there, the dialog's cancel request turned into the job's cancel flag and
// the task's stop flag. With the local setting "asscheduledebug" the job
// runs on the calling thread instead.
#include <QObject>

#include <functional>
#include <memory>

class TAutoScheduler;
class TTaskRunner;
class TfrmTaskDialog;

class TScheduleTask : public QObject
{
public:
    explicit TScheduleTask(TAutoScheduler &job, QObject *parent = nullptr);
    ~TScheduleTask() override;

    // Runs the job's request and answers the dialog's result:
    // QDialog::Accepted when the task ended, Rejected when it was stopped or
    // cancelled, 3 when it failed (said in a message box first).
    int Run();

    // The dialog while it is shown (tests drive it).
    TfrmTaskDialog *Dialog() const;
    TTaskRunner &Runner() { return *m_runner; }

private:
    TAutoScheduler &m_job;
    std::unique_ptr<TTaskRunner> m_runner;
};
