#pragma once
// The editor of one limit rule: the objects ticked in a tree (teachers by
// group, or class courses by department, grade and class), the weekdays
// with their lesson cap, the periods with theirs, the part of the day for
// the regular lessons and the state. New, edit and copy modes as every
// record editor; the rule goes in one document on OK.
#include "schooldata/pickers/TickTreeSetup.h"
#include "shell/baseforms/frmBaseInfoV.h"

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTreeView;
class TCheckComBo;
class TDataGrid;
class TMemTreeModel;
class TQMemTable;
struct TLimitKind;

class TLimitRuleEditor : public TfrmBaseInfoV
{
    Q_OBJECT
public:
    explicit TLimitRuleEditor(const TLimitKind &kind, QWidget *parent = nullptr);
    ~TLimitRuleEditor() override;

    QTabWidget *pcTree = nullptr;
    QTreeView *DBTree = nullptr;
    QLabel *lblsearch = nullptr;
    QLineEdit *edttext = nullptr;
    QPushButton *btnSelcheck = nullptr; // class-course editor only
    QTabWidget *pcMain = nullptr;
    TDataGrid *dbgrdhmain = nullptr;
    QGroupBox *gbSetting = nullptr;
    TCheckComBo *cbbWeekly = nullptr;
    QSpinBox *edtweeklyMaxCount = nullptr;
    TCheckComBo *cbbSection = nullptr;
    QSpinBox *edtsectionmaxcount = nullptr;
    QRadioButton *rbNone = nullptr;
    QRadioButton *rbMorning = nullptr;
    QRadioButton *rbAfternoon = nullptr;
    QRadioButton *rbEvening = nullptr;
    QCheckBox *chkactive = nullptr;
    std::unique_ptr<TQMemTable> dscategory; // the object tree, with "checked"
    std::unique_ptr<TQMemTable> dsmain;     // the chosen objects
    std::unique_ptr<TQMemTable> dsweekly;
    std::unique_ptr<TQMemTable> dssection;

    const TLimitKind &Kind() const { return m_kind; }
    TMemTreeModel *TreeModel() const;

    // The chosen list again from the tree's ticks.
    void RebuildChosen();
    // The current chosen row leaves the list and its node is unticked.
    void RemoveCurrentChosen();
    // Enter in the search box: the first node whose name holds the text.
    void SearchTree();
    // "勾选": ticks exactly the nodes whose names hold one of the names.
    void TickByNames();
    // The stored day part of the selected radio button.
    QString DayPart() const;
    bool RebuildPending() const { return m_rebuild.Pending(); }

protected:
    void InitControls() override;
    void LoadRecord() override;
    void ResetForNew() override;
    void DoSave() override;

private:
    QWidget *buildTreeSide(QWidget *host);
    QGroupBox *buildSettings(QWidget *host);
    void loadTree();
    void loadPickers();
    void updateEveningChoice();
    // Names the rule when some of its stored objects are no longer found.
    void tellVanishedObjects(int found);

    const TLimitKind &m_kind;
    TPendingRebuild m_rebuild{this, [this] { RebuildChosen(); }};
};
