#include "shell/exchange/WorkbookReadTask.h"

#include "core/ui/TaskRunner.h"

#include <new>

TWorkbookReadTask::TWorkbookReadTask() : m_runner(std::make_unique<TTaskRunner>())
{
    m_runner->Caption = QStringLiteral("读取工作簿");
    m_runner->FirstStatus = QStringLiteral("正在读取工作簿....");
    m_runner->Purpose = QStringLiteral("读取工作簿");
    m_runner->Busy = true; // the number of cells is not known before the end
}

TWorkbookReadTask::~TWorkbookReadTask() = default;

TfrmTaskDialog *TWorkbookReadTask::Dialog() const
{
    return m_runner->Dialog();
}

QString TWorkbookReadTask::ProgressText(qint64 cells)
{
    return QStringLiteral("正在读取工作簿，已读取%1个单元格....").arg(cells);
}

TWorkbookReadTask::TResult TWorkbookReadTask::Run(const TWork &work, QString &msg)
{
    m_ok = false;
    m_msg.clear();
    TTaskRunner *runner = m_runner.get();
    const TTaskResult ended = runner->Run([this, runner, &work] {
        const TXLReadWatch watch = [runner](qint64 cells) {
            runner->PostStatus(ProgressText(cells));
            return !runner->StopRequested();
        };
        // A reader's failure is the read's refusal, never the program's end.
        try {
            m_ok = work && work(watch, m_msg);
        } catch (const std::bad_alloc &) {
            m_msg = QStringLiteral("工作簿太大，内存不足，无法读取");
        } catch (...) {
            m_msg = QStringLiteral("不是可读的工作簿文件");
        }
        if (!m_ok && m_msg.isEmpty())
            m_msg = QStringLiteral("不是可读的工作簿文件");
    });
    if (ended == TTaskResult::Cancelled)
        return Cancelled;
    // Empty when the work could not start at all.
    msg = m_msg.isEmpty() ? runner->ErrorText() : m_msg;
    return m_ok ? Done : Failed;
}
