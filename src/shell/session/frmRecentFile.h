#pragma once
// The management window of the recent-file list: untick/tick rows and
// delete them, drop the entries whose file is gone, or double-click one to
// open it.
#include "shell/baseforms/frmbaseeview.h"

#include <memory>

class QPushButton;
class TBaseDBGridEh;
class TDataGrid;

class TfrmRecentFile : public Tfrmbaseeview
{
    Q_OBJECT
public:
    explicit TfrmRecentFile(QWidget *parent = nullptr);
    ~TfrmRecentFile() override;

    TDataGrid *dbgrdhfile = nullptr;
    QPushButton *btnDelFile = nullptr;
    QPushButton *btnDelFileNoEx = nullptr;
    QPushButton *btncancel = nullptr;
    std::unique_ptr<TQMemTable> dsmain;
    std::unique_ptr<TBaseDBGridEh> GridHelper;
    // The file of the row double-clicked (set before the window closes with OK).
    QString ChosenFile;

    void LoadRows();
    void btnDelFileClick();
    void btnDelFileNoExClick();
    void GridDblClick();
    void OpenFileFolder();

protected:
    void FormCreate() override;
};
