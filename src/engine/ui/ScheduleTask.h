#pragma once
// Runs a scheduling job the way the automatic-scheduling window does: on a
// background task behind the modal progress dialog, its status lines and
// stages shown there, the dialog's cancel request turned into the job's
// cancel flag and the task's stop flag. With the local setting
// "asscheduledebug" the job runs on the calling thread instead.
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class TAutoScheduler;
class TQwthread;
class TfrmTaskDialog;

class TScheduleTask : public QObject
{
    Q_OBJECT
public:
    explicit TScheduleTask(TAutoScheduler &job, QObject *parent = nullptr);
    ~TScheduleTask() override;

    // Runs the job's request and answers the dialog's result:
    // QDialog::Accepted when the task ended, Rejected when it was stopped or
    // cancelled, 3 when it failed. The debug setting answers Accepted after
    // running here.
    int Run();

    // The dialog while it is shown (tests drive it).
    TfrmTaskDialog *Dialog() const { return m_dialog; }

protected:
    bool event(QEvent *e) override;

private:
    void TaskMessage(quint16 code, const QVariant &data);
    void TaskFinished();
    void Notify(int code, const QString &text = QString());

    TAutoScheduler &m_job;
    std::unique_ptr<TQwthread> m_task;
    QPointer<TfrmTaskDialog> m_dialog;
    bool m_failed = false;
};
