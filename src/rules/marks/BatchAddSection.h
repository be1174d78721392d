#pragma once
// The dialog that marks many slots of one forbidden-slot rule at once: the
// ticked weekdays by the ticked periods (a list with nothing ticked stands
// for all its rows). Slots the rule marks already and slots the school-wide
// rule forbids or fixes are left out and counted.
#include "grids/launch/LaunchSetup.h"
#include "shell/baseforms/frmbaseeview.h"

#include <memory>

class QLabel;
class QPushButton;
class TCheckComBo;
class TQMemTable;

class Tfrmbatchaddsection : public Tfrmbaseeview, public TToolDialogSetup
{
    Q_OBJECT
public:
    explicit Tfrmbatchaddsection(QWidget *parent = nullptr);
    ~Tfrmbatchaddsection() override;

    QLabel *lblWeekly = nullptr;
    TCheckComBo *cbbWeekly = nullptr;
    QLabel *lblSection = nullptr;
    TCheckComBo *cbbSection = nullptr;
    QPushButton *btnok = nullptr;
    QPushButton *btncancel = nullptr;
    std::unique_ptr<TQMemTable> dsWeekly;
    std::unique_ptr<TQMemTable> dsSection;

    int RuleId() const { return m_ruleId; }

    // TToolDialogSetup
    void SetRuleId(int ruleId) override { m_ruleId = ruleId; }
    // The rule id names the kind already.
    void SetRuleKind(int) override {}
    // Slot marks have no schedule type.
    void SetScheduleType(int) override {}
    // The lists are read when the dialog is created.
    void LoadRows() override { LoadLists(); }

    // Weekdays and teaching periods into both lists, all ticked.
    void LoadLists();
    void btnokClick();
    void btncancelClick() { done(QDialog::Rejected); }

protected:
    void InitView() override;

private:
    int m_ruleId = 0;
};
