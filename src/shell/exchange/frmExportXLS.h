#pragma once
// The modal dialog in which the user picks and orders the columns of a
// list to export, keeps named selections per list, and writes the workbook.
#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDataGrid;
class TImportExport;
class TMemTableModel;
class TQMemTable;

class TfrmExportXLS : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmExportXLS(QWidget *parent = nullptr);
    ~TfrmExportXLS() override;

    void SetOpenAfterExport(bool on) { m_openAfter = on; }
    void SetDescriptor(TImportExport *descriptor) { m_desc = descriptor; }
    void LoadFormatList();
    void DistributeFields();

    // ---- what the controls do ----
    void MoveToExport();    // current available field to the end of the export list
    void MoveToAvailable(); // current export field back
    void AddAll();
    void ClearAll();
    void MoveUp();
    void MoveDown();
    bool ApplySelection(int index);
    bool DeleteSelection();
    // Writes the workbook; true closes the dialog with OK.
    bool Export();
    void OkClicked();

    TQMemTable *Available() const { return m_src.get(); }
    TQMemTable *Selected() const { return m_dest.get(); }
    // The file name the last export wrote; empty when none.
    QString SavedFileName() const { return m_saved; }

    TDataGrid *dbgrdhLft;
    TDataGrid *dbgrdhRgt;
    QPushButton *btnLeft;
    QPushButton *btnRight;
    QPushButton *btnaddall;
    QPushButton *btnClearAll;
    QPushButton *btnMoveUp;
    QPushButton *btnMoveDown;
    QComboBox *cbbFormatType;
    QPushButton *btnDelFormat;
    QCheckBox *chkFormat;
    QLineEdit *edtFormat;
    QCheckBox *chksimple;
    QLabel *lblExportInfo;
    QPushButton *btnok;
    QPushButton *btncancel;

private:
    void BuildControls();
    void AppendField(TQMemTable &list, const QString &fieldName, const QString &displayName);
    QString DisplayNameOf(const QString &fieldName) const;

    TImportExport *m_desc = nullptr;
    std::unique_ptr<TQMemTable> m_src;  // dsSrc
    std::unique_ptr<TQMemTable> m_dest; // dsDest
    TMemTableModel *m_srcModel;
    TMemTableModel *m_destModel;
    bool m_openAfter = true;
    int m_selectionId = 0;
    QString m_saved;
};
