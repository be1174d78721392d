#pragma once
// The tree helper of the views that show school, course or rule trees: up
// to two trees (a plain one and one with check boxes) over rows of id and
// parent_id, with the program's tree images, selected nodes painted bold
// red on request, and a popup menu with "CopyCurText" on the plain tree.
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QTreeView>

#include <functional>

class QTreeView;
class TBaseMenu;
class TMemTreeModel;
class TQMemTable;

class TBaseDBTreeFun : public QObject
{
    Q_OBJECT
public:
    explicit TBaseDBTreeFun(QObject *parent = nullptr);
    ~TBaseDBTreeFun() override;

    void SetTree(QTreeView *tree);
    void SetCheckTree(QTreeView *tree);
    QTreeView *Tree() const { return m_tree; }
    QTreeView *CheckTree() const { return m_checkTree; }
    TMemTreeModel *TreeModel() const { return m_treeModel; }
    TMemTreeModel *CheckTreeModel() const { return m_checkModel; }

    // Views bind with "name", "img_state", "id", "parent_id" (and "checked").
    void BindTreeData(TQMemTable *data, const QString &viewField, const QString &imageField,
                      const QString &keyField, const QString &parentField, const QString &pathField);
    void BindCheckTreeData(TQMemTable *data, const QString &viewField, const QString &checkField,
                           const QString &imageField, const QString &keyField, const QString &parentField,
                           const QString &pathField);
    void CopyCurText();
    void PopupCommand(const QString &name);

    TBaseMenu *Menu() const { return m_menu; }
    bool DefaultImages = true;
    bool PaintSelected = false; // set before binding
    // The tree images: 0 closed folder, 1 open folder, 2 leaf, then the rest.
    QList<QIcon> Images;

    std::function<void(const QString &name)> OnPopupCommand;
    std::function<void(QObject *sender)> OnPopup;
    std::function<void()> OnCheckBoxClick;
    std::function<void()> OnFocusChanged;
    std::function<void()> OnDblClick;
    std::function<void(QObject *sender, int key, Qt::KeyboardModifiers shift)> OnKeyUp;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupTree(QTreeView *tree, TMemTreeModel *model, bool check);
    void bind(QTreeView *tree, TMemTreeModel *model, TQMemTable *data, const QString &view,
              const QString &image, const QString &key, const QString &parent, const QString &check);

    QPointer<QTreeView> m_tree;
    QPointer<QTreeView> m_checkTree;
    // Compared by address: while the tree is being destroyed it is no longer a
    // tree, but its viewport may still send events.
    QPointer<QObject> m_checkViewport;
    TMemTreeModel *m_treeModel;
    TMemTreeModel *m_checkModel;
    TBaseMenu *m_menu;
    QPersistentModelIndex m_pressed;
    int m_pressedState = -1;
};
