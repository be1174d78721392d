#pragma once
// Checks a template file on the task runner behind the progress dialog: a
// large or hostile file never holds the window, and "取消" stops the check.
// The work is handed a watch that answers false once cancel was pressed; a
// cancelled check is answered as such whatever the work said.
#include "reports/engine/ReportTemplateFile.h"

#include <QString>

#include <functional>
#include <memory>

class TTaskRunner;
class TfrmTaskDialog;

class TReportTemplateCheckTask
{
public:
    enum TResult { Done, Cancelled, Failed };
    // Runs on the worker: false with `msg` when the file was refused.
    using TWork = std::function<bool(const TReportReadWatch &watch, QString &msg)>;

    TReportTemplateCheckTask();
    ~TReportTemplateCheckTask();
    TReportTemplateCheckTask(const TReportTemplateCheckTask &) = delete;
    TReportTemplateCheckTask &operator=(const TReportTemplateCheckTask &) = delete;

    // Returns when the work has ended; `msg` is the work's refusal.
    TResult Run(const TWork &work, QString &msg);
    // Reads the file as a template (ReadReportTemplateFile).
    TResult CheckFile(const QString &fileName, QString &msg);

    // The dialog while it is shown (tests drive it).
    TfrmTaskDialog *Dialog() const;

private:
    std::unique_ptr<TTaskRunner> m_runner;
    bool m_ok = false; // written by the worker, read after it ended
    QString m_msg;
};
