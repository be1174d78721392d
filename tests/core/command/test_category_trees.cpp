/*
 * Checks edits of category trees stored as nested sets, where each row has a left and a right
 * number and a child's pair lies inside its parent's. A test writes a small tree with tree(),
 * collects insert, move and delete groups in one request, sends it and compares the numbers that
 * read() returns. Inserts widen the ancestors, deletes close the gap, and moves may leave unused
 * numbers until a renumbering is requested. Where exact numbers do not matter, valid() checks only
 * the nesting rules.
 */
#include "support/ProjectFixture.h"

#include <QMap>
#include <QSet>

#include <array>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

struct Node {
    int parent, left, right;
    bool operator==(const Node &o) const { return parent == o.parent && left == o.left && right == o.right; }
};

} // namespace

class CategoryTrees : public ProjectFixture
{
protected:
    // Replaces the report categories by (id, parent, left, right) rows.
    void tree(std::initializer_list<std::array<int, 4>> rows)
    {
        // The old rows go first in the same script, so the tree consists of exactly the given
        // nodes; a parent of 0 marks a root.
        QString sql = S("delete from ir_report_category;");
        for (const auto &r : rows)
            sql +=
                QStringLiteral("insert into ir_report_category(id,name,parent_id,parent_left,parent_right) "
                               "values(%1,'c%1',%2,%3,%4);")
                    .arg(r[0])
                    .arg(r[1])
                    .arg(r[2])
                    .arg(r[3]);
        exec(sql);
    }
    // The map is keyed by id and therefore sorted, which lets tests compare keys() with a list in
    // ascending order.
    QMap<int, Node> read()
    {
        TSqlRows rows;
        QString msg;
        EXPECT_TRUE(con().QueryRows(S("select id,parent_id,parent_left,parent_right from ir_report_category"),
                                    rows, &msg));
        QMap<int, Node> out;
        for (const QVariantList &r : rows.Rows)
            out.insert(r[0].toInt(), {r[1].toInt(), r[2].toInt(), r[3].toInt()});
        return out;
    }
    // Every node inside its parent, siblings disjoint, no number used twice.
    static bool valid(const QMap<int, Node> &t)
    {
        QSet<int> used;
        for (auto it = t.begin(); it != t.end(); ++it) {
            const Node &n = it.value();
            // A pair must be in ascending order and use numbers not seen before. Gaps are allowed,
            // since moves leave them.
            if (n.left >= n.right || used.contains(n.left) || used.contains(n.right))
                return false;
            used << n.left << n.right;
            // Roots have no parent to lie in, but they are still compared with each other below
            // because they share the parent 0.
            if (n.parent &&
                !(t.contains(n.parent) && t[n.parent].left < n.left && n.right < t[n.parent].right))
                return false;
            for (auto o = t.begin(); o != t.end(); ++o) {
                if (o.key() == it.key() || o.value().parent != n.parent)
                    continue;
                // Two siblings are disjoint when one ends before the other starts.
                if (!(n.right < o.value().left || o.value().right < n.left))
                    return false;
            }
        }
        return true;
    }
    TQMsgPack *group(TQMsgPack &rq, const char *method)
    {
        // Groups are numbered from 1: TotalGroup reads as 0 while unwritten, so the first call
        // creates Group1. The returned pointer refers to a node inside rq.
        const int n = rq.AsInteger(S("TotalGroup")) + 1;
        rq.SetInteger(S("TotalGroup"), n);
        TQMsgPack *g = rq.ForcePath(QStringLiteral("Group%1").arg(n));
        g->SetString(S("modename"), S("ir.report.category"));
        g->SetString(S("method"), S(method));
        g->SetString(S("relatetype"), S("category"));
        return g;
    }
    void insertUnder(TQMsgPack &rq, int parent, int reserveId)
    {
        TQMsgPack *g = group(rq, "cmd.insert");
        g->SetInteger(S("categoryid"), parent);
        // The new row takes this id, which lets a later group of the same command name it as
        // parent before it exists in the database.
        g->SetInteger(S("reserveid"), reserveId);
        g->SetInteger(S("data.parent_id"), parent);
        g->SetString(S("data.name"), S("新类别"));
    }
    void moveUnder(TQMsgPack &rq, int node, int parent)
    {
        TQMsgPack *g = group(rq, "cmd.update");
        g->SetInteger(S("id"), node);
        // The new parent is given twice: here for the tree numbers and as data.parent_id for the
        // column itself.
        g->SetInteger(S("descid"), parent);
        g->SetString(S("where"), QStringLiteral("id=%1").arg(node));
        g->SetInteger(S("data.parent_id"), parent);
    }
};

TEST_F(CategoryTrees, InsertUnderAParentMakesRoomAtItsRight)
{
    tree({{1, 0, 1, 6}, {2, 1, 2, 5}, {3, 2, 3, 4}});
    TQMsgPack rq = command();
    // The new node takes 5 and 6, the place where the parent's right number stood. That number
    // moves from 5 to 7 and the root's from 6 to 8, while node 3 to the left keeps its pair.
    insertUnder(rq, 2, 1500);
    TQMsgPack rs = call(rq);
    ASSERT_TRUE(rs.ResultOk()) << rs.ResultMsg().toStdString();
    EXPECT_EQ(rs.AsInteger(S("Group1.id")), 1500);
    const auto t = read();
    EXPECT_EQ(t[2], (Node{1, 2, 7}));
    EXPECT_EQ(t[1500], (Node{2, 5, 6}));
    EXPECT_EQ(t[1], (Node{0, 1, 8}));
    EXPECT_EQ(t[3], (Node{2, 3, 4}));
}

TEST_F(CategoryTrees, MoveUnderASibling)
{
    tree({{1, 0, 1, 6}, {2, 1, 2, 3}, {3, 1, 4, 5}});
    TQMsgPack rq = command();
    // Room is made at the right end of node 3, which grows from 4..5 to 4..7 and takes node 2 at
    // 5..6. The pair 2..3 that node 2 had stays unused, so the root ends at 8 and not at 6.
    moveUnder(rq, 2, 3);
    TQMsgPack rs = call(rq);
    ASSERT_TRUE(rs.ResultOk()) << rs.ResultMsg().toStdString();
    const auto t = read();
    EXPECT_EQ(t[1], (Node{0, 1, 8}));
    EXPECT_EQ(t[2], (Node{3, 5, 6}));
    EXPECT_EQ(t[3], (Node{1, 4, 7}));
}

TEST_F(CategoryTrees, MoveIntoItsOwnSubtreeIsRefused)
{
    tree({{1, 0, 1, 8}, {2, 1, 2, 7}, {3, 2, 3, 6}, {4, 3, 4, 5}});
    const auto before = read();
    // The node itself, its child and its grandchild are all impossible parents, as each would cut
    // the branch off from the root.
    for (int target : {2, 3, 4}) {
        TQMsgPack rq = command();
        moveUnder(rq, 2, target);
        TQMsgPack rs = call(rq);
        EXPECT_FALSE(rs.ResultOk());
        EXPECT_EQ(rs.ResultMsg(), S("Recursivity Detected."));
    }
    EXPECT_EQ(read(), before);
}

TEST_F(CategoryTrees, DeleteRemovesTheSubtreeAndClosesTheGap)
{
    tree({{1, 0, 1, 8}, {2, 1, 2, 5}, {3, 2, 3, 4}, {4, 1, 6, 7}});
    TQMsgPack rq = command();
    TQMsgPack *g = group(rq, "cmd.delete");
    // Node 2 covers 2..5, four numbers, so its child 3 goes with it. Everything to the right moves
    // down by four: node 4 from 6..7 to 2..3 and the root's right number from 8 to 4.
    g->SetInteger(S("categoryid"), 2);
    g->SetString(S("where"), S("id=2"));
    TQMsgPack rs = call(rq);
    ASSERT_TRUE(rs.ResultOk()) << rs.ResultMsg().toStdString();
    const auto t = read();
    EXPECT_EQ(t.keys(), (QList<int>{1, 4}));
    EXPECT_EQ(t[1], (Node{0, 1, 4}));
    EXPECT_EQ(t[4], (Node{1, 2, 3}));
}

TEST_F(CategoryTrees, SeveralTreeEditsInOneCommandKeepAValidTree)
{
    // Two children under one parent, a grandchild under the first new
    // child, a move and a delete, all in one command.
    tree({{1, 0, 1, 6}, {2, 1, 2, 3}, {3, 1, 4, 5}, {9, 0, 7, 8}});
    TQMsgPack rq = command();
    insertUnder(rq, 2, 1500);
    insertUnder(rq, 2, 1501);
    // The parent 1500 is created by the first group of this command, so the groups have to run in
    // order and each must see the numbers left by the one before.
    insertUnder(rq, 1500, 1502);
    moveUnder(rq, 3, 1501);
    TQMsgPack *g = group(rq, "cmd.delete");
    g->SetInteger(S("categoryid"), 9);
    g->SetString(S("where"), S("id=9"));
    TQMsgPack rs = call(rq);
    ASSERT_TRUE(rs.ResultOk()) << rs.ResultMsg().toStdString();
    const auto t = read();
    // Four nodes plus three inserts minus the deleted 9 gives six.
    EXPECT_EQ(t.size(), 6);
    EXPECT_TRUE(valid(t));
    EXPECT_EQ(t[1502].parent, 1500);
    EXPECT_LT(t[1500].left, t[1502].left);
    EXPECT_LT(t[1501].left, t[3].left);
    EXPECT_GT(t[1501].right, t[3].right);
}

TEST_F(CategoryTrees, DeletingTwoSiblingsInOneCommandDeletesBoth)
{
    // After the first delete the second sibling sits where the first was:
    // its statements read exactly like the first ones and must still run.
    tree({{1, 0, 1, 6}, {2, 1, 2, 3}, {3, 1, 4, 5}});
    TQMsgPack rq = command();
    // Deleting node 2 moves node 3 from 4..5 to 2..3, so both deletes work on the same range.
    // Skipping the second as a repeat would leave node 3 behind.
    for (int node : {2, 3}) {
        TQMsgPack *g = group(rq, "cmd.delete");
        g->SetInteger(S("categoryid"), node);
        g->SetString(S("where"), QStringLiteral("id=%1").arg(node));
    }
    TQMsgPack rs = call(rq);
    ASSERT_TRUE(rs.ResultOk()) << rs.ResultMsg().toStdString();
    const auto t = read();
    EXPECT_EQ(t.keys(), (QList<int>{1}));
    EXPECT_EQ(t[1], (Node{0, 1, 2}));
}

TEST_F(CategoryTrees, RenumberingAfterACommandLeavesNoGaps)
{
    tree({{1, 0, 1, 6}, {2, 1, 2, 3}, {3, 1, 4, 5}, {4, 0, 7, 8}});
    TQMsgPack rq = command();
    moveUnder(rq, 2, 3); // leaves 2 and 3 unused
    // Renumbering is requested by its own numbered list next to the ordinary groups, and starts
    // from the roots because parentid is 0.
    rq.SetInteger(S("TotalCategGroup"), 1);
    rq.SetString(S("CategGroup1.modelname"), S("ir.report.category"));
    rq.SetString(S("CategGroup1.parentidname"), S("parent_id"));
    rq.SetInteger(S("CategGroup1.parentid"), 0);
    TQMsgPack rs = call(rq);
    ASSERT_TRUE(rs.ResultOk()) << rs.ResultMsg().toStdString();
    const auto t = read();
    // The move alone would leave node 1 at 1..8; renumbering in tree order closes the gap to 1..6,
    // and the next root follows at 7..8.
    EXPECT_EQ(t[1], (Node{0, 1, 6}));
    EXPECT_EQ(t[3], (Node{1, 2, 5}));
    EXPECT_EQ(t[2], (Node{3, 3, 4}));
    EXPECT_EQ(t[4], (Node{0, 7, 8}));
}

TEST_F(CategoryTrees, RenumberingRefusesANameThatIsNotPlain)
{
    tree({{1, 0, 1, 2}, {2, 0, 5, 6}});
    TQMsgPack rq = command();
    moveUnder(rq, 2, 1);
    rq.SetInteger(S("TotalCategGroup"), 1);
    rq.SetString(S("CategGroup1.modelname"), S("ir.report.category"));
    // The text is no plain column name but a condition, so it is rejected by name in the message
    // and no renumbering takes place.
    rq.SetString(S("CategGroup1.parentidname"), S("parent_id=0 or 1"));
    rq.SetInteger(S("CategGroup1.parentid"), 0);
    TQMsgPack rs = call(rq);
    EXPECT_EQ(rs.ResultMsg(), S("CategGroup1-parentidname 不存在"));
    const auto t = read();
    EXPECT_EQ(t[1].parent, 0); // the move itself ran
    EXPECT_EQ(t[2].parent, 1);
}
