#pragma once
// "批量导出设置": the objects of the opening view's filter, ticked by the
// user, written in one of three ways into the chosen folder.
#include "shell/baseforms/frmbaseeview.h"
#include "timetable/export/BatchExporter.h"

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QRadioButton;
class TDataGrid;
class TFolderEdit;

class Tfrmbatchexportsetting : public Tfrmbaseeview
{
    Q_OBJECT
public:
    explicit Tfrmbatchexportsetting(QWidget *parent = nullptr);
    ~Tfrmbatchexportsetting() override;

    QLabel *lblbackuppath = nullptr;
    TFolderEdit *btnpath = nullptr;
    TDataGrid *dbgrdhMain = nullptr;
    QLabel *Label1 = nullptr;
    QRadioButton *rbMFile = nullptr;
    QRadioButton *rbSFileMSheet = nullptr;
    QRadioButton *rbMerge = nullptr;
    QPushButton *btnok = nullptr;
    QPushButton *btncancel = nullptr;

    std::unique_ptr<TQMemTable> dsmain; // checked, id, complete_name, dept_name, grade_name
    TBatchExportData Data;
    // Replaces the desktop's file browser after the one-file-per-object mode.
    std::function<void(const QString &folder)> OpenFolder;

    // Key field and display flags of the opening view, then the load.
    void SetRequest(const TBatchExportRequest &request);
    const TBatchExportRequest &Request() const { return Data.Request; }
    void LoadBatchExportData(const QString &filter);
    bool LoadFailed() const { return m_loadFailed; }
    TBatchExportMode SelectedMode() const;

    void btnokClick();
    void btncancelClick();

protected:
    void InitView() override;

private:
    void buildControls();
    QVector<TBatchExportItem> tickedItems() const;

    bool m_loadFailed = false;
};

// Creates the dialog for the view's key field, filter and display flags,
// loads it, runs it modally and frees it; true when it closed after a run.
bool ShowBatchExportDialog(const TBatchExportRequest &request);

void RegisterBatchExportViews();
