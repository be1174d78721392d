/*
 * Walks all rows the model currently reports, expanded or not, and returns the widest one plus the
 * frame and the scroll bar. The caller's tree supplies the font, icon size and delegates, so the
 * result holds only until one of these or the rows change.
 */
#include "controls/TreeTextWidth.h"

#include <QAbstractItemDelegate>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>

#include <algorithm>

namespace
{
// Only column 0 is measured. With an indentation of 20, a node at depth 2 whose size hint is 90
// wide needs 2 * 20 + 90 = 130.
int widestBelow(const QTreeView *tree, const QModelIndex &parent, int depth, QStyleOptionViewItem &option)
{
    const QAbstractItemModel *m = tree->model();
    int widest = 0;
    for (int r = 0; r < m->rowCount(parent); ++r) {
        const QModelIndex i = m->index(r, 0, parent);
        QAbstractItemDelegate *d = tree->itemDelegateForIndex(i);
        const int own = d ? d->sizeHint(option, i).width() : 0;
        widest =
            std::max({widest, depth * tree->indentation() + own, widestBelow(tree, i, depth + 1, option)});
    }
    return widest;
}
} // namespace

int TreeTextWidth(const QTreeView *tree)
{
    if (!tree || !tree->model())
        return 0;
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.widget = tree;
    option.font = tree->font();
    option.fontMetrics = tree->fontMetrics();
    const int icon = tree->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, tree);
    option.decorationSize = tree->iconSize().isValid() ? tree->iconSize() : QSize(icon, icon);
    option.showDecorationSelected = true;
    // Decorated roots are themselves indented by one step to make room for the expander.
    const int root = tree->rootIsDecorated() ? 1 : 0;
    return widestBelow(tree, tree->rootIndex(), root, option) + 2 * tree->frameWidth() +
           tree->verticalScrollBar()->sizeHint().width();
}
