#pragma once
// The editor of a record whose lines are lessons of the teaching plan
// (merged classes, cross-class rules): the display order, the state, the
// lines with their import and delete buttons, and the load, copy and
// new-record steps. A member builds its inputs and grid, shows its counts,
// reads the lines and saves.
#include "shell/baseforms/frmBaseInfoV.h"

#include <memory>

class QCheckBox;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TQMemTable;

class TfrmLessonSetInfo : public TfrmBaseInfoV
{
    Q_OBJECT
public:
    ~TfrmLessonSetInfo() override;

    QSpinBox *edtsequence = nullptr;
    QCheckBox *chkActive = nullptr;
    QTabWidget *pcMain = nullptr;
    QPushButton *btnimport = nullptr;
    QPushButton *btndelete = nullptr;
    // The lines: checked, id, class_hours_id, class_id and the names.
    std::unique_ptr<TQMemTable> dsmain;

    // The stored lines of the record (none for 0).
    virtual void LoadLines(int id) = 0;
    // The picker's rows replace the lines.
    virtual void ReplaceLines(TQMemTable &picked) = 0;
    // The lesson picker on the current lines; its choice replaces them.
    void btnimportClick();

protected:
    explicit TfrmLessonSetInfo(QWidget *parent = nullptr);
    // The member's counts of a loaded or copied record.
    virtual void ShowCounts(TRemoteApi &api) = 0;
    void LoadRecord() override;
    void ResetForNew() override;
    int NextSequence();
};
