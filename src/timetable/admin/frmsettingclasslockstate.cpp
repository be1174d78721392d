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
bool classTree(TRemoteApi &api, TQMemTable &dest)
{
    return LoadClassTreeExcept(api, dest, 0);
}

const TTickPickerSpec &lockSpec()
{
    static const TTickPickerSpec spec{
        "设置班级课表锁定状态",
        "tsClass",
        "已选班级",
        "school.class",
        classTree,
        "class_id",
        "class_id",
        {{"id", false, "id"},
         {"class_id", false, "class_id"},
         {"grade_id", false, "grade_id"},
         {"dept_id", false, "dept_id"},
         {"class_name", true, "name"},
         {"grade_name", true, "grade_name"},
         {"dept_name", true, "dept_name"}},
        {{"class_name", "班级名称", 90}, {"grade_name", "年级名称", 90}, {"dept_name", "学部", 90}},
        "assettingclasslockstate",
        "asClassData",
        "至少勾选一个要设置的班级"};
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
    if (watched == dbgrdhmain && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        RemoveSelectedRow();
        return true;
    }
    return TfrmSelCheckedBase::eventFilter(watched, event);
}
