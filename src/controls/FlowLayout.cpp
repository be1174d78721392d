/*
 * Places items in wrapping rows, with arrange as the one routine that decides where a row breaks.
 * heightForWidth runs it to measure and setGeometry runs it to place, so the height asked for
 * matches the rows laid out. Hidden items count nowhere, and the layout owns its items.
 */
#include "controls/FlowLayout.h"

#include <QWidget>

#include <algorithm>

TFlowLayout::TFlowLayout(QWidget *parent, int spacing) : QLayout(parent)
{
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

TFlowLayout::~TFlowLayout()
{
    // QLayout leaves deleting the items to the subclass; takeAt answers null once the list is
    // empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void TFlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int TFlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *TFlowLayout::itemAt(int index) const
{
    return m_items.value(index);
}

QLayoutItem *TFlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations TFlowLayout::expandingDirections() const
{
    return {};
}

bool TFlowLayout::hasHeightForWidth() const
{
    return true;
}

int TFlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize TFlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize TFlowLayout::sizeHint() const
{
    // One row when there is room for it.
    int width = 0, height = 0, shown = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += hint.width();
        height = std::max(height, hint.height());
        ++shown;
    }
    const QMargins m = contentsMargins();
    // Widths of 80, 60 and 100 with spacing 6 give 240 + 2 * 6 = 252; max keeps an empty layout
    // from counting a negative gap.
    return QSize(width + std::max(0, shown - 1) * spacing() + m.left() + m.right(),
                 height + m.top() + m.bottom());
}

void TFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int TFlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    int x = area.x(), y = area.y(), rowHeight = 0;
    // Items of one row share its height, centred on it.
    QList<QPair<QLayoutItem *, QPoint>> row;
    // Centring needs the final row height, so items wait in row until it is complete; flush must
    // run before rowHeight is reset.
    auto flush = [&] {
        if (apply)
            for (const auto &[item, at] : row) {
                const QSize hint = item->sizeHint();
                // An item wider than the row gets the row, down to its minimum.
                const int width = std::max(item->minimumSize().width(), std::min(hint.width(), area.width()));
                item->setGeometry(QRect(QPoint(at.x(), at.y() + (rowHeight - hint.height()) / 2),
                                        QSize(width, hint.height())));
            }
        row.clear();
    };
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // right() is the last column inside, hence the + 1: two items of 47 with spacing 6 end at
        // 100 and just fit a width of 100. The first item of a row never wraps, however wide it
        // is.
        if (!row.isEmpty() && x + hint.width() > area.right() + 1) {
            flush();
            x = area.x();
            y += rowHeight + spacing();
            rowHeight = 0;
        }
        row.append({item, QPoint(x, y)});
        x += hint.width() + spacing();
        rowHeight = std::max(rowHeight, hint.height());
    }
    flush();
    // y started below the top margin, so only the bottom one is added. Two rows of 24 with spacing
    // 6 and no margins give 54.
    return y + rowHeight - rect.y() + m.bottom();
}
