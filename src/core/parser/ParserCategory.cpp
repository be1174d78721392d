// Category trees kept as nested sets in parent_left / parent_right: the
// statements of node inserts, moves and subtree deletes, and the renumbering
// after a command.
//
// The bounds a statement is computed from are those the earlier statements
// of the same command will have left: the tree of a table is read once per
// command and every statement produced is applied to that copy as well.
#include "core/api/QMsgPack.h"
#include "core/db/SqlIdent.h"
#include "core/parser/CommandBuilder.h"
#include "core/parser/MainClientParser.h"

#include <QSet>

#include <algorithm>

// Reads the table on its first use and keeps the copy in m_trees for the life of the builder. A
// failed read is not kept, so the next call tries again. The pointer stays valid when other tables
// are added later, because std::map does not move its elements.
TCommandBuilder::TTree *TCommandBuilder::Tree(const QString &table, QString &msg)
{
    auto it = m_trees.find(table);
    if (it != m_trees.end())
        return &it->second;
    TSqlRows rows;
    QString err;
    if (!m_parser.DB.QueryRows(
            QStringLiteral("select id,coalesce(parent_left,0),coalesce(parent_right,0) from %1").arg(table),
            rows, err)) {
        msg += err;
        return nullptr;
    }
    TTree tree;
    for (const QVariantList &r : rows.Rows)
        tree.insert(r.value(0).toInt(), {r.value(1).toInt(), r.value(2).toInt()});
    return &m_trees.emplace(table, std::move(tree)).first->second;
}

bool TCommandBuilder::GetNestedBounds(const QString &table, int nodeId, int &left, int &right, QString &msg)
{
    left = right = 0;
    TTree *tree = Tree(table, msg);
    if (!tree)
        return false;
    // Node 0 stands for a root around the whole tree and needs no row: with a largest right of 6
    // it gives 0 and 7, with an empty table 0 and 1.
    if (nodeId == 0) {
        int max = 0;
        for (const TBounds &b : *tree)
            max = std::max(max, b.right);
        right = max + 1;
        return true;
    }
    const auto it = tree->constFind(nodeId);
    // An unknown node answers false without a message, so the caller decides whether that is an
    // error.
    if (it == tree->constEnd())
        return false;
    left = it->left;
    right = it->right;
    return true;
}

// Puts the node in as the last child: it takes the parent's old right number, and everything from
// there on moves up by 2. Under a parent at 1 to 4 the new node gets 4 and 5, and the parent
// becomes 1 to 6. The row must exist by the time these statements run, since they only update it.
void TCommandBuilder::CategoryInsertSQL(const QString &table, int nodeId, int parentId, QStringList &list,
                                        QString &msg)
{
    int left = 0, right = 0;
    QString err;
    // The lookup writes to a local err because a missing parent is no failure here; a read error
    // reaches msg through the Tree call below.
    const bool ok = GetNestedBounds(table, parentId, left, right, err);
    TTree *tree = Tree(table, msg);
    if (!tree)
        return;
    if (!ok || right <= 0) {
        // No parent: the row keeps the bounds it was inserted with.
        tree->insert(nodeId, {0, 0});
        return;
    }
    const int r = right;
    list << QStringLiteral(
                "update %1 set parent_left = coalesce(parent_left, 0) + 2 where parent_left >= %2;")
                .arg(table)
                .arg(r);
    list << QStringLiteral(
                "update %1 set parent_right = coalesce(parent_right, 0) + 2 where parent_right >= %2;")
                .arg(table)
                .arg(r);
    // Must follow the two shifts: the new bounds r and r + 1 meet their conditions, so an earlier
    // write would be moved up by 2 as well. The in-memory copy adds the node after its loop for
    // the same reason.
    list << QStringLiteral("update %1 set parent_left=%2,parent_right=%3 where id=%4;")
                .arg(table)
                .arg(r)
                .arg(r + 1)
                .arg(nodeId);
    for (TBounds &b : *tree) {
        if (b.left >= r)
            b.left += 2;
        if (b.right >= r)
            b.right += 2;
    }
    tree->insert(nodeId, {r, r + 1});
}

// Moves a whole subtree to the first child position of the new parent, t = parent's left + 1. A
// gap as wide as the subtree is opened at t, then the subtree is shifted into it. Moving a node at
// 2 to 3 under a parent at 5 to 6 gives width 2 and t = 6: the parent grows to 5 to 8 and the node
// lands on 6 to 7. The numbers it leaves behind stay unused.
bool TCommandBuilder::CategoryMoveSQL(const QString &table, int nodeId, int newParentId, QStringList &list,
                                      QString &msg)
{
    int l = 0, r = 0, pl = 0, pr = 0;
    QString err;
    const bool found = GetNestedBounds(table, nodeId, l, r, err);
    const int width = found ? r - l + 1 : 0;
    const int t = GetNestedBounds(table, newParentId, pl, pr, err) ? pl + 1 : 0;
    TTree *tree = Tree(table, msg);
    if (!tree)
        return false;
    // A target inside the subtree is refused before any statement is added: a node at 2 to 7 moved
    // under its child at 3 to 4 has t = 4, which lies within its own range. Moving it under itself
    // gives t = 3 and is refused too.
    if (l < t && t <= r) {
        msg += QStringLiteral("Recursivity Detected.");
        return false;
    }
    list << QStringLiteral("update %1 set parent_left = coalesce(parent_left, 0) + %2 where parent_left>=%3;")
                .arg(table)
                .arg(width)
                .arg(t);
    list << QStringLiteral(
                "update %1 set parent_right = coalesce(parent_right, 0) + %2 where parent_right>=%3;")
                .arg(table)
                .arg(width)
                .arg(t);
    int delta = 0, from = 0, to = 0;
    // Here the subtree lies wholly before the gap, so opening it left the subtree's numbers alone.
    // The bound to is exclusive, which loses no row, since r is a right number and not a left one.
    if (l < t) {
        delta = t - l;
        from = l;
        to = r;
        list << QStringLiteral("update %1 set parent_left = coalesce(parent_left, 0) + %2, parent_right = "
                               "coalesce(parent_right, 0) + %3 where parent_left>=%4 and parent_left<%5;")
                    .arg(table)
                    .arg(delta)
                    .arg(delta)
                    .arg(from)
                    .arg(to);
    } else {
        // The gap lies at or before the subtree and has already pushed it up by width, so the
        // shift has to undo that too. A node at 5 to 6 moved to t = 2 stands at 7 to 8 by now;
        // delta is -(5 - 2 + 2) = -5, which brings it to 2 to 3.
        delta = -(l - t + width);
        from = l + width;
        to = r + width;
        list << QStringLiteral("update %1 set parent_left = coalesce(parent_left, 0) - %2, parent_right = "
                               "coalesce(parent_right, 0) - %3 where parent_left>=%4 and parent_left<%5;")
                    .arg(table)
                    .arg(-delta)
                    .arg(-delta)
                    .arg(from)
                    .arg(to);
    }
    // Two passes in the order of the statements: from and to are only right once the gap has been
    // opened for every node.
    for (TBounds &b : *tree) {
        if (b.left >= t)
            b.left += width;
        if (b.right >= t)
            b.right += width;
    }
    for (TBounds &b : *tree) {
        if (b.left >= from && b.left < to) {
            b.left += delta;
            b.right += delta;
        }
    }
    return true;
}

// Deletes the node with its whole subtree and closes the gap. Removing 2 to 5 gives width 4, so a
// following node at 6 to 7 becomes 2 to 3 and an ancestor's right of 8 becomes 4.
bool TCommandBuilder::CategoryDeleteSQL(const QString &table, int nodeId, QStringList &list, QString &msg)
{
    int l = 0, r = 0;
    QString err;
    if (!GetNestedBounds(table, nodeId, l, r, err)) {
        msg += QStringLiteral("获得ID右边界失败");
        return false;
    }
    // Node 0 and rows without a place in the tree have left 0 and are turned down, with no text in
    // msg. For bounds 0 and 0 the delete below would take every row whose left is 0.
    if (r <= 1 || l <= 0)
        return false;
    const int width = r - l + 1;
    list << QStringLiteral("delete from %1 where parent_left between %2 and %3;").arg(table).arg(l).arg(r);
    list << QStringLiteral(
                "update %1 set parent_right = coalesce(parent_right, 0) - %2 where parent_right > %3;")
                .arg(table)
                .arg(width)
                .arg(r);
    list << QStringLiteral(
                "update %1 set parent_left = coalesce(parent_left, 0) - %2 where parent_left > %3;")
                .arg(table)
                .arg(width)
                .arg(r);
    // Not null here: GetNestedBounds succeeded, so the tree is already in m_trees.
    TTree *tree = Tree(table, msg);
    for (auto it = tree->begin(); it != tree->end();) {
        if (it->left >= l && it->left <= r)
            it = tree->erase(it);
        else
            ++it;
    }
    for (TBounds &b : *tree) {
        if (b.right > r)
            b.right -= width;
        if (b.left > r)
            b.left -= width;
    }
    return true;
}

namespace
{

// Numbers one node and everything below it. The children are numbered from left + 1, and the
// node's right is the number that follows the last of them. With left 0 and two childless children
// these get 1 to 2 and 3 to 4, the node 0 to 5, and 6 is returned. Siblings follow the order in
// which the query returns them.
int rebuild(TMainClientParser &parser, const QString &table, const QString &parentColumn, QString &msg,
            QStringList &list, int left, int nodeId, QSet<int> &visited)
{
    int next = left + 1;
    TSqlRows rows;
    QString err;
    if (!parser.DB.QueryRows(
            QStringLiteral("select id from %1 where %2 = %3;").arg(table, parentColumn).arg(nodeId), rows,
            err)) {
        msg += err;
    } else {
        for (const QVariantList &row : rows.Rows) {
            const int child = row.value(0).toInt();
            // A row that is its own ancestor would never end the walk.
            if (visited.contains(child))
                continue;
            visited.insert(child);
            next = rebuild(parser, table, parentColumn, msg, list, next, child, visited);
        }
    }
    // Added after the children's updates because the right number is known only once they are
    // numbered.
    list << QStringLiteral("update %1 set parent_left=%2,parent_right=%3 where id=%4;")
                .arg(table)
                .arg(left)
                .arg(next)
                .arg(nodeId);
    return next + 1;
}

} // namespace

int RebuildNestedSet(TMainClientParser &parser, const QString &table, const QString &parentColumn,
                     QString &msg, QStringList &list, int left, int nodeId)
{
    // The start node counts as visited from the outset, so a cycle leading back to it is cut as
    // well.
    QSet<int> visited{nodeId};
    return rebuild(parser, table, parentColumn, msg, list, left, nodeId, visited);
}

// Gathers the updates of all groups into one list and runs it in a single call at the end. A group
// number without a node is skipped.
void CategoryPostStep(TMainClientParser &parser, const TQMsgPack &request, QString &msg, bool isTransaction)
{
    if (!request.Exists(QStringLiteral("TotalCategGroup")))
        return;
    const int n = request.AsInteger(QStringLiteral("TotalCategGroup"));
    QStringList list;
    for (int i = 1; i <= n; ++i) {
        const TQMsgPack *g = request.ItemByName(QStringLiteral("CategGroup%1").arg(i));
        if (!g)
            continue;
        const QString model = g->AsString(QStringLiteral("modelname"));
        const QString parentColumn = g->AsString(QStringLiteral("parentidname"));
        // Both names go into the statements as they stand: only plain names pass.
        const QString table = TMainClientParser::TableOf(model);
        if (SqlIdent(table) != table || SqlIdent(parentColumn) != parentColumn) {
            msg = QStringLiteral("%1-%2 不存在")
                      .arg(QStringLiteral("CategGroup%1").arg(i), QStringLiteral("parentidname"));
            continue;
        }
        try {
            // Counting starts at 0 for the group's parent, so its first child gets left 1.
            RebuildNestedSet(parser, table, parentColumn, msg, list, 0,
                             g->AsInteger(QStringLiteral("parentid")));
        } catch (const std::exception &e) {
            msg = QString::fromUtf8(e.what());
        }
    }
    if (!list.isEmpty())
        parser.ResolveSequences(nullptr, list, isTransaction, msg);
}
