#pragma once
// The tick-tree picker every member shares: a tree of objects with check
// boxes, the list of the chosen objects beside it, and the choice handed
// back under the member's result key on OK. The tree's ticks are the truth;
// every tick, by mouse or keyboard, queues one rebuild of the list. The
// class-course member adds a search box, ticking by course names and the
// one-lesson-per-class rule.
#include "grids/launch/LaunchSetup.h"
#include "schooldata/pickers/TickTreeSetup.h"
#include "shell/baseforms/frmBaseInfoV.h"

#include <memory>

struct TTickPickerSpec;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeView;
class TDataGrid;
class TMemTreeModel;
class TQMemTable;

class TfrmSelCheckedBase : public TfrmBaseInfoV, public TTickPickerSetup
{
    Q_OBJECT
public:
    TfrmSelCheckedBase(const TTickPickerSpec &spec, QWidget *parent = nullptr);
    ~TfrmSelCheckedBase() override;

    QTreeView *DBTree = nullptr;
    std::unique_ptr<TQMemTable> dscategory; // the tree rows, with "checked"
    std::unique_ptr<TQMemTable> dsmain;     // the chosen list
    QTabWidget *pcMain = nullptr;
    QWidget *ChosenPage = nullptr;
    TDataGrid *dbgrdhmain = nullptr;
    // The class-course member's tool strip (null for the others).
    QTabWidget *pcCourse = nullptr;
    QLabel *lblteacher = nullptr;
    QLineEdit *edttext = nullptr;
    QPushButton *btnSelcheck = nullptr;

    bool OneLessonPerClass = false;

    const TTickPickerSpec &Spec() const { return m_spec; }
    TMemTreeModel *TreeModel() const;

    // TTickPickerSetup
    void LoadTree() override;
    void SetOneLessonPerClass(bool on) override { OneLessonPerClass = on; }
    void CheckFromRows(TQMemTable &currentRows) override;
    QString ResultKey() const override;
    TRemoteApi &ResultApi() override;

    // Fills the chosen list from the ticked nodes.
    void RebuildSelection();
    // The double click on a chosen row: the row goes, its node is unticked.
    void RemoveSelectedRow();
    void DefineSelectionFields();
    // Enter in the search box: selects the first node whose name contains
    // the text; ticks nothing.
    void SearchTree();
    // "勾选": ticks exactly the nodes whose names contain one of the names.
    void TickByCourseNames();
    // Whether a queued rebuild has yet to run.
    bool RebuildPending() const { return m_rebuild.Pending(); }

protected:
    void FormCreate() override;
    void DoSave() override;
    // The tree rows LoadTree shows; false leaves the tree as it was.
    virtual bool LoadTreeRows(TQMemTable &rows);

private:
    QWidget *buildTreeSide(QWidget *host);
    void setUpGrid();
    bool treeChecking(const QModelIndex &node, Qt::CheckState requested);

    const TTickPickerSpec &m_spec;
    int m_leafImage = -1; // the tree image of the listed things
    TPendingRebuild m_rebuild{this, [this] { RebuildSelection(); }};
};
