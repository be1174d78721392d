#pragma once
// The one-key import of a teaching-plan workbook: the school settings come
// first when the school has no name, then the user picks the workbook; it is
// read and imported on the background task runner behind the progress
// dialog, and the outcome is said in a message box (what was added and
// updated, the sheet and rows that were refused, or that a stop left the
// project as it was; a stop that came after the commit says what was
// written).
#include "core/xls/XLWorkbook.h"
#include "coursedata/TeachingPlanImport.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TQMemTable;
class TQwthread;
class TRemoteApi;
class TTaskRunner;
class TfrmTaskDialog;

// What the import calls on; the defaults are the school settings dialog, the
// open-file dialog, the workbook reader, the plan import and the class-hours
// check.
struct TOneKeyImportHooks {
    std::function<bool()> ShowSchoolSettings;
    // The workbook to import (GUI thread); empty when cancelled.
    std::function<QString()> ChooseWorkbook;
    // Reads sheet 1 on the worker, watched for progress and cancel; false
    // with `msg` when it was refused. `sheet` gets the sheet's name.
    std::function<bool(const QString &fileName, TQMemTable &data, int &kind, QString &sheet, QString &msg,
                       const TXLReadWatch &watch)>
        ReadWorkbook;
    // Runs on the worker.
    std::function<TPlanImportResult(TRemoteApi &api, TQMemTable &data, int kind, TQwthread *task)> Import;
    // The class-hours check after a successful import, on the worker: the
    // problems it found; false when its reads failed.
    std::function<bool(TRemoteApi &api, QStringList &problems)> CollectClassHours;
};

class TOneKeyImport
{
public:
    // Modal result of the progress dialog when the import failed.
    static constexpr int Abort = 3;

    TOneKeyImport();
    ~TOneKeyImport();
    TOneKeyImport(const TOneKeyImport &) = delete;
    TOneKeyImport &operator=(const TOneKeyImport &) = delete;

    TOneKeyImportHooks Hooks;

    // Runs the whole import; answers the progress dialog's modal result
    // (-1 when no import ran).
    int Run();

    TfrmTaskDialog *Dialog() const;
    TQwthread *Task() const;
    bool ClassHoursChecked() const { return m_classHoursChecked; }
    // The text of the last message box the import showed.
    QString Outcome() const { return m_outcome; }

private:
    void Execute();
    void CheckClassHours();
    int ModalResult(bool stopped) const;
    void Say(const QString &text, int icon);

    std::unique_ptr<TRemoteApi> m_api;
    std::unique_ptr<TQMemTable> m_data;
    std::unique_ptr<TTaskRunner> m_runner;
    QString m_file;
    QString m_sheet;
    int m_kind = 0;
    // Written by the worker, read on the GUI thread after it ended.
    TPlanImportResult m_result;
    QString m_readError;
    QString m_raised;
    bool m_classHoursChecked = false;
    QString m_outcome;
    // The keys of the week gate's findings the user said 是 to.
    QStringList m_weekApproved;
};

// Refused rows a message box lists at most; a longer list goes whole to the
// text window, the box naming how many there are.
inline constexpr int kImportErrorsInBox = 20;

// What a finished import says: the rows added and updated by kind, or the
// refused rows under the sheet's name (the first kImportErrorsInBox of them
// and their count when there are more).
QString ImportSuccessText(const TPlanImportResult &r, const QString &sheet);
QString ImportFailureText(const TPlanImportResult &r, const QString &sheet);
// Every refused row, for the text window.
QString ImportErrorListText(const TPlanImportResult &r, const QString &sheet);

// The menu command: one import with the real dialogs and data.
void RunOneKeyImport();
