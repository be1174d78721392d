#pragma once
// Lays a report out on the task runner behind the progress dialog: a large
// report never holds the window, and "取消" stops the layout.
#include "reports/engine/ReportLayout.h"

#include <QString>

#include <memory>

class TTaskRunner;
class TfrmTaskDialog;

class TReportLayoutTask
{
public:
    enum TResult { Done, Cancelled, Failed };

    TReportLayoutTask();
    ~TReportLayoutTask();
    TReportLayoutTask(const TReportLayoutTask &) = delete;
    TReportLayoutTask &operator=(const TReportLayoutTask &) = delete;

    // Returns when the layout has ended; `msg` is its refusal (Failed).
    // Nothing is built unless Done.
    TResult Run(const TReportTemplate &report, const TReportData &data, TReportDocument &doc, QString &msg);

    // The dialog while it is shown (tests drive it).
    TfrmTaskDialog *Dialog() const;

private:
    std::unique_ptr<TTaskRunner> m_runner;
};
