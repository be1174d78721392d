#pragma once
// "设置班级课表锁定状态": classes ticked in the class tree are locked or
// unlocked in one batch; a locked class keeps its timetable in automatic
// runs and clearing tools.
#include "grids/launch/LaunchSetup.h"
#include "schooldata/pickers/SelCheckedBase.h"

class QRadioButton;

class Tfrmsettingclasslockstate : public TfrmSelCheckedBase, public TToolDialogSetup
{
    Q_OBJECT
public:
    explicit Tfrmsettingclasslockstate(QWidget *parent = nullptr);

    QRadioButton *rbLock = nullptr;
    QRadioButton *rbUnlock = nullptr;

    // TToolDialogSetup: the dialog needs only its class tree.
    void SetRuleId(int) override {}
    void SetRuleKind(int) override {}
    void SetScheduleType(int) override {}
    void LoadRows() override { LoadClassTree(); }

    void LoadClassTree();
    void SaveLockState();

protected:
    void DoSave() override { SaveLockState(); }
    bool eventFilter(QObject *watched, QEvent *event) override;
};
