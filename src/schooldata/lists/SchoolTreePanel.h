#pragma once
// The category panel on the left of a school-data list: one tab with the
// category tree and the buttons that maintain the categories. The list
// fills the tree table and answers the buttons; a node change is reported
// unless the list is reloading the tree itself.
#include <QWidget>

#include <functional>
#include <memory>

class QGridLayout;
class QPushButton;
class QTreeView;
class TMemTreeModel;
class TQMemTable;
class TRemoteApi;

class TSchoolTreePanel : public QWidget
{
    Q_OBJECT
public:
    TSchoolTreePanel(const QString &tabCaption, QWidget *parent = nullptr);
    ~TSchoolTreePanel() override;

    std::unique_ptr<TQMemTable> dscategory;
    QTreeView *DBTree;
    TMemTreeModel *TreeModel;
    QPushButton *btnnewcategory, *btneditcategory, *btndelcategory, *btnimportcategory, *btnexportcategory,
        *btnquerycategory;
    // While set, node changes are not reported.
    bool Reloading = false;

    std::function<void()> OnNodeChanged, OnNew, OnEdit, OnDelete, OnImport, OnExport, OnReload;

    // Shows the table's rows again, every node expanded, no node reported.
    void Rebind();
    // Makes the node of that key current (the root when missing).
    void SelectKey(int key);
    bool HasRows() const;
    // A field of the current node; 0 when none.
    int CurrentInt(const char *field) const;
};

// The category delete: ids below 1000 answer "此分类不能删除"; otherwise asks
// and deletes with the reference check. True when deleted.
bool DeleteCategoryRecord(TRemoteApi &api, const QString &model, int id);

// The parts of the category panels (this one and the plan view's pages):
// a button in the three-column grid, its click running *handler when set;
// and the headerless tree over a new tree model with the default images.
QPushButton *AddPanelButton(QWidget *parent, QGridLayout *grid, const QString &name, const char *text, int at,
                            const std::function<void()> *handler);
QTreeView *NewPanelTree(QWidget *parent, const QString &accessibleName, TMemTreeModel *&model);
