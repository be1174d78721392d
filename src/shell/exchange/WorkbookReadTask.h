#pragma once
// Reads a workbook on the task runner behind the progress dialog: the window
// stays responsive, the dialog tells how many cells were read so far, and
// its cancel button stops the read. The work is handed a read watch that
// posts the progress and answers false once cancel was pressed; a cancelled
// read is answered as such whatever the work said, so the caller keeps
// nothing of it.
#include "core/xls/XLWorkbook.h"

#include <QString>

#include <functional>
#include <memory>

class TTaskRunner;
class TfrmTaskDialog;

class TWorkbookReadTask
{
public:
    enum TResult { Done, Cancelled, Failed };
    // Runs on the worker: false with `msg` when the file was refused.
    using TWork = std::function<bool(const TXLReadWatch &watch, QString &msg)>;

    TWorkbookReadTask();
    ~TWorkbookReadTask();
    TWorkbookReadTask(const TWorkbookReadTask &) = delete;
    TWorkbookReadTask &operator=(const TWorkbookReadTask &) = delete;

    // Returns when the work has ended; `msg` is the work's refusal.
    TResult Run(const TWork &work, QString &msg);

    // The dialog while it is shown (tests drive it).
    TfrmTaskDialog *Dialog() const;
    // The dialog's line while `cells` cells have been read.
    static QString ProgressText(qint64 cells);

private:
    std::unique_ptr<TTaskRunner> m_runner;
    bool m_ok = false; // written by the worker, read after it ended
    QString m_msg;
};
