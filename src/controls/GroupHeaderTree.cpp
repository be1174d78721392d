/*
 * Keeps three horizontal headers in step: the tree's own, a group header and a footer. A resize
 * arrives through sectionResized and goes to ColumnResized, TrackGroupSection or
 * TrackFooterSection, which adjust the other headers. Those writes fire the same signal again, so
 * m_syncing is raised around them and the handlers ignore what comes in meanwhile. Setting groups
 * or limits only stores them; Synchronize must run afterwards for attached headers to show new
 * groups.
 */
#include "controls/GroupHeaderTree.h"

#include <QHeaderView>
#include <QStandardItemModel>

#include <cmath>

namespace
{
int LineHeight(const QWidget *w)
{
    const QFontMetrics fm(w->font());
    return fm.ascent() + fm.height();
}
} // namespace

TVirtualQRVDBTreeEx::TVirtualQRVDBTreeEx(QWidget *parent) : QTreeView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setRootIsDecorated(true);
    // Groups, limits and footer sections go by column index, so moved sections would no longer
    // line up with their companions.
    header()->setSectionsMovable(false);
    header()->setMinimumHeight(int(std::lround(2.6 * LineHeight(this))));
    connect(header(), &QHeaderView::sectionResized, this, [this](int column) {
        if (!m_syncing)
            ColumnResized(column);
    });
    connect(this, &QObject::objectNameChanged, this, &TVirtualQRVDBTreeEx::Rename);
}

TVirtualQRVDBTreeEx::~TVirtualQRVDBTreeEx() = default;

void TVirtualQRVDBTreeEx::Detach(QHeaderView *&header)
{
    // The old header is neither deleted nor hidden; it only stops reporting to this tree.
    if (header)
        disconnect(header, nullptr, this, nullptr);
    header = nullptr;
}

void TVirtualQRVDBTreeEx::Attach(QHeaderView *&slot, QHeaderView *header, const QString &suffix)
{
    Detach(slot);
    if (!header)
        return;
    slot = header;
    // PositionCompanions uses the tree's own x and y, so the companion must be a sibling of the
    // tree. setParent hides a widget, hence the show below.
    if (parentWidget() && header->parentWidget() != parentWidget())
        header->setParent(parentWidget());
    header->setObjectName(objectName() + suffix);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    header->show();
    // The slot's address tells which of the two members is being filled, and so which tracking
    // method the handler calls.
    const bool isGroup = &slot == &m_groupHeader;
    connect(header, &QHeaderView::sectionResized, this, [this, isGroup](int section, int, int w) {
        if (m_syncing)
            return;
        if (isGroup)
            TrackGroupSection(section, w);
        else
            TrackFooterSection(section, w);
    });
    PositionCompanions();
    Synchronize();
}

void TVirtualQRVDBTreeEx::SetGroupHeader(QHeaderView *header)
{
    Attach(m_groupHeader, header, QStringLiteral("_GroupHeader"));
}

void TVirtualQRVDBTreeEx::SetFooter(QHeaderView *footer)
{
    Attach(m_footer, footer, QStringLiteral("_Footer"));
}

void TVirtualQRVDBTreeEx::Rename()
{
    if (m_groupHeader)
        m_groupHeader->setObjectName(objectName() + QStringLiteral("_GroupHeader"));
    if (m_footer)
        m_footer->setObjectName(objectName() + QStringLiteral("_Footer"));
}

void TVirtualQRVDBTreeEx::SetColumnGroup(int column, int group)
{
    // Columns skipped by the growth get group 0, the same answer ColumnGroup gives beyond the end.
    if (m_groups.size() <= column)
        m_groups.resize(column + 1);
    m_groups[column] = group;
}

void TVirtualQRVDBTreeEx::SetColumnLimits(int column, int minWidth, int maxWidth)
{
    if (m_min.size() <= column) {
        m_min.resize(column + 1);
        m_max.resize(column + 1);
    }
    m_min[column] = minWidth;
    m_max[column] = maxWidth;
}

int TVirtualQRVDBTreeEx::ColumnMin(int column) const
{
    return m_min.value(column, 0);
}

int TVirtualQRVDBTreeEx::ColumnMax(int column) const
{
    const int m = m_max.value(column, 0);
    return m > 0 ? m : QWIDGETSIZE_MAX;
}

QHeaderView *TVirtualQRVDBTreeEx::NewHeaderControl(const QStringList &titles, QWidget *parent)
{
    auto *header = new QHeaderView(Qt::Horizontal, parent);
    // Owned by the header, and without rows because only the labels are shown.
    auto *model = new QStandardItemModel(0, int(titles.size()), header);
    model->setHorizontalHeaderLabels(titles);
    header->setModel(model);
    header->setDefaultAlignment(Qt::AlignCenter);
    return header;
}

void TVirtualQRVDBTreeEx::PositionCompanions()
{
    if (m_groupHeader) {
        const int h = int(std::lround(1.6 * LineHeight(m_groupHeader)));
        m_groupHeader->setGeometry(x(), y() - h, width(), h);
    }
    if (m_footer) {
        const int h = int(std::lround(2.6 * LineHeight(m_footer)));
        m_footer->setGeometry(x(), y() + height(), width(), h);
    }
}

int TVirtualQRVDBTreeEx::GroupWidth(int group) const
{
    int sum = 0;
    for (int c = 0; c < header()->count(); ++c)
        if (ColumnGroup(c) == group)
            sum += columnWidth(c);
    return sum;
}

void TVirtualQRVDBTreeEx::Synchronize()
{
    for (int c = 0; c < header()->count(); ++c)
        ColumnResized(c);
}

void TVirtualQRVDBTreeEx::ColumnResized(int column)
{
    m_syncing = true;
    const int group = ColumnGroup(column);
    if (m_groupHeader && group < m_groupHeader->count())
        m_groupHeader->resizeSection(group, GroupWidth(group));
    // A footer with a different number of sections is left alone.
    if (m_footer && m_footer->count() == header()->count())
        for (int c = 0; c < header()->count(); ++c)
            m_footer->resizeSection(c, columnWidth(c));
    m_syncing = false;
}

void TVirtualQRVDBTreeEx::TrackFooterSection(int column, int w)
{
    if (column >= header()->count())
        return;
    m_syncing = true;
    setColumnWidth(column, w);
    m_syncing = false;
    // ColumnResized clears the flag when it returns, so it is called after the guarded part and
    // not inside it.
    ColumnResized(column);
}

void TVirtualQRVDBTreeEx::TrackGroupSection(int group, int w)
{
    m_syncing = true;
    // After a drag the section already has this width; a direct call still needs it set.
    if (m_groupHeader && group < m_groupHeader->count())
        m_groupHeader->resizeSection(group, w);
    QVector<int> columns;
    for (int c = 0; c < header()->count(); ++c)
        if (ColumnGroup(c) == group)
            columns << c;
    int diff = w - GroupWidth(group);
    // Each pass gives one pixel to the narrowest column when widening, or takes one from the
    // widest when narrowing; the first column wins ties. Widths 50 and 53 with the group set to
    // 107 give a difference of 4 and end as 54 and 53. diff moves towards 0 on every pass, so the
    // loop ends.
    while (diff != 0 && !columns.isEmpty()) {
        int pick = -1;
        for (int c : std::as_const(columns)) {
            const int cw = columnWidth(c);
            if (diff > 0 && cw < ColumnMax(c) && (pick < 0 || cw < columnWidth(pick)))
                pick = c;
            if (diff < 0 && cw > ColumnMin(c) && (pick < 0 || cw > columnWidth(pick)))
                pick = c;
        }
        // Every column of the group is at its limit, so the rest of the change is dropped.
        if (pick < 0)
            break;
        setColumnWidth(pick, columnWidth(pick) + (diff > 0 ? 1 : -1));
        diff += diff > 0 ? -1 : 1;
    }
    if (m_footer && m_footer->count() == header()->count())
        for (int c = 0; c < header()->count(); ++c)
            m_footer->resizeSection(c, columnWidth(c));
    m_syncing = false;
    viewport()->update();
}

void TVirtualQRVDBTreeEx::moveEvent(QMoveEvent *event)
{
    QTreeView::moveEvent(event);
    PositionCompanions();
}

void TVirtualQRVDBTreeEx::resizeEvent(QResizeEvent *event)
{
    QTreeView::resizeEvent(event);
    PositionCompanions();
}
