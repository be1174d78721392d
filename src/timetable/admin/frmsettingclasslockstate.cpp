/*
 * Adds a choice of lock or unlock to the general tick picker and writes it for the chosen classes.
 * The base supplies the tree and the list of chosen rows, as described by lockSpec. A launcher
 * fills the tree through LoadRows, and saving ends in SaveLockState, which sends the list with 1
 * for lock or 0 for unlock.
 */
#include "timetable/admin/frmsettingclasslockstate.h"

#include "controls/grid/DataGrid.h"
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "coursedata/SchoolTrees.h"
#include "engine/job/SchedulerQueries.h"
#include "schooldata/pickers/TickPickerSpec.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace
{
const TTickPickerSpec &lockSpec()
{
    // Built on the first call and kept until the program ends, so the reference given to the base
    // constructor stays valid for every dialog.
    static const TTickPickerSpec spec =
        ClassTickSpec("设置班级课表锁定状态", "school.class", LoadWholeClassTree, "class_id",
                      "assettingclasslockstate", "至少勾选一个要设置的班级");
    return spec;
}
} // namespace

Tfrmsettingclasslockstate::Tfrmsettingclasslockstate(QWidget *parent) : TfrmSelCheckedBase(lockSpec(), parent)
{
    setObjectName(QStringLiteral("frmsettingclasslockstate"));
    auto *row = new QHBoxLayout;
    rbLock = new QRadioButton(QStringLiteral("锁定"), pnlclient);
    rbLock->setObjectName(QStringLiteral("rbLock"));
    rbUnlock = new QRadioButton(QStringLiteral("解锁"), pnlclient);
    rbUnlock->setObjectName(QStringLiteral("rbUnlock"));
    auto *group = new QButtonGroup(this);
    group->addButton(rbLock);
    group->addButton(rbUnlock);
    rbLock->setChecked(true);
    row->addWidget(rbLock);
    row->addWidget(rbUnlock);
    row->addStretch(1);
    ClientLayout->addLayout(row);
    dbgrdhmain->installEventFilter(this);
}

void Tfrmsettingclasslockstate::LoadClassTree()
{
    LoadTree();
    // nothing is current until the user picks a node
    if (DBTree->selectionModel())
        DBTree->selectionModel()->clearCurrentIndex();
}

void Tfrmsettingclasslockstate::SaveLockState()
{
    // A change of ticks may not have reached the list yet; without this step the save would work
    // on the rows of an earlier selection, or find the list empty.
    if (RebuildPending())
        RebuildSelection();
    if (!dsmain->Active() || dsmain->RecordCount() == 0) {
        ShowTextWindow(BulletLine(QStringLiteral("至少勾选一个要设置的班级")));
        return;
    }
    // one update per class, however often it is listed
    if (!SetLockState(*EditContext, *dsmain, rbLock->isChecked() ? 1 : 0, QStringLiteral("class_id")))
        return;
    ShowMessageBox(QStringLiteral("设置成功"));
    AcceptAndClose();
}

bool Tfrmsettingclasslockstate::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true consumes the key, so the grid does not handle Delete a second time; other
    // events go on to the base.
    if (watched == dbgrdhmain && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        RemoveSelectedRow();
        return true;
    }
    return TfrmSelCheckedBase::eventFilter(watched, event);
}
