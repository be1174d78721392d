#pragma once
// The editor of a period exclusion rule (teachers, courses or places): the
// objects the rule holds, its state and display order. The slots of its two
// period groups are marked on the view's grids, not here. The rule with its
// objects is written on OK in one command document.
#include "shell/baseforms/frmBaseInfoV.h"

#include <memory>

class QCheckBox;
class QSpinBox;
class QTabWidget;
class TMutexObjectPanel;
class TQMemTable;
struct TMutexRuleKind;

class TSectionMutexEditor : public TfrmBaseInfoV
{
    Q_OBJECT
public:
    TSectionMutexEditor(const TMutexRuleKind &kind, QWidget *parent = nullptr);
    ~TSectionMutexEditor() override;

    const TMutexRuleKind &Kind() const { return FKind; }

    QSpinBox *edtsequence = nullptr;
    QCheckBox *chkactive = nullptr;
    QTabWidget *pcMain = nullptr;
    TMutexObjectPanel *Objects = nullptr;
    std::unique_ptr<TQMemTable> dsmain;

    void LoadGroupObjects(int id);
    int GetNextSequence();

protected:
    void InitControls() override;
    void LoadRecord() override;
    void ResetForNew() override;
    void DoSave() override;

private:
    const TMutexRuleKind &FKind;
    // The second list PrepareMutexObjectDataset and FilterMutexGroup fill.
    std::unique_ptr<TQMemTable> FUnused;
};
