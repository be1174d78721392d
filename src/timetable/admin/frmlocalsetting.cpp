/*
 * Edits the settings of this machine on one tab page. Opening reloads the settings and fills the
 * controls; saving runs the other way, through the folder check, the settings in memory and the
 * database. Memory is not touched until the check passes, and it is put back when the database
 * write fails, so that the two stay in step.
 */
#include "timetable/admin/frmlocalsetting.h"

#include "core/notice/Messages.h"
#include "core/notice/ViewNotice.h"
#include "core/settings/Settings.h"
#include "shell/session/Lookups.h"
#include "timetable/admin/LocalSettingsStore.h"
#include "timetable/export/FolderEdit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

Tfrmlocalsetting::Tfrmlocalsetting(QWidget *parent) : TfrmBaseInfoV(parent)
{
    setObjectName(QStringLiteral("frmlocalsetting"));
    setWindowTitle(QStringLiteral("系统设置"));
    pcMain = new QTabWidget(pnlclient);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    tsSystem = new QWidget(pcMain);
    tsSystem->setObjectName(QStringLiteral("tsSystem"));
    auto *layout = new QVBoxLayout(tsSystem);
    chktaskmin = new QCheckBox(QStringLiteral("隐藏到任务栏通知区域，不退出程序"), tsSystem);
    chktaskmin->setObjectName(QStringLiteral("chktaskmin"));
    chkautobak = new QCheckBox(QStringLiteral("启用自动备份"), tsSystem);
    chkautobak->setObjectName(QStringLiteral("chkautobak"));
    Label1 = new QLabel(QStringLiteral("设置自动备份路径"), tsSystem);
    Label1->setObjectName(QStringLiteral("Label1"));
    btnbakpath = new TFolderEdit(QStringLiteral("设置自动备份路径"), tsSystem);
    btnbakpath->setObjectName(QStringLiteral("btnbakpath"));
    Label1->setBuddy(btnbakpath->Edit);
    chkscheduledebug = new QCheckBox(QStringLiteral("排课启用调试模式"), tsSystem);
    chkscheduledebug->setObjectName(QStringLiteral("chkscheduledebug"));
    layout->addWidget(chktaskmin);
    layout->addWidget(chkautobak);
    layout->addWidget(Label1);
    layout->addWidget(btnbakpath);
    layout->addWidget(chkscheduledebug);
    layout->addStretch(1);
    pcMain->addTab(tsSystem, QStringLiteral("系统"));
    ClientLayout->addWidget(pcMain, 1);
    resize(460, 300);
}

void Tfrmlocalsetting::InitControls()
{
    TfrmBaseInfoV::InitControls();
    chkContinue->setVisible(false);
    // Has to come before the read below, which looks only at the settings in memory.
    TLocalSettings::Load();
    const TLocalSettingValues v = ReadLocalSettingValues();
    chktaskmin->setChecked(v.TaskMin);
    chkautobak->setChecked(v.AutoBackup);
    btnbakpath->setText(v.BackupPath);
    chkscheduledebug->setChecked(v.ScheduleDebug);
}

void Tfrmlocalsetting::SaveSettings()
{
    TLocalSettingValues v;
    v.TaskMin = chktaskmin->isChecked();
    v.AutoBackup = chkautobak->isChecked();
    v.BackupPath = btnbakpath->text().trimmed();
    v.ScheduleDebug = chkscheduledebug->isChecked();
    // With automatic backup unticked the check accepts whatever path is entered, so an unusable
    // folder can be stored then and is refused only on a later save with the box ticked.
    const QString refusal = CheckBackupFolder(v);
    if (!refusal.isEmpty()) {
        ShowMessageBox(refusal, QString(), MB::ICONWARNING);
        return;
    }
    // Taken before the new values are applied, because the save writes what memory holds and so
    // needs them there first. Without this copy a failed save would leave memory with values the
    // database never got.
    const TLocalSettingValues before = ReadLocalSettingValues();
    ApplyLocalSettingValues(v);
    QString msg;
    if (!SaveLocalSettingsToConfig(msg)) {
        // A failure of the disk, not of a field: said in a box, and the
        // settings stay as they were saved.
        ApplyLocalSettingValues(before);
        ShowMessageBox(QStringLiteral("保存设置失败：%1，设置未改动").arg(msg), QString(), MB::ICONERROR);
        return;
    }
    // Sent only after the save has succeeded. A QPointer becomes null when its object is
    // destroyed, so a view that closes before delivery leaves no dangling pointer.
    PostToView(QPointer<QObject>(ActiveViewHandle()), ViewCode::Reload);
    ShowMessageBox(QStringLiteral("保存成功"));
    AcceptAndClose();
}
