#pragma once
// The dialog that copies the slot marks of one rule group onto other groups
// of its kind: each mark keeps its value (a fixed course stays fixed) and
// its group index; the targets' marks at other slots stay. One class for
// every family of slot rules, described by its mark model.
#include "grids/launch/LaunchSetup.h"
#include "shell/baseforms/frmBaseInfoV.h"

#include <memory>

class QTabWidget;
class TDataGrid;
class TQMemTable;
struct TMarkModel;

class TCopyMarksDialog : public TfrmBaseInfoV, public TToolDialogSetup
{
    Q_OBJECT
public:
    explicit TCopyMarksDialog(const TMarkModel &model, QWidget *parent = nullptr);
    ~TCopyMarksDialog() override;

    std::unique_ptr<TQMemTable> dsmain;  // the target groups, ticked by "checked"
    std::unique_ptr<TQMemTable> dsmarks; // the source group's marks
    QTabWidget *pcMain = nullptr;
    TDataGrid *dbgrdhmain = nullptr;

    const TMarkModel &MarkModel() const { return m_model; }
    int SourceId() const { return m_sourceId; }
    int RuleKind() const { return m_kind; }

    // TToolDialogSetup
    void SetRuleId(int ruleId) override { m_sourceId = ruleId; }
    void SetRuleKind(int ruleKind) override { m_kind = ruleKind; }
    // Slot marks have no schedule type.
    void SetScheduleType(int) override {}
    void LoadRows() override { LoadTargetGroups(); }

    // The other groups of the kind, unticked; none without a source.
    void LoadTargetGroups();
    // The source's marks; false when it has none.
    bool LoadSourceMarks();
    // OK: the checks, then one upsert batch.
    void CopyMarks();

protected:
    void FormCreate() override;
    void DoSave() override { CopyMarks(); }

private:
    const TMarkModel &m_model;
    int m_sourceId = 0;
    int m_kind = 0;
};
