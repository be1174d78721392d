#pragma once
// The period editor "节次信息": renames one period of the day plan and sets
// its start and end time for the current term. The caller gives the id (and
// fills the boxes); the editor shows the stored row of that id with the
// times of the term it writes.
#include "shell/baseforms/frmBaseInfoV.h"

class QLineEdit;

class Tfrmsectioninfo : public TfrmBaseInfoV
{
    Q_OBJECT
public:
    explicit Tfrmsectioninfo(QWidget *parent = nullptr);

    QLineEdit *edtname = nullptr;
    QLineEdit *edtfromtime = nullptr;
    QLineEdit *edttotime = nullptr;

    void SavePeriod();

protected:
    void InitControls() override;
    void LoadRecord() override;
    void DoSave() override { SavePeriod(); }
};
