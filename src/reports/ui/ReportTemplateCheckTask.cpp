/*
 * Runs a template check on a task runner and turns its end into done, cancelled or failed.
 * CheckFile wraps the template reader as a piece of work for Run, which resets the shared result,
 * lets the worker fill it and reads it once the runner has returned.
 */
#include "reports/ui/ReportTemplateCheckTask.h"

#include "core/ui/TaskRunner.h"

#include <new>

TReportTemplateCheckTask::TReportTemplateCheckTask() : m_runner(std::make_unique<TTaskRunner>())
{
    m_runner->Caption = QStringLiteral("检查报表模板");
    m_runner->FirstStatus = QStringLiteral("正在检查报表模板....");
    m_runner->Purpose = QStringLiteral("检查报表模板");
    m_runner->Busy = true;
}

TReportTemplateCheckTask::~TReportTemplateCheckTask() = default;

TfrmTaskDialog *TReportTemplateCheckTask::Dialog() const
{
    return m_runner->Dialog();
}

TReportTemplateCheckTask::TResult TReportTemplateCheckTask::Run(const TWork &work, QString &msg)
{
    m_ok = false;
    m_msg.clear();
    TTaskRunner *runner = m_runner.get();
    const TTaskResult ended = runner->Run([this, runner, &work] {
        const TReportReadWatch watch = [runner] { return !runner->StopRequested(); };
        // A failing check is the file's refusal, never the program's end.
        try {
            // An empty work function is not called; it counts as a refusal and gets the general
            // text below.
            m_ok = work && work(watch, m_msg);
        } catch (const std::bad_alloc &) {
            m_msg = QStringLiteral("报表模板过大，内存不足，无法读取");
        } catch (...) {
            m_ok = false;
        }
        if (!m_ok && m_msg.isEmpty())
            m_msg = QStringLiteral("不是可用的报表模板文件");
    });
    // Cancel is tested before the result, so a check that passed just as the user pressed cancel
    // still answers Cancelled, and the caller's message is left untouched.
    if (ended == TTaskResult::Cancelled || runner->CancelAsked())
        return Cancelled;
    // Empty when the work could not start at all.
    msg = m_msg.isEmpty() ? runner->ErrorText() : m_msg;
    return m_ok ? Done : Failed;
}

TReportTemplateCheckTask::TResult TReportTemplateCheckTask::CheckFile(const QString &fileName, QString &msg)
{
    return Run(
        [fileName](const TReportReadWatch &watch, QString &refusal) {
            QByteArray bytes;
            TReportTemplate report;
            return ReadReportTemplateFile(fileName, bytes, report, refusal, watch);
        },
        msg);
}
