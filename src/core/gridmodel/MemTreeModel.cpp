/*
 * Shows the rows of one table as a single-column tree whose cell values are read from the table on
 * demand. rebuild() turns the key and parent columns into m_nodes, and a node's position there
 * travels as the internalId of its model index, so indexes hold only until the next rebuild.
 * Signals from the table drive the updates: a changed shape leads to rebuild(), other row changes
 * to dataChanged. Tick writes run between beginCheckWrites() and endCheckWrites(), where
 * onRowChanged() only records nodes, and under m_settingCursor, which hides the cursor's travels
 * from the view.
 */
#include "core/gridmodel/MemTreeModel.h"

#include "core/data/DatabaseError.h"
#include "core/data/QMemTable.h"

TMemTreeModel::TMemTreeModel(QObject *parent) : QAbstractItemModel(parent) {}

void TMemTreeModel::SetTable(TQMemTable *table, const QString &viewField, const QString &imageField,
                             const QString &keyField, const QString &parentField, const QString &checkField)
{
    // Connections to the former table go first, so that its signals no longer rebuild a tree that
    // shows another one. A null table is accepted and leaves an empty tree.
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_table = table;
    m_viewField = viewField;
    m_imageField = imageField;
    m_keyField = keyField;
    m_parentField = parentField;
    m_checkField = checkField;
    if (!imageField.isEmpty())
        m_defaultImages = false;
    if (m_table) {
        auto reset = [this] { rebuild(); };
        m_connections << connect(m_table, &TQMemTable::dataReset, this, reset)
                      << connect(m_table, &TQMemTable::structureChanged, this, reset)
                      << connect(m_table, &TQMemTable::rowInserted, this, reset)
                      << connect(m_table, &TQMemTable::rowRemoved, this, reset)
                      << connect(m_table, &TQMemTable::rowChanged, this, &TMemTreeModel::onRowChanged)
                      << connect(m_table, &TQMemTable::currentChanged, this, &TMemTreeModel::onCurrent)
                      << connect(m_table, &QObject::destroyed, this, [this] {
                             // The pointer is cleared before rebuild(), which then finds no table
                             // and reads nothing from the dying one.
                             m_table = nullptr;
                             rebuild();
                         });
    }
    rebuild();
}

void TMemTreeModel::SetDefaultImages(bool on)
{
    m_defaultImages = on;
    if (!m_nodes.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

void TMemTreeModel::rebuild()
{
    beginResetModel();
    m_nodes.clear();
    m_roots.clear();
    m_nodeOfRow.clear();
    const bool open = m_table && m_table->Active();
    // These stay -1 without an open table, and the image and check columns also when no name was
    // given. The readers test for that before they touch a column.
    m_view = open ? m_table->FieldIndex(m_viewField) : -1;
    m_image = open && !m_imageField.isEmpty() ? m_table->FieldIndex(m_imageField) : -1;
    m_key = open ? m_table->FieldIndex(m_keyField) : -1;
    m_parentKey = open ? m_table->FieldIndex(m_parentField) : -1;
    m_check = open && !m_checkField.isEmpty() ? m_table->FieldIndex(m_checkField) : -1;
    if (open) {
        const int rows = m_table->RecordCount();
        m_nodes.resize(rows);
        m_nodeOfRow.resize(rows);
        QHash<QString, int> byKey;
        byKey.reserve(rows);
        // First pass: node r stands for table row r. Keys are compared as text, so 5 and "5"
        // match. On duplicate keys the first row gets the children, and a row with a null key
        // cannot be a parent.
        for (int r = 0; r < rows; ++r) {
            m_nodes[r].tableRow = r;
            m_nodeOfRow[r] = r;
            if (m_key >= 0) {
                const QVariant k = m_table->RowValue(r, m_key);
                m_nodes[r].key = k.toString();
                if (k.isValid() && !k.isNull() && !byKey.contains(m_nodes[r].key))
                    byKey.insert(m_nodes[r].key, r);
            }
        }
        // Parents need a pass of their own, since a child may come before its parent in the table.
        // An unknown or null parent key, or a row naming itself, gives -1, the root.
        for (int r = 0; r < rows; ++r) {
            int p = -1;
            if (m_parentKey >= 0) {
                const QVariant pk = m_table->RowValue(r, m_parentKey);
                m_nodes[r].parentKey = pk.toString();
                if (pk.isValid() && !pk.isNull())
                    p = byKey.value(pk.toString(), -1);
            }
            m_nodes[r].parent = p == r ? -1 : p;
        }
        // A chain of parents that loops hangs its rows at the root.
        for (int r = 0; r < rows; ++r) {
            // If rows 0 and 1 name each other, row 0 walks 1, 0, meets itself and goes to the
            // root; row 1 then walks 0, -1 and stays under row 0. The step limit ends walks that
            // run into a loop not containing r; a walk without a loop takes fewer than rows steps.
            int steps = 0;
            int p = m_nodes[r].parent;
            while (p >= 0 && steps <= rows) {
                if (p == r)
                    break;
                p = m_nodes[p].parent;
                ++steps;
            }
            if (p == r || steps > rows)
                m_nodes[r].parent = -1;
        }
        // Child lists are filled only once the parents are final. Going in row order keeps
        // siblings in table order, and the list's size before the append is the new row: the third
        // child gets 2.
        for (int r = 0; r < rows; ++r) {
            Node &n = m_nodes[r];
            QVector<int> &siblings = n.parent < 0 ? m_roots : m_nodes[n.parent].children;
            n.rowInParent = int(siblings.size());
            siblings.append(r);
        }
    }
    endResetModel();
}

QModelIndex TMemTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    const QVector<int> &list = parent.isValid() ? m_nodes.at(int(parent.internalId())).children : m_roots;
    if (row >= list.size())
        return {};
    return createIndex(row, 0, quintptr(list.at(row)));
}

QModelIndex TMemTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    const int p = m_nodes.at(int(child.internalId())).parent;
    if (p < 0)
        return {};
    return createIndex(m_nodes.at(p).rowInParent, 0, quintptr(p));
}

int TMemTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_roots.size());
    if (parent.column() != 0)
        return 0;
    return int(m_nodes.at(int(parent.internalId())).children.size());
}

int TMemTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool TMemTreeModel::ticked(int node) const
{
    // A boolean counts as it is; in other types only 1 is a tick, so 2 or null reads as unticked.
    const QVariant v = m_table->RowValue(m_nodes.at(node).tableRow, m_check);
    return v.typeId() == QMetaType::Bool ? v.toBool() : v.toLongLong() == 1;
}

Qt::CheckState TMemTreeModel::checkState(int node) const
{
    const Node &n = m_nodes.at(node);
    // With spreading on, a node with children ignores its own stored tick and sums up theirs: one
    // ticked and one unticked child give any true and all false, hence PartiallyChecked. The
    // recursion ends because rebuild() leaves no loops.
    if (n.children.isEmpty() || !m_checkChildren)
        return ticked(node) ? Qt::Checked : Qt::Unchecked;
    bool any = false;
    bool all = true;
    for (int c : n.children) {
        const Qt::CheckState s = checkState(c);
        any = any || s != Qt::Unchecked;
        all = all && s == Qt::Checked;
    }
    return all ? Qt::Checked : any ? Qt::PartiallyChecked : Qt::Unchecked;
}

QVariant TMemTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_table)
        return {};
    const int node = int(index.internalId());
    const Node &n = m_nodes.at(node);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return m_view >= 0 ? m_table->RowValue(n.tableRow, m_view).toString() : QString();
    case ImageIndexRole:
    case SelectedImageIndexRole:
        if (!n.children.isEmpty())
            return role == ImageIndexRole ? 0 : 1;
        if (m_defaultImages)
            return 2;
        if (m_image >= 0) {
            const QVariant v = m_table->RowValue(n.tableRow, m_image);
            return v.isValid() ? v.toInt() : -1;
        }
        return -1;
    case Qt::CheckStateRole:
        if (m_check < 0)
            return {};
        return checkState(node);
    case KeyRole:
        return m_key >= 0 ? m_table->RowValue(n.tableRow, m_key) : QVariant();
    case TableRowRole:
        return n.tableRow;
    default:
        return {};
    }
}

void TMemTreeModel::writeOne(int node, bool on)
{
    // RecNo counts from 1 and tableRow from 0. This moves the table's cursor, so the public
    // callers save and restore it.
    m_table->SetRecNo(m_nodes.at(node).tableRow + 1);
    m_table->Edit();
    TField *f = m_table->Field(m_check);
    f->SetValue(f->DataType() == ftBoolean ? QVariant(on) : QVariant(qint64(on ? 1 : 0)));
    m_table->Post();
}

void TMemTreeModel::writeCheck(int node, bool on)
{
    // This reference must outlive the posts below, so the method may run only while m_checkWrites
    // is above 0, when onRowChanged() does not rebuild m_nodes.
    const Node &n = m_nodes.at(node);
    writeOne(node, on);
    if (m_checkChildren) {
        for (int c : n.children)
            writeCheck(c, on);
    }
}

bool TMemTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole || m_check < 0 || !m_table)
        return false;
    const int node = int(index.internalId());
    const bool on = value.toInt() != Qt::Unchecked;
    if (OnChecking && !OnChecking(index, Qt::CheckState(value.toInt())))
        return false;
    const int keep = m_table->RecNo();
    // The rows change one by one (no reset), so the tree keeps its shape;
    // the cursor returns where it was without telling the view.
    m_settingCursor = true;
    beginCheckWrites();
    bool ok = true;
    try {
        writeCheck(node, on);
    } catch (const EDatabaseError &) {
        // Only the failing row's edit is dropped; rows posted before it keep their new tick, and
        // endCheckWrites() still reports them.
        m_table->Cancel();
        ok = false;
    }
    // The cursor goes back while m_settingCursor is still set, otherwise onCurrent() would
    // announce the return as a move. Record numbers start at 1, so a keep of 0 names no row to
    // return to.
    if (keep > 0)
        m_table->SetRecNo(keep);
    m_settingCursor = false;
    endCheckWrites();
    return ok;
}

void TMemTreeModel::SetTickedKeys(const QSet<QString> &keys)
{
    // Nothing spreads: a group stays listed in a chosen list after its
    // members were taken off, and must not tick them back.
    QVector<bool> on(m_nodes.size(), false);
    // Uses the keys read at the last rebuild. With spreading on, a group ticked here without its
    // children is stored as ticked but still drawn from their states.
    for (int n = 0; n < m_nodes.size(); ++n)
        on[n] = keys.contains(m_nodes.at(n).key);
    applyTicks(on);
}

void TMemTreeModel::TickKeysWithSubtrees(const QSet<QString> &keys)
{
    QVector<bool> on(m_nodes.size(), false);
    QVector<int> pending;
    for (int n = 0; n < m_nodes.size(); ++n)
        if (keys.contains(m_nodes.at(n).key))
            pending << n;
    while (!pending.isEmpty()) {
        // The on list doubles as the visited mark: a node both listed and reached through its
        // parent is handled once.
        const int n = pending.takeLast();
        if (on[n])
            continue;
        on[n] = true;
        if (m_checkChildren)
            pending << m_nodes.at(n).children;
    }
    applyTicks(on);
}

void TMemTreeModel::applyTicks(const QVector<bool> &on)
{
    if (!m_table || m_check < 0)
        return;
    const int keep = m_table->RecNo();
    m_settingCursor = true;
    beginCheckWrites();
    try {
        // ticked() gives the stored value, not the mark drawn from the children, so a group's own
        // row is brought in line too. The first error ends the loop and leaves the remaining rows
        // as they were.
        for (int n = 0; n < m_nodes.size(); ++n)
            if (ticked(n) != on.at(n))
                writeOne(n, on.at(n));
    } catch (const EDatabaseError &) {
        m_table->Cancel();
    }
    if (keep > 0)
        m_table->SetRecNo(keep);
    m_settingCursor = false;
    endCheckWrites();
}

void TMemTreeModel::beginCheckWrites()
{
    if (m_checkWrites++ == 0)
        m_touched.clear();
}

void TMemTreeModel::endCheckWrites()
{
    if (m_checkWrites == 0 || --m_checkWrites > 0)
        return; // the outermost writes tell the views
    // The changed nodes and their ancestors (whose marks follow them),
    // one notice per parent over the rows that changed under it.
    QVector<bool> seen(m_nodes.size(), false);
    QHash<int, QPair<int, int>> ranges; // parent node (-1 root) -> first, last row
    for (int node : std::as_const(m_touched)) {
        // The climb stops at the first seen node, as its ancestors are already noted. Changed rows
        // 1 and 4 under one parent become the range 1 to 4, so unchanged rows between them are
        // repainted too; the parent itself lands in its own parent's range.
        for (int n = node; n >= 0 && n < m_nodes.size() && !seen[n]; n = m_nodes.at(n).parent) {
            seen[n] = true;
            const int row = m_nodes.at(n).rowInParent;
            auto it = ranges.find(m_nodes.at(n).parent);
            if (it == ranges.end())
                ranges.insert(m_nodes.at(n).parent, {row, row});
            else
                *it = {qMin(it->first, row), qMax(it->second, row)};
        }
    }
    m_touched.clear();
    for (auto it = ranges.cbegin(); it != ranges.cend(); ++it) {
        const QModelIndex parent = it.key() < 0
                                       ? QModelIndex()
                                       : createIndex(m_nodes.at(it.key()).rowInParent, 0, quintptr(it.key()));
        emit dataChanged(index(it->first, 0, parent), index(it->second, 0, parent));
    }
}

Qt::ItemFlags TMemTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_check >= 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QModelIndex TMemTreeModel::IndexOfTableRow(int row) const
{
    if (row < 0 || row >= m_nodeOfRow.size())
        return {};
    const int node = m_nodeOfRow.at(row);
    return createIndex(m_nodes.at(node).rowInParent, 0, quintptr(node));
}

int TMemTreeModel::TableRowOf(const QModelIndex &index) const
{
    return index.isValid() ? m_nodes.at(int(index.internalId())).tableRow : -1;
}

QModelIndex TMemTreeModel::IndexOfKey(const QVariant &key) const
{
    if (!m_table || m_key < 0)
        return {};
    // Reads the table's present values instead of the keys kept in m_nodes; the first match wins,
    // as in rebuild().
    for (int r = 0; r < m_nodeOfRow.size(); ++r) {
        if (m_table->RowValue(r, m_key).toString() == key.toString())
            return IndexOfTableRow(r);
    }
    return {};
}

void TMemTreeModel::SetCurrent(const QModelIndex &index)
{
    const int row = TableRowOf(index);
    if (!m_table || row < 0 || m_table->RecNo() == row + 1)
        return;
    // The flag keeps onCurrent() from sending the move back to the view that asked for it.
    m_settingCursor = true;
    try {
        m_table->SetRecNo(row + 1);
    } catch (const EDatabaseError &) {
    }
    m_settingCursor = false;
}

void TMemTreeModel::onRowChanged(int row)
{
    // A changed key or parent reshapes the tree; other changes repaint the
    // node and its ancestors (their check marks follow their children).
    if (row < 0 || row >= m_nodeOfRow.size())
        return;
    const Node &n = m_nodes.at(m_nodeOfRow.at(row));
    // Tested before the key comparison, so that a posted tick cannot cause a rebuild and the node
    // numbers in m_touched stay valid.
    if (m_checkWrites > 0) {
        // Only the tick column is written meanwhile.
        m_touched.append(m_nodeOfRow.at(row));
        return;
    }
    if ((m_key >= 0 && m_table->RowValue(row, m_key).toString() != n.key) ||
        (m_parentKey >= 0 && m_table->RowValue(row, m_parentKey).toString() != n.parentKey)) {
        rebuild();
        return;
    }
    for (int node = m_nodeOfRow.at(row); node >= 0; node = m_nodes.at(node).parent) {
        const QModelIndex i = createIndex(m_nodes.at(node).rowInParent, 0, quintptr(node));
        emit dataChanged(i, i);
    }
}

void TMemTreeModel::onCurrent(int recNo)
{
    // A record number of 0 becomes row -1 and so an invalid index, which tells listeners that no
    // row is current.
    if (!m_settingCursor)
        emit currentRowChanged(IndexOfTableRow(recNo - 1));
}
