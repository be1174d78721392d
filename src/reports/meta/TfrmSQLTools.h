#pragma once
// The administrator's SQL window: two SQL texts of one model (its view SQL
// and its plain select), "查询" runs the text in front through the project's
// guarded SQL entry on the background task runner (the progress dialog can
// stop it), "复制SQL" copies it. Opened modally by the model fields view.
#include "shell/baseforms/frmbasetview.h"

#include <memory>

class QLabel;
class QTabWidget;
class QsciScintilla;
class TDataGrid;
class TMemTableModel;
class TQMemTable;
class TSizePanel;
class TTaskRunner;
struct TSqlToolAnswer;

class TfrmSQLTools : public Tfrmbasetview
{
    Q_OBJECT
public:
    explicit TfrmSQLTools(QWidget *parent = nullptr);
    ~TfrmSQLTools() override;

    QTabWidget *pcMain = nullptr;
    QsciScintilla *syndtSQL = nullptr;
    QsciScintilla *syndtSQL1 = nullptr;
    TSizePanel *SplitBtm = nullptr;
    QTabWidget *rzpgcnMain = nullptr;
    TDataGrid *dbgrdhMain = nullptr;
    QLabel *lblRowsNote = nullptr;
    std::unique_ptr<TQMemTable> dsmain;

    // The text of the editor on the page in front.
    QString CurrentSQL() const;
    void RunQuery();
    void CopySQL();
    // The runner of "查询" (its dialog shows while a query runs).
    TTaskRunner *QueryTask() const { return m_queryTask.get(); }

protected:
    void InitView() override;

private:
    // False when the program is ending, or the work failed (said).
    bool RunInBackground(const QString &sql, bool allowWrites, TQMemTable &rows, TSqlToolAnswer &answer,
                         const QStringList &weekApproved = {});
    bool AskConsent(const QStringList &writes);
    void ShowResult(TQMemTable &rows, bool truncated);

    std::unique_ptr<TMemTableModel> m_model;
    std::unique_ptr<TTaskRunner> m_queryTask;
};
