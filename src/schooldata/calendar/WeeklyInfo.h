#pragma once
// The weekday editor "工作日信息": renames one weekday. Enter in the name box
// saves.
#include "shell/baseforms/frmBaseInfoV.h"

class QLineEdit;

class Tfrmweeklyinfo : public TfrmBaseInfoV
{
    Q_OBJECT
public:
    explicit Tfrmweeklyinfo(QWidget *parent = nullptr);

    QLineEdit *edtname = nullptr;

    void SaveWeekday();

protected:
    void InitControls() override;
    void DoSave() override { SaveWeekday(); }
};
