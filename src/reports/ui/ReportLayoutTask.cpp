/*
 * Runs TReportLayout::Build through a TTaskRunner and turns its ending into Done, Cancelled or
 * Failed. The result is built in a local document and reaches the caller's only on Done.
 */
#include "reports/ui/ReportLayoutTask.h"

#include "core/ui/TaskRunner.h"

#include <new>

TReportLayoutTask::TReportLayoutTask() : m_runner(std::make_unique<TTaskRunner>())
{
    m_runner->Caption = QStringLiteral("报表排版");
    m_runner->FirstStatus = QStringLiteral("正在排版报表....");
    m_runner->Busy = true;
}

// Defined here because the header only declares TTaskRunner, and unique_ptr needs the full type to
// delete it.
TReportLayoutTask::~TReportLayoutTask() = default;

TfrmTaskDialog *TReportLayoutTask::Dialog() const
{
    return m_runner->Dialog();
}

TReportLayoutTask::TResult TReportLayoutTask::Run(const TReportTemplate &report, const TReportData &data,
                                                  TReportDocument &doc, QString &msg)
{
    bool ok = false;
    QString refusal;
    TReportDocument built;
    TTaskRunner *runner = m_runner.get();
    const TTaskResult ended = runner->Run([&] {
        const TReportLayoutWatch watch = [runner] { return !runner->StopRequested(); };
        try {
            ok = TReportLayout::Build(report, data, built, refusal, watch);
        } catch (const std::bad_alloc &) {
            ok = false;
            refusal = QStringLiteral("报表过大，内存不足，无法排版");
        }
    });
    // Tested before ok: a stopped Build may also report failure, and a cancel must not appear as
    // an error. msg stays untouched here.
    if (ended == TTaskResult::Cancelled || runner->CancelAsked())
        return Cancelled;
    if (ended == TTaskResult::Failed || !ok) {
        msg = refusal.isEmpty() ? runner->ErrorText() : refusal;
        return Failed;
    }
    doc = built;
    return Done;
}
