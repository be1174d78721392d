#pragma once
// The exam item editor "考试项目信息": the item of one grade in one session
// of one exam day (number, start and end time, the two invigilators). The
// caller puts grade_id, schedule_id, exam_day and exam_session_id into the
// edit context's values; an existing item of that cell is edited.
#include "shell/baseforms/frmBaseInfoV.h"

#include <memory>

class QLabel;
class QLineEdit;
class QTimeEdit;
class TGridComboBox;
class TQMemTable;
struct TExamItem;

class Tfrmcourseexamlineinfo : public TfrmBaseInfoV
{
    Q_OBJECT
public:
    explicit Tfrmcourseexamlineinfo(QWidget *parent = nullptr);
    ~Tfrmcourseexamlineinfo() override;

    QLabel *lblTitle = nullptr;
    QLineEdit *edtcode = nullptr;
    QTimeEdit *edtfromtime = nullptr;
    QTimeEdit *edtendtime = nullptr;
    TGridComboBox *cbbresponsible = nullptr;
    TGridComboBox *cbbpreparatory = nullptr;
    std::unique_ptr<TQMemTable> dsresponsible;
    std::unique_ptr<TQMemTable> dspreparatory;
    int ResponsibleId = 0;
    int PreparatoryId = 0;

    TExamItem Item() const;

protected:
    void InitControls() override;
    void LoadRecord() override;
    void ResetForNew() override;
    void DoSave() override;

private:
    void LoadTeachers(TGridComboBox *box, TQMemTable *list, bool first);

    QString m_oldCode;
};
