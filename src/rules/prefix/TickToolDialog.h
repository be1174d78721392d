#pragma once
// The tick-tree tool dialogs of pre-scheduling: a tree of classes, teachers
// or class courses with check boxes, the list of the ticked objects beside
// it, and OK running the dialog's write. The tree's ticks are the truth;
// every tick queues one rebuild of the list. Locked objects (image state 3)
// can be kept out of the list where the dialog's write must not touch them.
#include "grids/launch/LaunchSetup.h"
#include "schooldata/pickers/TickTreeSetup.h"
#include "shell/baseforms/frmBaseInfoV.h"

#include <QList>

#include <memory>

struct TTickPickerSpec;
class QTabWidget;
class QVBoxLayout;
class QTreeView;
class TDataGrid;
class TMemTreeModel;
class TQMemTable;

class TTickToolDialog : public TfrmBaseInfoV, public TToolDialogSetup
{
    Q_OBJECT
public:
    // The picker set-up names the tree, the chosen fields, the columns and the layout
    // key; caption is the window title.
    TTickToolDialog(const TTickPickerSpec &spec, const QString &caption, QWidget *parent = nullptr);
    ~TTickToolDialog() override;

    QTreeView *DBTree = nullptr;
    std::unique_ptr<TQMemTable> dscategory; // tree rows with "checked"
    std::unique_ptr<TQMemTable> dsmain;     // the ticked objects
    QTabWidget *pcMain = nullptr;
    TDataGrid *dbgrdhmain = nullptr;
    QWidget *pnlleft = nullptr;
    QVBoxLayout *LeftLayout = nullptr; // dialogs put their tools above the tree

    // Locked objects are marked after every load and never listed.
    bool MarkLocks = false;
    bool SkipLocked = false;
    int ScheduleType = 0;

    TMemTreeModel *TreeModel() const;
    // TToolDialogSetup
    void SetRuleId(int) override {}
    void SetRuleKind(int) override {}
    void SetScheduleType(int scheduleType) override;
    void LoadRows() override;

    // Fills the chosen list from the ticked nodes (runs a queued rebuild).
    void RebuildSelection();
    // Drops the current row of the chosen list and unticks its node.
    void RemoveSelectedRow();
    // Ticks exactly the nodes with these keys and rebuilds the list.
    void TickKeys(const QSet<QString> &keys);
    // The distinct positive values of a field of the chosen list, in order.
    QList<int> ChosenIds(const QString &field);
    const TTickPickerSpec &Spec() const { return m_spec; }

protected:
    void FormCreate() override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    // Whether the node's row is a locked object.
    bool lockedRow(int treeRow) const;
    // Extra values of a chosen row after it was built from its tree row.
    virtual void completeRow(int treeRow, QVariantList &values)
    {
        Q_UNUSED(treeRow)
        Q_UNUSED(values)
    }
    // Shows the lines together in the text window; true when there were any.
    static bool showRefusals(const QStringList &lines);
    // After a write: the notes, when any, then the success box, then OK.
    void finishWrite(const QStringList &notes, const QString &success);

private:
    void setUpGrid();

    const TTickPickerSpec &m_spec;
    TPendingRebuild m_rebuild{this, [this] { RebuildSelection(); }};
};
