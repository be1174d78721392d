#pragma once
// The editor of a slot exclusion rule (teachers, courses or places): one
// list of objects that exclude each other, or, with "组与组之间互斥", group 1
// against group 2; the global flag, the state and the display order. The
// rule with its objects is written on OK in one command document.
#include "shell/baseforms/frmBaseInfoV.h"

#include <memory>

class QCheckBox;
class QLabel;
class QSpinBox;
class QTabWidget;
class QWidget;
class TMutexObjectPanel;
class TQMemTable;
struct TMutexRuleKind;

class TMutexRuleEditor : public TfrmBaseInfoV
{
    Q_OBJECT
public:
    TMutexRuleEditor(const TMutexRuleKind &kind, QWidget *parent = nullptr);
    ~TMutexRuleEditor() override;

    const TMutexRuleKind &Kind() const { return FKind; }

    QSpinBox *edtsequence = nullptr;
    QCheckBox *chkactive = nullptr;
    QCheckBox *chkglobal = nullptr;
    QCheckBox *chkgroups = nullptr;
    QTabWidget *pcMain = nullptr;
    QWidget *pnlLeft2 = nullptr;
    QLabel *lblequ = nullptr;
    TMutexObjectPanel *Group1 = nullptr;
    TMutexObjectPanel *Group2 = nullptr;
    std::unique_ptr<TQMemTable> dsmain1;
    std::unique_ptr<TQMemTable> dsmain2;

    void LoadGroupObjects(int id);
    int GetNextSequence();

protected:
    void InitControls() override;
    void LoadRecord() override;
    void ResetForNew() override;
    void DoSave() override;

private:
    const TMutexRuleKind &FKind;
};
