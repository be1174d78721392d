#pragma once
// "系统设置": the settings of this machine (tray, automatic backup and its
// folder, scheduling on the GUI thread), stored in config.db.
#include "shell/baseforms/frmBaseInfoV.h"

class QCheckBox;
class QLabel;
class QTabWidget;
class TFolderEdit;

class Tfrmlocalsetting : public TfrmBaseInfoV
{
    Q_OBJECT
public:
    explicit Tfrmlocalsetting(QWidget *parent = nullptr);

    QTabWidget *pcMain = nullptr;
    QWidget *tsSystem = nullptr;
    QCheckBox *chktaskmin = nullptr;
    QCheckBox *chkautobak = nullptr;
    QLabel *Label1 = nullptr;
    TFolderEdit *btnbakpath = nullptr;
    QCheckBox *chkscheduledebug = nullptr;

    void SaveSettings();

protected:
    void InitControls() override;
    void DoSave() override { SaveSettings(); }
};
