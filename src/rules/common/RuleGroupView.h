#pragma once
// The page shape every slot-rule view shares: on the left the list of rule
// groups with its bar (新建, 删除, 编辑, 刷新, 复制新增) and under it the
// current group's objects; a splitter; on the right the slot bar, the hint
// line and the page "课程表" that carries the kind's grid(s). The base keeps
// the group list and the current group; the kinds load the lists, bind
// their grids and open their editors.
//
// Notices: 98 (rules changed elsewhere) only marks the view stale; 99 reads
// the groups and the current group's marks from the database again,
// keeping the current group by id, and so keeping its undo history.
#include "shell/baseforms/frmbaseeview.h"

#include <QList>
#include <QString>

#include <memory>

class TFlowLayout;
class QLabel;
class QPushButton;
class QSplitter;
class QTabWidget;
class QVBoxLayout;
class TDataGrid;
class TQMemTable;
class TSizePanel;

class TRuleGroupView : public Tfrmbaseeview
{
    Q_OBJECT
public:
    explicit TRuleGroupView(QWidget *parent = nullptr);
    ~TRuleGroupView() override;

    QWidget *pnlLeft = nullptr;
    QTabWidget *pcGroup = nullptr;
    QWidget *tsgroup = nullptr;
    QWidget *pnllefttop = nullptr;
    QPushButton *btnadd = nullptr;
    QPushButton *btndelete = nullptr;
    QPushButton *btnedit = nullptr;
    QPushButton *btnquery = nullptr;
    QPushButton *btnCopyNew = nullptr;
    TDataGrid *dbgrdhmain = nullptr;
    TSizePanel *SizePanelMain = nullptr;
    TDataGrid *dbgrdhline = nullptr;
    QSplitter *spLeft = nullptr;
    QWidget *pnlmainmid = nullptr;
    QWidget *pnlmainmidtop = nullptr;
    QLabel *lbgridcellhint = nullptr;
    QTabWidget *pcMain = nullptr;
    QWidget *tsMain = nullptr;
    // The kinds put their grid(s) here.
    QVBoxLayout *MainTabLayout = nullptr;

    // The groups (id, name, active, sequence, checked) and the current
    // group's objects.
    std::unique_ptr<TQMemTable> dsmain;
    std::unique_ptr<TQMemTable> dsline;

    // The current group row's id; 0 when the list is empty.
    int CurrentGroupId() const;
    bool Loaded() const { return FLoaded; }

    // Reads the groups again; the first row becomes current.
    void RefreshGroups();
    // Reads the groups and the current group again, keeping the current
    // group by id (its history too); the first row when it is gone.
    void ReloadFromStore();
    // Makes the group list's current row the view's group.
    void LoadCurrentGroup();

    void btnaddClick() { OpenEditor(0); }
    void btneditClick() { OpenEditor(1); }
    void btnCopyNewClick() { OpenEditor(2); }
    void btnqueryClick() { RefreshGroups(); }
    virtual void btndeleteClick() = 0;

protected:
    // The tab caption of the group page.
    void SetGroupCaption(const QString &caption);
    // A button of the slot bar, in the order added.
    QPushButton *AddSlotButton(const QString &name, const QString &caption, const QString &hint = {});
    // Controls that need a current group: disabled while the list is empty.
    void AddGroupDependent(QWidget *control) { FGroupDependent << control; }
    // Runs after every change of the group list or of the current group.
    virtual void UpdateButtons();

    // Fills dsmain with the kind's groups; false when the read failed.
    virtual bool LoadGroupList() = 0;
    // Shows the group: its objects, its marks; sameGroup tells that the grid
    // already shows it, so its history stays.
    virtual void ShowGroup(int groupId, bool sameGroup) = 0;
    // The id the grid(s) show (0: none).
    virtual int ShownGroupId() const = 0;
    // Opens the kind's editor: 0 new, 1 edit, 2 copy of the current group;
    // true when it saved.
    virtual bool RunEditor(int mode) = 0;

    void DataChanged() override;
    void RefreshView(int code, int param) override;
    void showEvent(QShowEvent *e) override;

private:
    void BuildLayout();
    void OpenEditor(int mode);
    void GroupRowChanged();

    TFlowLayout *FSlotBar = nullptr;
    QList<QWidget *> FGroupDependent;
    bool FLoaded = false;
};
