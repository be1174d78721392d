#pragma once
// The merged-class editor "合班走班课信息": the weekly counts of single
// lessons and blocks (regular, morning reading, evening self-study), the
// display order, the state, and the member lessons, one per class, picked
// from the teaching plan. Lines are written with the record on OK.
#include "shell/baseforms/frmBaseInfoV.h"

#include <QSet>

#include <memory>

class QCheckBox;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TDataGrid;
class TQMemTable;

class Tfrmcourseclassmergeinfo : public TfrmBaseInfoV
{
    Q_OBJECT
public:
    explicit Tfrmcourseclassmergeinfo(QWidget *parent = nullptr);
    ~Tfrmcourseclassmergeinfo() override;

    QSpinBox *edtsingleqty = nullptr;
    QSpinBox *edtcontinuouscount = nullptr;
    QSpinBox *edtcontinuousqty = nullptr;
    QSpinBox *edtmorningsingleqty = nullptr;
    QSpinBox *edtmorningcontinuouscount = nullptr;
    QSpinBox *edtmorningcontinuousqty = nullptr;
    QSpinBox *edteveningsingleqty = nullptr;
    QSpinBox *edteveningcontinuouscount = nullptr;
    QSpinBox *edteveningcontinuousqty = nullptr;
    QSpinBox *edtsequence = nullptr;
    QCheckBox *chkActive = nullptr;
    QTabWidget *pcMain = nullptr;
    TDataGrid *dbgrdhmain = nullptr;
    QPushButton *btnimport = nullptr;
    QPushButton *btndelete = nullptr;
    // The member lines: checked, id, class_hours_id, class_id and the names.
    std::unique_ptr<TQMemTable> dsmain;

    // The count spin edits in the record's order.
    QSpinBox *CountEdit(int index) const;
    void LoadLines(int id);
    // Appends rows not listed yet (same lesson). With oneLessonPerClass a
    // row of a class already listed is left out too, unless its lesson is
    // one of the former lines.
    void AddLines(TQMemTable &rows, bool oneLessonPerClass, const QSet<int> &formerLessons);
    // The picker's rows replace the lines.
    void ReplaceLines(TQMemTable &picked);
    void btnimportClick();
    void btndeleteClick();

protected:
    void InitControls() override;
    void LoadRecord() override;
    void ResetForNew() override;
    void DoSave() override;

private:
    int NextSequence();

    bool m_linesUnread = false; // the stored lines could not be read
};
