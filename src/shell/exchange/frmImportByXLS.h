#pragma once
// The modal dialog that fills a list from a spreadsheet: a sheet shown from
// a start row on (the file read on the task runner behind a progress
// dialog that can cancel it), one field combo over every sheet column, saved column
// assignments per list, and the conversion of the ticked rows into the
// descriptor's data table.
#include "core/xls/XLShelper.h"

#include <QDialog>
#include <QList>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QToolBar;
class QToolButton;
class QWidget;
class TDataGrid;
class TImportComboStrip;
class TImportExport;
class TMemTableModel;
class TQMemTable;
class TWorkbookReadTask;

class TfrmImportByXLS : public QDialog
{
    Q_OBJECT
public:
    // Sheets are read up to this many data rows; the rest is counted and told.
    static constexpr int kMaxLoadedRows = 100000;

    explicit TfrmImportByXLS(QWidget *parent = nullptr);
    ~TfrmImportByXLS() override;

    void SetDescriptor(TImportExport *descriptor);
    void LoadFormatList();
    void ShowToolPanel(bool on);
    QToolBar *ToolBar() const { return tlbMain; }
    bool ClearChecked() const;

    // ---- what the controls do, also for callers and tests ----
    bool LoadFile(const QString &fileName); // false: message shown, nothing loaded
    void LoadSheet(int index);              // 0-based tab
    void RestoreOrder();
    // Applies the saved format at the combo index; false when it was not applied.
    bool ApplyFormat(int index, bool interactive);
    bool Reload();
    bool DeleteFormat();
    bool WriteTemplate(const QString &fileName);
    bool Convert();
    void OkClicked();

    int LoadedColumnCount() const { return m_columnCount; }
    int LeftOutRows() const { return m_leftOut; }
    QComboBox *ColumnCombo(int index) const; // sheet column index + 1; nullptr beyond
    TQMemTable *Rows() const { return m_rows.get(); }
    TDataGrid *Grid() const { return dbgrdhMain; }
    // The read under way in LoadFile, or nullptr (tests drive its dialog).
    TWorkbookReadTask *ReadTask() const { return m_readTask; }

    QLineEdit *btnXLSFile;
    QToolButton *btnXLSFileButton;
    QLineEdit *edtLineNum;
    QPushButton *btnReload;
    QCheckBox *chkautomatch;
    QCheckBox *chkautoallsel;
    QCheckBox *chkfilterspace;
    QCheckBox *chkedit;
    QCheckBox *chkclear;
    QComboBox *cbbFormatType;
    QPushButton *btnDelFormat;
    QCheckBox *chkFormat;
    QLineEdit *edtFormat;
    QPushButton *btnRestore;
    QPushButton *btnimporttemplate;
    QLabel *lblMatch;
    QTabBar *TabSet;
    TDataGrid *dbgrdhMain;
    QWidget *pnlOPTools;
    QToolBar *tlbMain;
    QPushButton *btnok;
    QPushButton *btncancel;

private:
    void BuildControls();
    void ChooseFile();
    void ChooseTemplateFile();
    void SetGridOptions();
    void CopyCurrentCell();
    bool CheckRequired();
    bool SaveFormat();
    bool MakeMasterRows(const QStringList &keys);

    TImportExport *m_desc = nullptr;
    std::unique_ptr<TXLShelper> m_book;
    TWorkbookReadTask *m_readTask = nullptr; // while LoadFile reads
    std::unique_ptr<TQMemTable> m_rows;      // dsMain: "checked", Row1..RowN
    TMemTableModel *m_model;
    TImportComboStrip *m_combos;
    int m_columnCount = 0;
    int m_leftOut = 0;
    int m_formatId = 0;
    int m_formatColumns = 0;
    bool m_sheetLoaded = false;
    QString m_menuField; // grid column last right-clicked
};
