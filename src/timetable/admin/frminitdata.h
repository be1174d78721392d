#pragma once
// "初始化数据": deletes every row of the ticked kinds of base data after
// the user confirms.
#include "shell/baseforms/frmBaseInfoV.h"
#include "timetable/admin/InitDataStore.h"

#include <QList>

class QCheckBox;
class QGroupBox;

class Tfrminitdata : public TfrmBaseInfoV
{
    Q_OBJECT
public:
    explicit Tfrminitdata(QWidget *parent = nullptr);

    QGroupBox *gcClass = nullptr;
    QCheckBox *chkdept = nullptr;
    QCheckBox *chkgrade = nullptr;
    QCheckBox *chkclass = nullptr;
    QGroupBox *gcTeacher = nullptr;
    QCheckBox *chkteacher = nullptr;
    QCheckBox *chkteachergroup = nullptr;
    QGroupBox *gccourse = nullptr;
    QCheckBox *chkcourse = nullptr;
    QCheckBox *chkplace = nullptr;

    // The ticked kinds in the order of the boxes.
    QList<TInitDataKind> TickedKinds() const;
    void ClearData();

protected:
    void InitControls() override;
    void DoSave() override { ClearData(); }
};
