#pragma once
// Reads a workbook on the background task runner behind the modal progress
// dialog: the window stays responsive, the dialog tells how many cells were
// read so far, and its cancel button stops the read. The work is handed a
// read watch that posts the progress and answers false once cancel was
// pressed; a cancelled read is answered as such whatever the work said, so
// the caller keeps nothing of it.
#include "core/xls/XLWorkbook.h"
#include "engine/ui/TaskDialog.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class TQwthread;

class TWorkbookReadTask : public QObject
{
public:
    enum TResult { Done, Cancelled, Failed };
    // Runs on the worker: false with `msg` when the file was refused.
    using TWork = std::function<bool(const TXLReadWatch &watch, QString &msg)>;

    explicit TWorkbookReadTask(QObject *parent = nullptr);
    ~TWorkbookReadTask() override;

    // Returns when the work has ended; `msg` is the work's refusal.
    TResult Run(TWork work, QString &msg);

    // The dialog while it is shown (tests drive it).
    TfrmTaskDialog *Dialog() const { return m_dialog; }
    // The dialog's line while `cells` cells have been read.
    static QString ProgressText(qint64 cells);

protected:
    bool event(QEvent *e) override;

private:
    std::unique_ptr<TQwthread> m_task;
    QPointer<TfrmTaskDialog> m_dialog;
    TWork m_work;
    bool m_ok = false; // written by the worker, read after it ended
    QString m_msg;
};
