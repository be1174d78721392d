// The tick-tree pickers: pre-ticking from the caller's rows, the chosen
// list following every tick (mouse, keyboard, "勾选", removal), the
// one-lesson-per-class rule, the search box, OK refused with nothing
// chosen and the choice handed back under the result key.
#include "PickerFixture.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "schooldata/pickers/TickPickerRows.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeView>

#include "controls/grid/DataGrid.h"

#include <functional>

namespace
{
QString Q(const char *s)
{
    return QString::fromUtf8(s);
}
// Splits at the ASCII comma only, so a literal holding "，" stays one entry. The empty check is
// needed because QString::split on an empty string returns one empty entry, which would not equal
// the empty list that stands for no rows.
QStringList QL(const char *joined)
{
    const QString s = Q(joined);
    return s.isEmpty() ? QStringList() : s.split(QLatin1Char(','));
}

using PickerTest = PickerFixture;
} // namespace

TEST_F(PickerTest, PreTicksOnlyTheCallerRowsFound)
{
    auto p = open<Tfrmselcheckedclass>();
    TQMemTable caller;
    // The third row names no class; its id equals the node key of 二班 and
    // must not tick it.
    const int erbanNode = node(*p, "class_id", 1202).data(TMemTreeModel::KeyRole).toInt();
    // The two real classes come with id 0, so the ids read back further down can only have been
    // written by CheckFromRows. The third row puts the node key of 二班 in id and 9999 in class_id,
    // which separates a match by class from a match by id.
    callerRows(caller, "class_id", {{0, 1201}, {0, 1203}, {erbanNode, 9999}});
    p->CheckFromRows(caller);

    EXPECT_EQ(values(*p->dsmain, "class_name"), QL("一班,三班"));
    EXPECT_EQ(values(*p->dsmain, "class_id"), QL("1201,1203"));
    EXPECT_EQ(values(*p->dsmain, "grade_name"), QL("初一,初二"));
    // 初二 has no other class: it shows ticked.
    EXPECT_EQ(tickedNames(*p), QL("初二,一班,三班"));
    // The found rows carry the node keys now; the other keeps its own id.
    EXPECT_EQ(values(caller, "id"),
              (QStringList{node(*p, "class_id", 1201).data(TMemTreeModel::KeyRole).toString(),
                           node(*p, "class_id", 1203).data(TMemTreeModel::KeyRole).toString(),
                           QString::number(erbanNode)}));
    // The chosen list and the caller's table must agree on the key of a class, so the first two
    // ids are compared across both tables; mid(0, 2) leaves out the row that matched nothing.
    EXPECT_EQ(values(*p->dsmain, "id"), values(caller, "id").mid(0, 2));
    EXPECT_EQ(state(nodeNamed(*p, Q("初一"))), Qt::PartiallyChecked);

    // Closed caller rows tick nothing.
    auto q = open<Tfrmselcheckedclass>();
    // This table has no fields and was never opened, so the call has to cope with a caller that
    // brings no data at all.
    TQMemTable closed;
    q->CheckFromRows(closed);
    EXPECT_EQ(q->dsmain->RecordCount(), 0);
    EXPECT_TRUE(tickedNames(*q).isEmpty());
}

TEST_F(PickerTest, LeavesShowTheirKindsPictureAndGroupsAFolder)
{
    // Each lambda returns its own picker type, and std::function converts that pointer to the base
    // type, so one loop can walk four different trees.
    const std::function<std::unique_ptr<TfrmSelCheckedBase>()> makers[] = {
        [] { return open<Tfrmselcheckedcourse>(); }, [] { return open<Tfrmselcheckedteacher>(); },
        [] { return open<Tfrmselcheckedplace>(); }, [] { return open<Tfrmselcheckedclass>(); }};
    for (const auto &make : makers) {
        auto p = make();
        const QAbstractItemModel *m = p->DBTree->model();
        int leaves = 0, groups = 0;
        // Held in a std::function and captured by reference because the walk calls itself for
        // nodes that have children.
        std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
            for (int r = 0; r < m->rowCount(parent); ++r) {
                const QModelIndex i = m->index(r, 0, parent);
                const int image = i.data(TMemTreeModel::ImageIndexRole).toInt();
                // A node counts as a group only if it has children. This fits the fixture, where
                // both grades hold a class and both teacher groups hold a teacher; an empty group
                // would be taken for a leaf and fail the picture check.
                if (m->rowCount(i) > 0) {
                    ++groups;
                    EXPECT_EQ(image, 0) << i.data().toString().toStdString();
                    walk(i);
                } else {
                    ++leaves;
                    // Past the two folders and the plain leaf: the kind's own picture.
                    EXPECT_GE(image, 3) << i.data().toString().toStdString();
                }
            }
        };
        walk(QModelIndex());
        // Without these two counts an empty tree would pass, since the walk would then compare
        // nothing.
        EXPECT_GT(leaves, 0) << p->windowTitle().toStdString();
        EXPECT_GT(groups, 0) << p->windowTitle().toStdString();
    }
}

TEST_F(PickerTest, TickingANodeListsTheObjectsBelowIt)
{
    const struct {
        const char *name;
        std::function<std::unique_ptr<TfrmSelCheckedBase>()> make;
        const char *node; // label of the ticked node
        const char *field;
        // Values are expected in tree order, not by sequence alone: 王五 has sequence 3 and 李四 has
        // 2, yet 王五 comes first because he belongs to 语文组, the first group.
        const char *listed;
    } cases[] = {
        {"grade of classes", [] { return open<Tfrmselcheckedclass>(); }, "初一", "class_name", "一班,二班"},
        {"all teachers", [] { return open<Tfrmselcheckedteacher>(); }, "全部", "teacher_name",
         "张三,王五,李四"},
        {"teacher group", [] { return open<Tfrmselcheckedteacher>(); }, "数学组", "teacher_group_name",
         "数学组"},
        {"all courses", [] { return open<Tfrmselcheckedcourse>(); }, "全部", "course_name", "语文,数学,英语"},
        {"a place", [] { return open<Tfrmselcheckedplace>(); }, "操场", "place_name", "操场"},
        {"all groups", [] { return open<Tfrmselcheckedteachergroup>(); }, "全部", "teacher_group_name",
         "语文组,数学组"},
        {"classes with a head teacher", [] { return open<Tfrmselcheckedclassteacher>(); }, "全部",
         "class_teacher_name", "张三,李四"},
        {"lessons of a class",
         [] {
             auto p = open<Tfrmselcheckedclasshours>();
             // The rule is on when the picker opens. Left on, ticking 一班 would tick just its first
             // lesson and report false, which would fail the assertion on tick() in the loop.
             p->SetOneLessonPerClass(false);
             return std::unique_ptr<TfrmSelCheckedBase>(std::move(p));
         },
         "一班", "course_name", "语文,数学,英语"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto p = c.make();
        // tick() returns once the queued rebuild has run, so the list can be read straight after
        // it.
        ASSERT_TRUE(tick(*p, nodeNamed(*p, Q(c.node))));
        EXPECT_EQ(values(*p->dsmain, c.field), QL(c.listed));
    }

    // The listed classes carry their grade and department, not the grade.
    auto p = open<Tfrmselcheckedclass>();
    tick(*p, nodeNamed(*p, Q("初一")));
    EXPECT_EQ(values(*p->dsmain, "dept_name"), QL("初中部,初中部"));
    EXPECT_EQ(values(*p->dsmain, "class_complete_name"), QL("初一一班,初一二班"));
    // Only one of the two grades is ticked, so the root shows the partial state.
    EXPECT_EQ(state(nodeNamed(*p, Q("全部"))), Qt::PartiallyChecked);
    // Unticking the grade empties the list again.
    tick(*p, nodeNamed(*p, Q("初一")), false);
    EXPECT_EQ(p->dsmain->RecordCount(), 0);
}

TEST_F(PickerTest, MouseAndKeyboardTicksEachRebuildTheListOnce)
{
    auto p = open<Tfrmselcheckedclass>();
    p->resize(700, 500);
    p->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.get()));
    int rebuilds = 0;
    // Counts resets of the chosen list. It is connected before the first input, so the totals of 1
    // and 2 below cover both the key press and the click.
    QObject::connect(p->dsmain.get(), &TQMemTable::dataReset, [&rebuilds] { ++rebuilds; });

    // Space on the grade node.
    const QModelIndex grade = nodeNamed(*p, Q("初一"));
    p->DBTree->setFocus();
    p->DBTree->setCurrentIndex(grade);
    QTest::keyClick(p->DBTree, Qt::Key_Space);
    // The key press only queues the rebuild. Ticking the grade also ticks its two classes, and the
    // count of 1 below shows that these changes are gathered into a single rebuild.
    EXPECT_TRUE(p->RebuildPending());
    ASSERT_TRUE(WaitUntil([&] { return !p->RebuildPending(); }));
    EXPECT_EQ(values(*p->dsmain, "class_name"), QL("一班,二班"));
    EXPECT_EQ(rebuilds, 1);

    // A click on the check box of 三班.
    const QModelIndex sanban = nodeNamed(*p, Q("三班"));
    QStyleOptionViewItem opt;
    opt.initFrom(p->DBTree);
    // visualRect is empty for an item under a collapsed parent, so the click depends on 初二 being
    // expanded. The style then works out where the check box lies inside the row, because a click
    // elsewhere in the row would select it without ticking.
    opt.rect = p->DBTree->visualRect(sanban);
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box =
        p->DBTree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, p->DBTree);
    QTest::mouseClick(p->DBTree->viewport(), Qt::LeftButton, {}, box.center());
    // Waits for the third row itself, so a click that missed the check box times out here and is
    // not mistaken for a finished rebuild.
    ASSERT_TRUE(WaitUntil([&] { return p->dsmain->RecordCount() == 3; }));
    EXPECT_EQ(values(*p->dsmain, "class_name"), QL("一班,二班,三班"));
    EXPECT_EQ(rebuilds, 2);
}

TEST_F(PickerTest, OneLessonPerClass)
{
    auto p = open<Tfrmselcheckedclasshours>();
    ASSERT_TRUE(p->OneLessonPerClass);
    // This index is kept through all the ticks below, which holds as long as ticking changes check
    // states and leaves the tree's rows in place.
    const QModelIndex yiban = node(*p, "class_id", 1201);
    auto lesson = [&](int id) { return node(*p, "class_hours_id", id); };

    // A class with no lesson ticked: only its first lesson, the class's
    // own change refused.
    EXPECT_FALSE(tick(*p, yiban));
    EXPECT_EQ(state(lesson(1701)), Qt::Checked);
    EXPECT_EQ(state(lesson(1702)), Qt::Unchecked);
    EXPECT_EQ(state(yiban), Qt::PartiallyChecked);
    EXPECT_EQ(values(*p->dsmain, "class_hours_id"), QL("1701"));
    // One lesson per class leaves the lesson name empty.
    EXPECT_EQ(values(*p->dsmain, "class_hours_name"), QStringList{QString()});

    // A second lesson of the class unticks the first.
    EXPECT_TRUE(tick(*p, lesson(1702)));
    EXPECT_EQ(state(lesson(1701)), Qt::Unchecked);
    EXPECT_EQ(values(*p->dsmain, "course_name"), QL("数学"));

    // A lesson of another class stays beside it.
    tick(*p, lesson(1704));
    EXPECT_EQ(values(*p->dsmain, "class_hours_id"), QL("1702,1704"));

    // The class ticked while a lesson is: every lesson ticked, the first
    // one of each class listed.
    EXPECT_TRUE(tick(*p, yiban));
    EXPECT_EQ(state(yiban), Qt::Checked);
    EXPECT_EQ(values(*p->dsmain, "class_hours_id"), QL("1701,1704"));

    // Several lessons a class when the caller allows it, named by course.
    auto many = open<Tfrmselcheckedclasshours>();
    many->SetOneLessonPerClass(false);
    tick(*many, node(*many, "class_hours_id", 1701));
    tick(*many, node(*many, "class_hours_id", 1703));
    EXPECT_EQ(values(*many->dsmain, "class_hours_id"), QL("1701,1703"));
    EXPECT_EQ(values(*many->dsmain, "class_hours_name"), QL("语文,英语"));
    EXPECT_EQ(values(*many->dsmain, "class_id"), QL("1201,1201"));
}

TEST_F(PickerTest, TickByCourseNames)
{
    const struct {
        // Typed into the search box. Part of a name is enough, as 英 finds 英语, and blanks and empty
        // pieces around the separators do not count.
        const char *text;
        // With the rule on, 语文 and 数学 match 1701 and 1702 in 一班 but only 1701 is listed; the other
        // two classes have one matching lesson each, giving 1701,1704,1705.
        bool oneLesson;
        const char *listed; // class_hours_id of the chosen rows
    } cases[] = {
        {"语文，数学", false, "1701,1702,1704,1705"},
        {"语文,数学", false, "1701,1702,1704,1705"},
        {"语文；数学", false, "1701,1702,1704,1705"},
        {" 数学 ; ;语文 ", false, "1701,1702,1704,1705"},
        {"英", false, "1703"},
        {"语文，数学", true, "1701,1704,1705"},
        // A grade or class named so comes with its lessons.
        {"初一", false, "1701,1702,1703,1704"},
        {"初一", true, "1701,1704"},
        {"二班", false, "1704"},
        {"一班,初二", false, "1701,1702,1703,1705"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        auto p = open<Tfrmselcheckedclasshours>();
        p->SetOneLessonPerClass(c.oneLesson);
        // A tick the names do not cover goes.
        TQMemTable caller;
        // 英语 of 一班 is ticked beforehand, so 1703 may remain only in the cases whose text covers
        // it, such as 英 or 初一.
        callerRows(caller, "class_hours_id", {{0, 1703}});
        p->CheckFromRows(caller);
        p->edttext->setText(Q(c.text));
        p->btnSelcheck->click();
        // Read with no wait in between, so the button must have brought the list up to date by the
        // time click() returns.
        EXPECT_EQ(values(*p->dsmain, "class_hours_id"), QL(c.listed));
    }
    EXPECT_TRUE(messages.Boxes.isEmpty());

    // Nothing to tick by: the hint, and nothing changes.
    for (const char *text : {"   ", "", "物理", ",，"}) {
        SCOPED_TRACE(text);
        // Cleared for each text, so the count at the end of the loop belongs to that text alone.
        messages.Boxes.clear();
        auto p = open<Tfrmselcheckedclasshours>();
        TQMemTable caller;
        callerRows(caller, "class_hours_id", {{0, 1703}});
        p->CheckFromRows(caller);
        p->edttext->setText(Q(text));
        p->btnSelcheck->click();
        EXPECT_EQ(values(*p->dsmain, "class_hours_id"), QL("1703"));
        EXPECT_EQ(tickedNames(*p), QL("英语"));
        // Only blank text brings up the hint. 物理 names no course in the fixture and ",，" is not
        // blank after trimming, so both change nothing and show no box.
        EXPECT_EQ(messages.Boxes.size(), Q(text).trimmed().isEmpty() ? 1 : 0);
    }
}

TEST_F(PickerTest, NamesSplitAtTheFirstSeparatorFound)
{
    // There is no "," in this text, so the full-width comma acts as the separator.
    EXPECT_EQ(SplitCourseNames(Q("语文，数学")), QL("语文,数学"));
    // "," is looked for first: the full-width comma then stays in a name.
    EXPECT_EQ(SplitCourseNames(Q("语文，数学,英语")), (QStringList{Q("语文，数学"), Q("英语")}));
    EXPECT_EQ(SplitCourseNames(Q("语文")), QL("语文"));
    // Empty pieces are dropped, so a text of separators alone yields no names.
    EXPECT_TRUE(SplitCourseNames(Q(";;")).isEmpty());
}

TEST_F(PickerTest, EnterInTheSearchBoxSelectsWithoutTicking)
{
    auto p = open<Tfrmselcheckedclasshours>();
    p->show();
    p->edttext->setText(Q("数"));
    QTest::keyClick(p->edttext, Qt::Key_Return);
    const QModelIndex current = p->DBTree->currentIndex();
    EXPECT_EQ(current.data().toString(), Q("数学"));
    // Both 1702 in 一班 and 1705 in 三班 are called 数学; comparing the index shows that the first one
    // in the tree is selected.
    EXPECT_EQ(current, node(*p, "class_hours_id", 1702));
    EXPECT_TRUE(tickedNames(*p).isEmpty());
    // A tick would have queued a rebuild, so this also rules out one that has yet to reach the
    // list.
    EXPECT_FALSE(p->RebuildPending());
    // A text no node holds leaves the selection.
    p->edttext->setText(Q("物理"));
    QTest::keyClick(p->edttext, Qt::Key_Return);
    EXPECT_EQ(p->DBTree->currentIndex(), current);
    EXPECT_TRUE(messages.Texts.isEmpty());
}

TEST_F(PickerTest, DoubleClickRemovesARowAndUnticksIt)
{
    auto p = open<Tfrmselcheckedteacher>();
    TQMemTable caller;
    callerRows(caller, "teacher_id", {{0, 1401}, {0, 1402}});
    p->CheckFromRows(caller);
    p->resize(700, 500);
    p->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.get()));
    ASSERT_EQ(values(*p->dsmain, "teacher_name"), QL("张三,李四"));

    TDataGrid *grid = p->dbgrdhmain;
    const int col = grid->ColumnOfField(QStringLiteral("teacher_name"));
    ASSERT_GE(col, 0);
    const QRect cell = grid->visualRect(grid->model()->index(0, col));
    // An item view takes a double click as one only on the item it last saw pressed, so a plain
    // click on the same cell comes first.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(values(*p->dsmain, "teacher_name"), QL("李四"));
    // 数学组 shows ticked because 李四 is its only teacher. 语文组 had been partly ticked through 张三
    // alone, so removing him clears it.
    EXPECT_EQ(tickedNames(*p), QL("数学组,李四"));
    EXPECT_EQ(state(nodeNamed(*p, Q("语文组"))), Qt::Unchecked);
}

TEST_F(PickerTest, OkWithNothingChosenIsRefused)
{
    const std::function<std::unique_ptr<TfrmSelCheckedBase>()> makers[] = {
        [] { return open<Tfrmselcheckedclass>(); },        [] { return open<Tfrmselcheckedclasshours>(); },
        [] { return open<Tfrmselcheckedclassteacher>(); }, [] { return open<Tfrmselcheckedcourse>(); },
        [] { return open<Tfrmselcheckedplace>(); },        [] { return open<Tfrmselcheckedteacher>(); },
        [] { return open<Tfrmselcheckedteachergroup>(); },
    };
    // Paired with the makers by position, so a picker added to one list needs its message at the
    // same place in the other.
    const QStringList texts{Q("至少勾选一个班级"),  Q("至少勾选一个班级课时"), Q("至少要选择一个班主任"),
                            Q("至少勾选一个课程"),  Q("至少勾选一个场地"),     Q("至少勾选一个教师"),
                            Q("至少勾选一个教研组")};
    for (int i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].toStdString());
        messages.Texts.clear();
        auto p = makers[i]();
        p->show();
        p->btnok->click();
        EXPECT_EQ(messages.Texts, QStringList{BulletLine(texts[i])});
        EXPECT_TRUE(p->isVisible());
        // A refused OK leaves no trace for the caller: the code stays 0, where an accepted one
        // sets 1, and nothing is stored under the result key.
        EXPECT_EQ(p->EditContext->ResultCode, 0);
        EXPECT_TRUE(p->EditContext->Results.AsBytes(p->ResultKey()).isEmpty());
    }
}

TEST_F(PickerTest, OkHandsTheListBackUnderTheResultKey)
{
    auto p = open<Tfrmselcheckedplace>();
    p->show();
    // The tick's rebuild has not run when OK is pressed: it still counts.
    p->TreeModel()->setData(nodeNamed(*p, Q("实验室")), Qt::Checked, Qt::CheckStateRole);
    ASSERT_TRUE(p->RebuildPending());
    p->btnok->click();
    EXPECT_EQ(p->result(), QDialog::Accepted);
    EXPECT_EQ(p->EditContext->ResultCode, 1);
    TQMemTable back;
    // The key is spelled out, not taken from ResultKey(), so a change to the name callers read by
    // would show up here.
    p->ResultApi().GetResultStream(QStringLiteral("asPlaceData"), &back);
    EXPECT_EQ(back.FieldNames(), (QStringList{Q("id"), Q("place_id"), Q("place_name")}));
    EXPECT_EQ(values(back, "place_id"), QL("1501"));
    EXPECT_EQ(values(back, "place_name"), QL("实验室"));
    EXPECT_TRUE(messages.Texts.isEmpty());
}

TEST_F(PickerTest, ClassCourseAndTeacherPickersLookRight)
{
    auto hours = open<Tfrmselcheckedclasshours>();
    hours->SetOneLessonPerClass(false);
    TQMemTable caller;
    callerRows(caller, "class_hours_id", {{0, 1701}, {0, 1705}});
    hours->CheckFromRows(caller);
    // The button is not pressed, so the text only fills the box for the picture and the ticks
    // remain those of 1701 and 1705.
    hours->edttext->setText(Q("语文，数学"));
    hours->resize(820, 560);
    hours->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(hours.get()));
    EXPECT_TRUE(
        Screenshot::notBlank(Screenshot::save(hours.get(), QStringLiteral("schooldata_pick_class_hours"))));

    auto teachers = open<Tfrmselcheckedteacher>();
    tick(*teachers, nodeNamed(*teachers, Q("语文组")));
    teachers->resize(820, 560);
    teachers->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(teachers.get()));
    EXPECT_TRUE(
        Screenshot::notBlank(Screenshot::save(teachers.get(), QStringLiteral("schooldata_pick_teachers"))));
}
