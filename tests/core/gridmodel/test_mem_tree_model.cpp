// The tree model over id / parent_id rows.
#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTreeModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace
{

// The ids equal the record numbers, so id 5 is record 5 and table row 4. Record 1 holds 2, which
// holds 3 and 5; record 4 names a parent that does not exist, and 6 and 7 name each other. The
// table is declared before the model so that it is destroyed after it.
class MemTreeModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        t.AddField(QStringLiteral("id"), ftInteger);
        t.AddField(QStringLiteral("parent_id"), ftInteger);
        t.AddField(QStringLiteral("name"), ftWideString);
        t.AddField(QStringLiteral("img_state"), ftInteger);
        t.AddField(QStringLiteral("checked"), ftInteger);
        t.Open();
        t.AppendRecord({1, 0, QStringLiteral("初中部"), 5, 0});
        t.AppendRecord({2, 1, QStringLiteral("初一"), 6, 0});
        t.AppendRecord({3, 2, QStringLiteral("1班"), 7, 0});
        t.AppendRecord({4, 99, QStringLiteral("孤儿"), 8, 0}); // parent missing
        t.AppendRecord({5, 2, QStringLiteral("2班"), 7, 0});
        t.AppendRecord({6, 7, QStringLiteral("环甲"), 9, 0}); // 6 -> 7 -> 6
        t.AppendRecord({7, 6, QStringLiteral("环乙"), 9, 0});
    }
    // Lists the direct children only, in model order. An invalid index stands for the root, so
    // names({}) gives the top level.
    QStringList names(const QModelIndex &parent)
    {
        QStringList out;
        for (int r = 0; r < m.rowCount(parent); ++r)
            out << m.index(r, 0, parent).data().toString();
        return out;
    }

    TQMemTable t;
    TMemTreeModel m;
};

TEST_F(MemTreeModelTest, RowsHangUnderTheirParentsInDataOrderAndOrphansAtTheRoot)
{
    m.SetTable(&t, QStringLiteral("name"), QString(), QStringLiteral("id"), QStringLiteral("parent_id"));
    // A loop of parents is cut at its first row, so every row still shows.
    EXPECT_EQ(names({}),
              QStringList({QStringLiteral("初中部"), QStringLiteral("孤儿"), QStringLiteral("环甲")}));
    // Root row 2 is 环甲, id 6. It was lifted to the root to cut the loop but keeps id 7 as its
    // child.
    EXPECT_EQ(names(m.index(2, 0)), QStringList({QStringLiteral("环乙")}));
    const QModelIndex dept = m.index(0, 0);
    const QModelIndex grade = m.index(0, 0, dept);
    EXPECT_EQ(names(grade), QStringList({QStringLiteral("1班"), QStringLiteral("2班")}));
    EXPECT_EQ(m.parent(grade), dept);
    // A position in the tree and a row in the table are different numbers: the second child of 初一
    // is id 5, which lies in table row 4. IndexOfKey goes the other way, from the id to the tree
    // index.
    EXPECT_EQ(m.TableRowOf(m.index(1, 0, grade)), 4);
    EXPECT_EQ(m.IndexOfKey(5), m.index(1, 0, grade));
}

TEST_F(MemTreeModelTest, ImagesFolderForParentsLeafImageFromFieldOrDefault)
{
    m.SetTable(&t, QStringLiteral("name"), QStringLiteral("img_state"), QStringLiteral("id"),
               QStringLiteral("parent_id"));
    const QModelIndex dept = m.index(0, 0);
    const QModelIndex leaf = m.index(0, 0, m.index(0, 0, dept));
    // A node with children shows image 0, or 1 when selected, whatever its own image field says:
    // this one holds 5. A leaf shows its field's value, 7, until default images are switched on
    // and give it 2.
    EXPECT_EQ(dept.data(TMemTreeModel::ImageIndexRole).toInt(), 0);
    EXPECT_EQ(dept.data(TMemTreeModel::SelectedImageIndexRole).toInt(), 1);
    EXPECT_EQ(leaf.data(TMemTreeModel::ImageIndexRole).toInt(), 7);
    m.SetDefaultImages(true);
    EXPECT_EQ(leaf.data(TMemTreeModel::ImageIndexRole).toInt(), 2);
}

TEST_F(MemTreeModelTest, TickingANodeTicksItsChildrenAndParentsShowTheMix)
{
    m.SetTable(&t, QStringLiteral("name"), QString(), QStringLiteral("id"), QStringLiteral("parent_id"),
               QStringLiteral("checked"));
    const QModelIndex dept = m.index(0, 0);
    const QModelIndex grade = m.index(0, 0, dept);
    // The indexes above are used again after the ticks, and a model reset would make them invalid.
    // That is why ticking may not rebuild the tree.
    QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
    t.SetRecNo(4);
    // Only 1班 is ticked and its sibling 2班 is not, so their parent shows the mixed state.
    ASSERT_TRUE(m.setData(m.index(0, 0, grade), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(reset.count(), 0) << "a tick keeps the tree's shape";
    EXPECT_EQ(t.RecNo(), 4) << "the cursor returns";
    EXPECT_EQ(grade.data(Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
    // Ticking the top node reaches two levels down, to ids 3 and 5. The table is read as well
    // below, to show that the tick was stored and not merely displayed.
    ASSERT_TRUE(m.setData(dept, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(m.index(1, 0, grade).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(dept.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    t.SetRecNo(5);
    EXPECT_EQ(t.FieldByName(QStringLiteral("checked"))->AsInteger(), 1);
}

// Setting keys writes just the listed rows and does not spread to children, unlike a tick made
// through setData. The state a parent shows comes from the leaves below it, not from its own
// stored value: with only 3 and 5 listed, 1 and 2 store 0 but show as checked, and with only 2
// listed it stores 1 but shows unchecked.
TEST_F(MemTreeModelTest, SetTickedKeysTicksExactlyTheListedNodes)
{
    m.SetTable(&t, QStringLiteral("name"), QString(), QStringLiteral("id"), QStringLiteral("parent_id"),
               QStringLiteral("checked"));
    const QModelIndex dept = m.index(0, 0);
    const QModelIndex grade = m.index(0, 0, dept);
    // Reads the stored values straight from the table, one digit for each record, so they can be
    // compared apart from the states the model shows.
    auto ticks = [&] {
        QStringList out;
        for (int r = 0; r < t.RecordCount(); ++r)
            out << t.RowValue(r, t.FieldIndex(QStringLiteral("checked"))).toString();
        return out.join(QString());
    };
    auto state = [](const QModelIndex &i) { return i.data(Qt::CheckStateRole).toInt(); };
    struct TCase {
        QSet<QString> Keys;
        const char *Ticks; // rows 1..7
        int Dept, Grade;
    };
    const TCase cases[] = {
        // A group left listed after all its members were taken off ticks
        // none of them, so it shows unticked.
        {{QStringLiteral("1"), QStringLiteral("2")}, "1100000", Qt::Unchecked, Qt::Unchecked},
        {{QStringLiteral("2")}, "0100000", Qt::Unchecked, Qt::Unchecked},
        // One member left: the others stay off.
        {{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("5")},
         "1100100",
         Qt::PartiallyChecked,
         Qt::PartiallyChecked},
        {{QStringLiteral("3"), QStringLiteral("5")}, "0010100", Qt::Checked, Qt::Checked},
        {{QStringLiteral("4"), QStringLiteral("7")}, "0001001", Qt::Unchecked, Qt::Unchecked},
        {{}, "0000000", Qt::Unchecked, Qt::Unchecked},
    };
    // Each case starts from every node ticked, so nothing stays from before.
    for (const TCase &c : cases) {
        // Ticks all seven nodes first, so a key missing from the next call must really be cleared.
        m.SetTickedKeys({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                         QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")});
        ASSERT_EQ(ticks(), QStringLiteral("1111111"));
        m.SetTickedKeys(c.Keys);
        EXPECT_EQ(ticks(), QString::fromLatin1(c.Ticks)) << c.Ticks;
        EXPECT_EQ(state(dept), c.Dept) << c.Ticks;
        EXPECT_EQ(state(grade), c.Grade) << c.Ticks;
    }
    // A tick made by hand after that still spreads down.
    m.SetTickedKeys({QStringLiteral("2")});
    // Starting from 0100000, the tick on 初一 adds its children 3 and 5. Its parent, record 1, is
    // not written and stays 0.
    ASSERT_TRUE(m.setData(grade, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(ticks(), QStringLiteral("0110100"));
}

TEST_F(MemTreeModelTest, AChangedParentReshapesTheTree)
{
    m.SetTable(&t, QStringLiteral("name"), QString(), QStringLiteral("id"), QStringLiteral("parent_id"));
    // Moves the orphan, id 4, under id 1. It comes after 初一 because children keep the order of the
    // table.
    t.SetRecNo(4);
    t.Edit();
    t.FieldByName(QStringLiteral("parent_id"))->SetAsInteger(1);
    t.Post();
    // The parent index is fetched anew after Post, since an index taken before the tree changed
    // could not be relied on.
    EXPECT_EQ(names(m.index(0, 0)), QStringList({QStringLiteral("初一"), QStringLiteral("孤儿")}));
}

} // namespace
