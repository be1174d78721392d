#include "shell/exchange/WorkbookReadTask.h"

#include "core/task/QwThread.h"
#include "core/task/TaskEvents.h"
#include "engine/ui/TaskDialog.h"

#include <QDialog>

#include <new>

TWorkbookReadTask::TWorkbookReadTask(QObject *parent)
    : QObject(parent), m_task(std::make_unique<TQwthread>(this))
{
    TQwthread *task = m_task.get();
    m_task->OnExecute = [this, task] {
        const TXLReadWatch watch = [task](qint64 cells) {
            task->PostMessage(TaskCode::Progress, cells);
            return !task->Stop();
        };
        // A reader's failure is the read's refusal, never the program's end.
        try {
            m_ok = m_work && m_work(watch, m_msg);
        } catch (const std::bad_alloc &) {
            m_msg = QStringLiteral("工作簿太大，内存不足，无法读取");
        } catch (...) {
            m_msg = QStringLiteral("不是可读的工作簿文件");
        }
        if (!m_ok && m_msg.isEmpty())
            m_msg = QStringLiteral("不是可读的工作簿文件");
    };
    m_task->OnMessage = [this](quint16 code, const QVariant &data) {
        if (code == TaskCode::Progress && m_dialog)
            m_dialog->SetInfo(ProgressText(data.toLongLong()));
    };
    m_task->OnFinish = [this](quint16, const QVariant &) {
        PostMessageTo(QPointer<QObject>(this),
                      new TPostedMessage(WinMsg::TaskNotify, m_task->Stop() ? 1 : 0));
    };
}

TWorkbookReadTask::~TWorkbookReadTask()
{
    m_task.reset(); // stops and waits for the work
    delete m_dialog.data();
}

QString TWorkbookReadTask::ProgressText(qint64 cells)
{
    return QStringLiteral("正在读取工作簿，已读取%1个单元格....").arg(cells);
}

TWorkbookReadTask::TResult TWorkbookReadTask::Run(TWork work, QString &msg)
{
    m_work = std::move(work);
    m_ok = false;
    m_msg.clear();
    auto *dialog = new TfrmTaskDialog(nullptr);
    dialog->setWindowTitle(QStringLiteral("读取工作簿"));
    dialog->SetInfo(QStringLiteral("正在读取工作簿...."));
    dialog->SetProgress(0, 0); // busy: the number of cells is not known before the end
    m_dialog = dialog;
    dialog->Tag = this;
    dialog->Start();
    m_task->Start();
    dialog->exec();
    // The dialog ends with the task's end notice: wait for the work itself.
    m_task->WaitFor();
    delete dialog;
    m_work = nullptr;
    if (m_task->Stop())
        return Cancelled;
    msg = m_msg;
    return m_ok ? Done : Failed;
}

bool TWorkbookReadTask::event(QEvent *e)
{
    const TPostedMessage *m = AsPostedMessage(e, WinMsg::TaskNotify);
    if (!m)
        return QObject::event(e);
    if (m->Code == 3) // the dialog's cancel button
        m_task->SetStop(true);
    else if (m_dialog && m_dialog->isVisible())
        m_dialog->done(m->Code == 0 ? QDialog::Accepted : QDialog::Rejected);
    return true;
}
