/*
 * Connects a plain tree view and a tree view with check boxes to in-memory models filled from
 * tables, and passes their events on to the owner's handlers. A tree is set first and its data
 * bound afterwards, since binding also installs the delegate and opens the top level on the view.
 * The current node is kept equal in view and model in both directions. The two trees share the
 * images, the DefaultImages setting and the handlers, while the popup menu belongs to the plain
 * tree.
 */
#include "shell/datagrid/BaseDBTreeFun.h"

#include "core/api/ApiRegistry.h"
#include "core/db/ImageList.h"
#include "core/gridmodel/MemTreeModel.h"
#include "core/ui/Clipboard.h"
#include "shell/datagrid/BaseMenu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>

namespace
{

// Draws each node with the helper's images by the model's image index and,
// when asked, the selected node's text bold in red.
class TTreeNodeDelegate : public QStyledItemDelegate
{
public:
    TTreeNodeDelegate(TBaseDBTreeFun *helper, bool paintSelected, QObject *parent)
        : QStyledItemDelegate(parent), m_helper(helper), m_paintSelected(paintSelected)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const bool selected = option->state & QStyle::State_Selected;
        const int image =
            index.data(selected ? TMemTreeModel::SelectedImageIndexRole : TMemTreeModel::ImageIndexRole)
                .toInt();
        // An image index outside the list, such as a negative one, leaves the option as the base
        // class filled it.
        if (image >= 0 && image < m_helper->Images.size()) {
            option->icon = m_helper->Images.at(image);
            option->features |= QStyleOptionViewItem::HasDecoration;
            option->decorationSize = QSize(16, 16);
        }
        if (m_paintSelected) {
            // Both states are set outright, so an unselected node is plain and black whatever the
            // view's font and palette say. HighlightedText is set along with Text because styles
            // draw selected items with it.
            option->font.setBold(selected);
            option->palette.setColor(QPalette::Text, selected ? QColor(255, 0, 0) : QColor(0, 0, 0));
            option->palette.setColor(QPalette::HighlightedText,
                                     selected ? QColor(255, 0, 0) : QColor(0, 0, 0));
        }
    }

private:
    TBaseDBTreeFun *m_helper;
    bool m_paintSelected;
};

// Gives the program's tree images in their order, which is what the model's image indexes count
// by.
QList<QIcon> TreeImages()
{
    QList<QIcon> icons;
    if (const auto *list = static_cast<const TImageList *>(GetTreeImageList())) {
        for (const QByteArray &png : list->Images) {
            QPixmap p;
            p.loadFromData(png, "PNG");
            // An image that fails to load still adds an empty icon, so the ones after it keep
            // their index.
            icons << QIcon(p);
        }
    }
    // Fewer than three images are dropped altogether rather than filled up; the style icons then
    // stand at 0 for a closed folder, 1 for an open one and 2 for a file.
    if (icons.size() < 3) {
        // Without the program's images: the style's folder and file icons.
        QStyle *s = QApplication::style();
        icons = {s->standardIcon(QStyle::SP_DirClosedIcon), s->standardIcon(QStyle::SP_DirOpenIcon),
                 s->standardIcon(QStyle::SP_FileIcon)};
    }
    return icons;
}

} // namespace

TBaseDBTreeFun::TBaseDBTreeFun(QObject *parent)
    : QObject(parent), m_treeModel(new TMemTreeModel(this)), m_checkModel(new TMemTreeModel(this)),
      m_menu(new TBaseMenu(this))
{
    // The handler is looked up when the menu opens, so an owner may set it at any time after
    // construction. It receives this helper as sender, not the menu.
    m_menu->OnPopup = [this](QObject *) {
        if (OnPopup)
            OnPopup(this);
    };
    m_menu->OnItemClick = [this](const QString &name) { PopupCommand(name); };
}

// The views can be gone before the helper, hence the test of each pointer. Those still there give
// up the event filters and the models, which are children of the helper and are destroyed after
// this body.
TBaseDBTreeFun::~TBaseDBTreeFun()
{
    for (QTreeView *t : {m_tree.data(), m_checkTree.data()}) {
        if (t) {
            t->viewport()->removeEventFilter(this);
            t->removeEventFilter(this);
            t->setModel(nullptr);
        }
    }
}

void TBaseDBTreeFun::setupTree(QTreeView *tree, TMemTreeModel *model, bool check)
{
    // Images the owner has set before the first tree are kept; the default ones are loaded only
    // into an empty list.
    if (Images.isEmpty())
        Images = TreeImages();
    tree->setModel(model);
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(true);
    tree->setUniformRowHeights(true);
    tree->setSortingEnabled(false); // the data order stays
    tree->setExpandsOnDoubleClick(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Two filters are needed because key events arrive at the tree itself and mouse events at its
    // viewport.
    tree->installEventFilter(this);
    tree->viewport()->installEventFilter(this);
    model->SetCheckChildren(check);
    // The selection model connected here is created by setModel, so this must stay after that
    // call; another setModel would leave the connection behind.
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, model](const QModelIndex &current) {
                model->SetCurrent(current);
                if (OnFocusChanged)
                    OnFocusChanged();
            });
    connect(model, &TMemTreeModel::currentRowChanged, tree, [tree](const QModelIndex &i) {
        if (i.isValid() && tree->selectionModel()) {
            // The model's move is applied with signals blocked, otherwise currentChanged would
            // send it back to the model and raise OnFocusChanged. The view misses the signal as
            // well, which is why its viewport is repainted by hand.
            const QSignalBlocker block(tree->selectionModel());
            tree->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
            tree->viewport()->update();
        }
    });
    connect(tree, &QTreeView::doubleClicked, this, [this] {
        if (OnDblClick)
            OnDblClick();
    });
    if (!check) {
        tree->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint &pos) {
            // A menu without entries is not opened.
            if (!m_menu->PopupMenu()->actions().isEmpty())
                m_menu->PopupMenu()->popup(tree->viewport()->mapToGlobal(pos));
        });
    }
}

// A null tree or the one already set is ignored, so a repeated call does not connect the signals
// twice.
void TBaseDBTreeFun::SetTree(QTreeView *tree)
{
    if (!tree || tree == m_tree)
        return;
    m_tree = tree;
    setupTree(tree, m_treeModel, false);
}

void TBaseDBTreeFun::SetCheckTree(QTreeView *tree)
{
    if (!tree || tree == m_checkTree)
        return;
    m_checkTree = tree;
    // eventFilter compares against this viewport to tell clicks in the check tree from those in
    // the plain one.
    m_checkViewport = tree->viewport();
    setupTree(tree, m_checkModel, true);
}

void TBaseDBTreeFun::bind(QTreeView *tree, TMemTreeModel *model, TQMemTable *data, const QString &view,
                          const QString &image, const QString &key, const QString &parent,
                          const QString &check)
{
    // Naming an image field in either tree turns the default images off for the helper, and a
    // later bind without one does not turn them on again.
    if (!image.isEmpty())
        DefaultImages = false;
    model->SetTable(data, view, image, key, parent, check);
    model->SetDefaultImages(DefaultImages);
    if (tree) {
        // A view does not delete its former delegate when given a new one, so it is deleted here;
        // otherwise each bind would leave one behind. The new one takes PaintSelected as it is
        // now, and a later change shows after the next bind.
        delete tree->itemDelegate();
        tree->setItemDelegate(new TTreeNodeDelegate(this, PaintSelected, tree));
        // Depth 0 opens the top-level nodes, so their direct children are visible.
        tree->expandToDepth(0);
    }
}

void TBaseDBTreeFun::BindTreeData(TQMemTable *data, const QString &viewField, const QString &imageField,
                                  const QString &keyField, const QString &parentField, const QString &)
{
    bind(m_tree, m_treeModel, data, viewField, imageField, keyField, parentField, QString());
}

void TBaseDBTreeFun::BindCheckTreeData(TQMemTable *data, const QString &viewField, const QString &checkField,
                                       const QString &imageField, const QString &keyField,
                                       const QString &parentField, const QString &)
{
    bind(m_checkTree, m_checkModel, data, viewField, imageField, keyField, parentField, checkField);
}

// Copies the text the current node of the plain tree displays; the check tree is not consulted.
void TBaseDBTreeFun::CopyCurText()
{
    if (!m_tree)
        return;
    const QModelIndex i = m_tree->currentIndex();
    if (!i.isValid())
        return;
    SetClipboardText(i.data(Qt::DisplayRole).toString());
}

void TBaseDBTreeFun::PopupCommand(const QString &name)
{
    if (name.trimmed().compare(QLatin1String("CopyCurText"), Qt::CaseInsensitive) == 0)
        CopyCurText();
    else if (OnPopupCommand)
        OnPopupCommand(name);
}

// Watches without consuming: each path returns false, so the views still handle their keys and
// clicks themselves. Key releases are taken from both trees, mouse buttons only from the check
// tree's viewport.
bool TBaseDBTreeFun::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease && (watched == m_tree || watched == m_checkTree)) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (OnKeyUp)
            OnKeyUp(watched, ke->key(), ke->modifiers());
        return false;
    }
    if (!m_checkViewport || watched != m_checkViewport.data())
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        auto *me = static_cast<QMouseEvent *>(event);
        // Remembers the node under a left press with its check state, or -1 when there is none.
        // Another button clears the memory, so its release raises nothing.
        m_pressed = me->button() == Qt::LeftButton
                        ? QPersistentModelIndex(m_checkTree->indexAt(me->position().toPoint()))
                        : QPersistentModelIndex();
        m_pressedState = m_pressed.isValid() ? m_pressed.data(Qt::CheckStateRole).toInt() : -1;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() != Qt::LeftButton || !m_pressed.isValid())
            return false;
        // Raised once the click has been handled, and only when it ticked or
        // unticked the node (a click on the label changes nothing).
        const QPersistentModelIndex index = m_pressed;
        const int before = m_pressedState;
        // The filter sees the release before the view does, so the comparison waits for the next
        // turn of the event loop. A state going from 0 to 2 raises OnCheckBoxClick, one staying 0
        // does not. The index is persistent and tested again because the node may be removed in
        // between.
        QTimer::singleShot(0, this, [this, index, before] {
            if (index.isValid() && index.data(Qt::CheckStateRole).toInt() != before && OnCheckBoxClick)
                OnCheckBoxClick();
        });
        // Cleared so that a further release without a new press is not compared against this node.
        m_pressed = QPersistentModelIndex();
    }
    return false;
}
