#pragma once
// The administrator's SQL window: two SQL texts of one model (its view SQL
// and its plain select), "查询" runs the text in front through the project's
// guarded SQL entry, "复制SQL" copies it. Opened modally by the model fields
// view.
#include "shell/baseforms/frmbasetview.h"

#include <memory>

class QLabel;
class QTabWidget;
class QsciScintilla;
class TDataGrid;
class TMemTableModel;
class TQMemTable;
class TSizePanel;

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

protected:
    void InitView() override;

private:
    void ShowResult(TQMemTable &rows, bool truncated);

    std::unique_ptr<TMemTableModel> m_model;
};
