#pragma once
// The dialog that clears the slot marks of several rule groups of one kind,
// at the chosen kinds of period (morning reading, regular lessons, evening
// study), on every weekday. One class for every family of slot rules: the
// mark model gives its models, columns and texts.
#include "grids/launch/LaunchSetup.h"
#include "shell/baseforms/frmBaseInfoV.h"

#include <memory>

class QCheckBox;
class QTabWidget;
class TDataGrid;
class TQMemTable;
struct TMarkModel;

class TClearMarksDialog : public TfrmBaseInfoV, public TToolDialogSetup
{
    Q_OBJECT
public:
    explicit TClearMarksDialog(const TMarkModel &model, QWidget *parent = nullptr);
    ~TClearMarksDialog() override;

    std::unique_ptr<TQMemTable> dsmain;    // the groups, ticked by "checked"
    std::unique_ptr<TQMemTable> dsSection; // the teaching periods of the chosen kinds
    QCheckBox *chkmorningselfstudy = nullptr;
    QCheckBox *chkregular = nullptr;
    QCheckBox *chkeveningselfstudy = nullptr;
    QTabWidget *pcMain = nullptr;
    TDataGrid *dbgrdhmain = nullptr;

    const TMarkModel &MarkModel() const { return m_model; }
    int RuleKind() const { return m_kind; }

    // TToolDialogSetup
    // The dialog works on a kind, not on one rule.
    void SetRuleId(int) override {}
    void SetRuleKind(int ruleKind) override { m_kind = ruleKind; }
    // Slot marks have no schedule type.
    void SetScheduleType(int) override {}
    void LoadRows() override { LoadGroups(); }

    // Every group of the kind, unticked.
    void LoadGroups();
    // A period-kind box shows only when the school has self-study periods.
    void ShowPeriodKindBoxes();
    // The period condition of the ticked boxes; empty when no period is left.
    QString FilterPeriods();
    // OK: the checks, then one delete batch.
    void ClearMarks();

protected:
    void FormCreate() override;
    void DoSave() override { ClearMarks(); }

private:
    const TMarkModel &m_model;
    int m_kind = 0;
};
