#pragma once
// The editor of a cross-class consecutive rule "连班课连堂信息": the weekly
// block counts (regular, morning reading, evening study), the display
// order, the state and the class courses, one per class, picked from the
// teaching plan and ordered by hand. Written with its lines on OK.
#include "shell/baseforms/frmBaseInfoV.h"

#include <QList>

#include <memory>

class QCheckBox;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TDataGrid;
class TQMemTable;
struct TCrossClassLesson;

class Tfrmcoursecrossclassconsecutiveinfo : public TfrmBaseInfoV
{
    Q_OBJECT
public:
    explicit Tfrmcoursecrossclassconsecutiveinfo(QWidget *parent = nullptr);
    ~Tfrmcoursecrossclassconsecutiveinfo() override;

    QSpinBox *edtcontinuouscount = nullptr;
    QSpinBox *edtmorningcontinuouscount = nullptr;
    QSpinBox *edteveningcontinuouscount = nullptr;
    QSpinBox *edtsequence = nullptr;
    QCheckBox *chkActive = nullptr;
    QTabWidget *pcMain = nullptr;
    QWidget *tsmergeclass = nullptr;
    QPushButton *btnimport = nullptr;
    QPushButton *btndelete = nullptr;
    QPushButton *btnMoveUp = nullptr;
    QPushButton *btnMoveDown = nullptr;
    TDataGrid *dbgrdhMain = nullptr;
    // The lines: checked, id, class_hours_id, class_id and the names.
    std::unique_ptr<TQMemTable> dsmain;

    void LoadLines(int id);
    // The picker's rows replace the lines.
    void ReplaceLines(TQMemTable &picked);
    // The lines in table order.
    QList<TCrossClassLesson> Lessons() const;
    void btnimportClick();
    void btndeleteClick();
    void btnMoveUpClick();
    void btnMoveDownClick();

protected:
    void InitControls() override;
    void LoadRecord() override;
    void ResetForNew() override;
    void DoSave() override;

private:
    int NextSequence();
};
