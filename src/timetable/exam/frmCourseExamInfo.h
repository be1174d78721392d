#pragma once
// The exam schedule editor "考试日程信息": name, exam days and dates, the
// session counts per part of the day and the active box. A schedule made
// smaller than its items takes them away after a question.
#include "shell/baseforms/frmBaseInfoV.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QSpinBox;
struct TExamSchedule;

class Tfrmcourseexaminfo : public TfrmBaseInfoV
{
    Q_OBJECT
public:
    explicit Tfrmcourseexaminfo(QWidget *parent = nullptr);
    ~Tfrmcourseexaminfo() override;

    QLineEdit *edtname = nullptr;
    QSpinBox *edtexamdays = nullptr;
    QDateEdit *dtpstartdate = nullptr;
    QDateEdit *dtpenddate = nullptr;
    QSpinBox *edtmorningsessions = nullptr;
    QSpinBox *edtafternoonsessions = nullptr;
    QSpinBox *edteveningsessions = nullptr;
    QCheckBox *chkactive = nullptr;

    void edtexamdaysChange();
    TExamSchedule Schedule() const;

protected:
    void InitControls() override;
    void LoadRecord() override;
    void ResetForNew() override;
    void DoSave() override;

private:
    QString m_oldName;
};
