#pragma once
// The exclusion views of teachers, courses and places. By slot: the groups
// of the kind with their objects and one slot grid of the current group's
// "互斥" marks (group index 0; a global group takes no marks). By period:
// the rules of the kind with their objects and two slot grids side by side,
// period group 1 and period group 2 of the current rule. Every mark is
// written by the grid at once; the rule-wide commands (copy, clear, clear
// by dialog, delete) each write in one command document and tell the other
// views.
#include "rules/common/RuleGroupView.h"

class QPushButton;
class TMutexGrid;
struct TMutexRuleKind;

class TMutexRuleView : public TRuleGroupView
{
    Q_OBJECT
public:
    TMutexRuleView(const TMutexRuleKind &kind, QWidget *parent = nullptr);
    ~TMutexRuleView() override;

    const TMutexRuleKind &Kind() const { return FKind; }
    bool PeriodMode() const;

    // Slot bar: 复制互斥, (by slot) 撤销 and 恢复, the info button, 清空当前互斥,
    // 清空所选互斥.
    QPushButton *btnCopy = nullptr;
    QPushButton *btnUndo = nullptr;
    QPushButton *btnRedo = nullptr;
    QPushButton *btnInfo = nullptr;
    QPushButton *btnClear = nullptr;
    QPushButton *btnClearAll = nullptr;
    // By period: the bars above the two grids.
    QWidget *pnlmidlft = nullptr;
    QWidget *pnlmidmid = nullptr;
    QPushButton *btnClear1 = nullptr;
    QPushButton *btnUndo1 = nullptr;
    QPushButton *btnRedo1 = nullptr;
    QPushButton *btnClear2 = nullptr;
    QPushButton *btnUndo2 = nullptr;
    QPushButton *btnRedo2 = nullptr;

    // The slot grid (by slot), or the grid of period group 1 or 2.
    TMutexGrid *Grid(int index = 0) const;

    void btndeleteClick() override;
    void btnCopyClick();
    void btnClearClick();
    void btnClearAllClick();
    void btnInfoClick();

protected:
    void InitView() override;
    bool LoadGroupList() override;
    void ShowGroup(int groupId, bool sameGroup) override;
    int ShownGroupId() const override;
    bool RunEditor(int mode) override;
    void UpdateButtons() override;

private:
    void SetUpGroupGrids();
    void SetUpSlotGrid();
    void SetUpPeriodGrids();
    TMutexGrid *NewGrid(QWidget *parent);
    void UpdateUndoRedoButtons();
    // The current row's name and global flag.
    QString CurrentName() const;
    int CurrentIsGlobal() const;
    // Every grid shows the stored marks again with an empty history.
    void ReloadGrids();

    const TMutexRuleKind &FKind;
    TMutexGrid *FGrid1 = nullptr;
    TMutexGrid *FGrid2 = nullptr;
};
