#pragma once
// One page of the plan view's side panel: a locate box (Enter goes to the
// first node whose name holds the text), the five buttons that maintain the
// page's records (新建, 编辑, 删除, 导入, 导出) and the tree. The view fills
// the tree table and answers the buttons; node changes are reported unless
// the view is reloading the tree.
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;
class TMemTreeModel;
class TQMemTable;

struct TPlanTreePageNames {
    const char *Locate;   // object name of the locate box
    const char *Hint;     // its hint
    const char *Label;    // the label before it
    const char *Suffix;   // of the button names: btnnew<Suffix>, …
    const char *Tree;     // object name of the tree
    const char *TreeName; // accessible name of the tree
};

class TPlanTreePage : public QWidget
{
    Q_OBJECT
public:
    TPlanTreePage(const TPlanTreePageNames &names, QWidget *parent = nullptr);
    ~TPlanTreePage() override;

    std::unique_ptr<TQMemTable> Rows; // id, name, parent_id, img_state and the keys
    QLabel *lblLocate;
    QLineEdit *edtLocate;
    QPushButton *btnNew, *btnEdit, *btnDelete, *btnImport, *btnExport;
    QTreeView *Tree;
    TMemTreeModel *TreeModel;
    // While set, node changes are not reported.
    bool Reloading = false;

    std::function<void()> OnNodeChanged, OnNew, OnEdit, OnDelete, OnImport, OnExport;

    // Shows the table's rows again, every node expanded, on the root; no
    // node change reported.
    void Rebind();
    bool HasRows() const;
    // A field of the current node; 0 when none.
    int CurrentInt(const char *field) const;
    // Makes the node of that key current (reported like a click).
    void SelectKey(int key);
    // The node key of the first row whose field has the value and whose
    // other field is 0 (emptyField may be null); -1 when none.
    int KeyOf(const char *field, int value, const char *emptyField = nullptr) const;
    // The first node whose name holds the text; false when none (the
    // current node stays).
    bool LocateName(const QString &text);
};
