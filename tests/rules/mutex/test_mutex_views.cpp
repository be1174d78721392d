// The slot and period exclusion views driven as a user would: the group
// list in display order with the current group's marks, marking, undo and
// redo with their buttons, the global group's refusal, both period grids,
// clearing one grid or the whole rule, deleting, refreshing after another
// window deleted the shown rule, two views on one project (98 marks the
// other stale, 99 shows the change, a stale undo is refused and empties its
// history), the editors opened from the view, and the pictures.
#include "MutexRuleFixture.h"

#include "controls/grid/DataGrid.h"
#include "core/data/QField.h"
#include "core/notice/ViewNotice.h"
#include "core/task/TaskEvents.h"
#include "rules/mutex/MutexRuleEditor.h"
#include "rules/mutex/MutexRuleObjectPanel.h"
#include "rules/mutex/MutexRuleView.h"
#include "rules/mutex/MutexRuleViews.h"
#include "rules/mutex/SectionMutexEditor.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/pages/QPages.h"
#include "shell/registry/ViewRegistry.h"
#include "shell/session/Lookups.h"
#include "support/Screenshot.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <memory>

// Drives whole views inside a page host, with rules of three kinds stored: 2001, 2002 and 2202.
// The kinds 2003 and 2203 stay empty, which the empty list test needs.
class MutexViews : public MutexRuleFixture
{
protected:
    void SetUp() override
    {
        MutexRuleFixture::SetUp();
        addTeacherRules();
        addRule(903, 2002, U("<语文>|<数学>"), 0, {{3001, 0}, {3002, 0}});
        // One mark in each period group, at different slots, so a grid showing the other group's
        // marks is noticed.
        addRule(910, 2202, U("语文;数学等等"), 1, {{3001, 0}, {3002, 0}}, {U("201:1:1"), U("301:2:2")});
    }
    void TearDown() override
    {
        // Members are destroyed only after TearDown, so the pages are dropped here, before the
        // base fixture ends. The host pointer is cleared next, as it would otherwise point to a
        // destroyed object.
        pages.reset();
        SetViewPageHost(nullptr);
        MutexRuleFixture::TearDown();
    }

    // 901 comes first by sequence; 902 is global; 903 is another kind's.
    void addTeacherRules()
    {
        // Each of the three rules has two objects and one mark; the delete test counts on this
        // when it works out how many rows must remain. The two trailing flags of 902 are global
        // and grouped.
        addRule(900, 2001, U("<张老师>|<李老师>"), 2, {{4001, 0}, {4002, 0}}, {U("201:1")});
        addRule(901, 2001, U("<李老师>|<王老师>"), 1, {{4002, 0}, {4003, 0}}, {U("301:2")});
        addRule(902, 2001, U("全局"), 3, {{4001, 1}, {4003, 2}}, {U("203:2")}, 1, 1);
    }

    // A view of the kind as a page of the host (created on first use), shown.
    TMutexRuleView *openView(int mutexType, bool active = true)
    {
        // The host is made once per test, and later views become further pages of it. The
        // navigation page comes first.
        if (!pages) {
            pages = std::make_unique<TQPages>();
            SetViewPageHost(pages.get());
            pages->AddPage(-1, new QWidget, U("导航"), false);
            pages->resize(1200, 640);
            pages->show();
        }
        auto *v = CreateForm<TMutexRuleView>(kind(mutexType));
        // With active false the page is added without being brought to the front, which gives a
        // test a view in the background.
        pages->AddPage(-1, v, U(kind(mutexType).PageCaption), active);
        v->show();
        // Lets queued events run, so that the list and grid can be read as soon as the view is
        // returned.
        QApplication::processEvents();
        return v;
    }
    static int currentId(TMutexRuleView *v) { return v->CurrentGroupId(); }
    static QList<int> listedIds(TMutexRuleView *v)
    {
        // Reads by row number, which leaves the current row alone; moving it would bind the grid
        // to another group.
        QList<int> ids;
        TQMemTable &t = *v->dsmain;
        const int c = t.FieldIndex(QStringLiteral("id"));
        for (int r = 0; t.Active() && r < t.RecordCount(); ++r)
            ids << t.RowValue(r, c).toInt();
        return ids;
    }
    // Clicks the name cell of a group row.
    static void clickRow(TMutexRuleView *v, int row)
    {
        // The row is counted in display order from 0. The point is taken from the model index, so
        // the click lands on the cell wherever the column stands.
        TDataGrid *g = v->dbgrdhmain;
        const int col = v->MainGridHelper->FindColumn(QStringLiteral("name"));
        const QRect r = g->visualRect(g->model()->index(row, col));
        QTest::mouseMove(g->viewport(), r.center());
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    }
    static void tick(TMutexRuleView *v, int id)
    {
        TQMemTable &t = *v->dsmain;
        // Edit works on the current row, so the group is located first and stays the table's
        // current row afterwards.
        ASSERT_TRUE(t.Locate(QStringLiteral("id"), id));
        t.Edit();
        t.FieldByName(QStringLiteral("checked"))->SetAsInteger(1);
        t.Post();
    }
    static void notice(int code)
    {
        NotifyAllViews(WinMsg::ViewNotice, code, true);
        // Delivers queued notices now, so that the caller can check their effect in its next line.
        QCoreApplication::sendPostedEvents();
    }

    // Null until openView is first called; a test that builds its view alone never has a host.
    std::unique_ptr<TQPages> pages;
};

// Goes through every kind and checks that its ids and class names lead to forms of the right type,
// bound to that kind.
TEST_F(MutexViews, RegisteredClassesOpenTheKindsViewsAndEditors)
{
    RegisterMutexRuleViews();
    RegisterViews();
    for (const TMutexRuleKind &k : MutexRuleKinds()) {
        SCOPED_TRACE(k.ViewClass);
        EXPECT_TRUE(IsViewRegistered(k.ViewId));
        EXPECT_EQ(GetViewCaption(k.ViewId), U(k.PageCaption));
        ASSERT_NE(FindViewData(k.ViewId), nullptr);
        EXPECT_EQ(FindViewData(k.ViewId)->FormClass, QString::fromLatin1(k.ViewClass));
        // The form comes back as a bare pointer, so the test takes ownership. An unknown class
        // name would show up as a null cast below.
        std::unique_ptr<QWidget> view(CreateViewForm(QString::fromLatin1(k.ViewClass), k.ViewId));
        auto *v = dynamic_cast<TMutexRuleView *>(view.get());
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->Kind().MutexType, k.MutexType);
        // The editor is found by its class name; 0 stands where a view id would be.
        std::unique_ptr<QWidget> editor(CreateViewForm(QString::fromLatin1(k.EditorClass), 0));
        if (k.Mode == TMutexRuleMode::Period)
            EXPECT_NE(dynamic_cast<TSectionMutexEditor *>(editor.get()), nullptr);
        else
            EXPECT_NE(dynamic_cast<TMutexRuleEditor *>(editor.get()), nullptr);
    }
}

TEST_F(MutexViews, MenuIdsOpenTheViewsAsPages)
{
    RegisterMutexRuleViews();
    RegisterViews();
    // The returned view is not used: the call is here for the page host, which OpenViewPage needs
    // for its new page.
    openView(2003); // the page host
    // Rule is the first one listed for the kind and group the index its marks are stored under: 0
    // in a slot view, 2 in the second grid of a period view.
    const struct {
        int id, type, grid;
        int rule, group;
    } cases[] = {{100311, 2001, 1, 901, 0}, {100315, 2202, 2, 910, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        auto *v = qobject_cast<TMutexRuleView *>(OpenViewPage(c.id));
        ASSERT_NE(v, nullptr);
        v->show();
        QApplication::processEvents();
        EXPECT_EQ(v->Kind().MutexType, c.type);
        EXPECT_EQ(pages->ActiveForm(), v);
        TMutexGrid *g = v->Grid(c.grid);
        ASSERT_EQ(g->RuleId(), c.rule);
        toggle(g, 204, 5);
        EXPECT_EQ(stored(c.rule, 204, 5, c.group), 1);
        // Each grid has its own undo button, and the one used must belong to the grid that was
        // marked.
        QPushButton *undo = c.grid == 2 ? v->btnUndo2 : v->btnUndo;
        QTest::mouseClick(undo, Qt::LeftButton);
        // An undone mark leaves its row behind with 0, whereas a slot that never had a row reads
        // as -1, as below.
        EXPECT_EQ(stored(c.rule, 204, 5, c.group), 0);
        toggle(g, kSchoolPeriod, kSchoolDay);
        EXPECT_EQ(g->LastHint(), U("全校设置禁排，操作被取消"));
        // -1 shows that the refused click did not even write an unmarked row.
        EXPECT_EQ(stored(c.rule, kSchoolPeriod, kSchoolDay, c.group), -1);
    }
}

TEST_F(MutexViews, SlotViewMarksTheCurrentGroupWithUndoAndRedo)
{
    TMutexRuleView *v = openView(2001);
    TMutexGrid *g = v->Grid();
    // Ordered by sequence 1, 2, 3 and not by id. The rule 903 has sequence 0 but is of another
    // kind, so it is not listed.
    EXPECT_EQ(listedIds(v), (QList<int>{901, 900, 902}));
    EXPECT_EQ(g->RuleId(), 901);
    EXPECT_EQ(g->Title(), U("<李老师>|<王老师>"));
    EXPECT_EQ(mark(g, 301, 2), 1);
    // dsline follows the current group and has one row for each of its objects, here the two
    // teachers of 901.
    EXPECT_EQ(v->dsline->RecordCount(), 2);
    EXPECT_EQ(v->dsline->FieldByName(U("group_index_name"))->AsString(), U("教师组内"));
    // Loading the stored marks must not count as a change that can be undone.
    EXPECT_FALSE(v->btnUndo->isEnabled());

    toggle(g, 203, 4);
    EXPECT_EQ(stored(901, 203, 4), 1);
    EXPECT_TRUE(v->btnUndo->isEnabled());
    QTest::mouseClick(v->btnUndo, Qt::LeftButton);
    EXPECT_EQ(stored(901, 203, 4), 0);
    EXPECT_TRUE(v->btnRedo->isEnabled());
    QTest::mouseClick(v->btnRedo, Qt::LeftButton);
    EXPECT_EQ(stored(901, 203, 4), 1);

    // The school-wide forbidden slot refuses.
    toggle(g, kSchoolPeriod, kSchoolDay);
    EXPECT_EQ(g->LastHint(), U("全校设置禁排，操作被取消"));
    EXPECT_EQ(stored(901, kSchoolPeriod, kSchoolDay), -1);

    // Another row binds the grid to its group and empties the history.
    clickRow(v, 1);
    EXPECT_EQ(g->RuleId(), 900);
    EXPECT_EQ(mark(g, 201, 1), 1);
    // The mark set at this slot belongs to 901, so it must not show through in 900.
    EXPECT_EQ(mark(g, 203, 4), 0);
    EXPECT_FALSE(v->btnUndo->isEnabled());

    // The arrow keys move to a group as a click does.
    QTest::keyClick(v->dbgrdhmain, Qt::Key_Up);
    QApplication::processEvents();
    EXPECT_EQ(currentId(v), 901);
    EXPECT_EQ(g->RuleId(), 901);
    // The mark comes back from the table, since the history was emptied when the grid moved to
    // 900.
    EXPECT_EQ(mark(g, 203, 4), 1);

    // A global group shows its stored marks and refuses every mark.
    clickRow(v, 2);
    ASSERT_EQ(g->RuleId(), 902);
    EXPECT_TRUE(g->IsGlobal());
    EXPECT_EQ(mark(g, 203, 2), 1);
    // One slot that is marked and one that is not: removing a mark is refused just like setting
    // one, and each click brings its own text.
    toggle(g, 203, 2);
    toggle(g, 204, 5);
    EXPECT_EQ(texts, (QStringList{BulletLine(U("设置全局互斥，不需要设置时段，当前操作被取消")),
                                  BulletLine(U("设置全局互斥，不需要设置时段，当前操作被取消"))}));
    EXPECT_EQ(stored(902, 203, 2), 1);
    // The unmarked slot got no row, so the refusal came before any write.
    EXPECT_EQ(stored(902, 204, 5), -1);
    EXPECT_EQ(v->dsline->RecordCount(), 2);
}

TEST_F(MutexViews, PeriodViewKeepsBothPeriodGroupsApart)
{
    TMutexRuleView *v = openView(2202);
    // Both grids show the same rule and differ in the period group they read and write: 1 for the
    // first, 2 for the second.
    TMutexGrid *g1 = v->Grid(1), *g2 = v->Grid(2);
    ASSERT_NE(g2, nullptr);
    EXPECT_EQ(g1->RuleId(), 910);
    EXPECT_EQ(g2->RuleId(), 910);
    // The second line of the title tells the grids apart, and the question asked when clearing one
    // grid repeats it.
    EXPECT_EQ(g1->Title(), U("语文;数学等等\n节次组1"));
    EXPECT_EQ(g2->Title(), U("语文;数学等等\n节次组2"));
    EXPECT_EQ(mark(g1, 201, 1), 1);
    EXPECT_EQ(mark(g1, 301, 2), 0);
    EXPECT_EQ(mark(g2, 301, 2), 1);

    // One slot in both period groups: two rows differing only in the group.
    toggle(g1, 204, 4);
    toggle(g2, 204, 4);
    EXPECT_EQ(stored(910, 204, 4, 1), 1);
    EXPECT_EQ(stored(910, 204, 4, 2), 1);
    EXPECT_TRUE(v->btnUndo2->isEnabled());
    // Undo in the second grid takes back its own mark; the same slot in group 1 stays set.
    QTest::mouseClick(v->btnUndo2, Qt::LeftButton);
    EXPECT_EQ(stored(910, 204, 4, 2), 0);
    EXPECT_EQ(stored(910, 204, 4, 1), 1);
    EXPECT_TRUE(v->btnRedo2->isEnabled());
    // The histories are separate, so an undo in the second grid gives the first nothing to redo.
    EXPECT_FALSE(v->btnRedo1->isEnabled());

    // 清空 above one grid: that period group only.
    QTest::mouseClick(v->btnClear1, Qt::LeftButton);
    EXPECT_EQ(boxes, QStringList{U("是否确认该【语文;数学等等\n节次组1】所有互斥?")});
    EXPECT_EQ(count(U("course_mutex_line"), U("order_id=910 and group_index=1")), 0);
    // Two rows remain in group 2: the stored 301:2, and 204:4 which was undone and is kept with 0.
    EXPECT_EQ(count(U("course_mutex_line"), U("order_id=910 and group_index=2")), 2);
    EXPECT_EQ(mark(g1, 201, 1), 0);
    EXPECT_EQ(mark(g2, 301, 2), 1);

    // 清空当前互斥: declined, then both period groups.
    toggle(g1, 303, 5);
    boxes.clear();
    // Setting the answer before the click matters, because the question is answered while the
    // click is handled.
    answer = ID::CANCEL;
    QTest::mouseClick(v->btnClear, Qt::LeftButton);
    EXPECT_EQ(boxes, QStringList{U("是否确认该【语文;数学等等】节次互斥?")});
    EXPECT_EQ(count(U("course_mutex_line"), U("order_id=910")), 3);
    answer = ID::OK;
    QTest::mouseClick(v->btnClear, Qt::LeftButton);
    EXPECT_EQ(count(U("course_mutex_line"), U("order_id=910")), 0);
    // Clearing takes the marks alone; the rule and its two objects stay.
    EXPECT_EQ(count(U("course_mutex"), U("id=910")), 1);
    EXPECT_EQ(count(U("course_mutex_object"), U("order_id=910")), 2);
    EXPECT_EQ(mark(g1, 303, 5), 0);
    EXPECT_EQ(mark(g2, 301, 2), 0);
    // The cleared marks cannot be brought back, so the history ends with them.
    EXPECT_FALSE(g1->CanUndo());
}

TEST_F(MutexViews, EmptyListDisablesWhatNeedsAGroupAndIgnoresClicks)
{
    // One empty kind of each mode. With no group the grid is bound to rule 0.
    for (int type : {2003, 2203}) {
        SCOPED_TRACE(type);
        TMutexRuleView *v = openView(type);
        EXPECT_EQ(v->Grid()->RuleId(), 0);
        // 清空所选互斥 picks among the groups: none to pick.
        for (QPushButton *b :
             {v->btnedit, v->btnCopyNew, v->btndelete, v->btnCopy, v->btnClear, v->btnClearAll})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_TRUE(v->btnadd->isEnabled());
        if (v->PeriodMode()) {
            EXPECT_FALSE(v->btnClear1->isEnabled());
            EXPECT_FALSE(v->btnClear2->isEnabled());
        }
        // Without a group there is nothing to store the mark under: no row is written and no
        // message appears.
        toggle(v->Grid(), 204, 4);
        EXPECT_EQ(count(U("course_mutex_line"), U("section_period_id=204")), 0);
        EXPECT_TRUE(texts.isEmpty() && boxes.isEmpty());
    }
}

// 清空所选互斥 picks among the kind's groups: every kind waits for one.
TEST_F(MutexViews, ClearSelectedWaitsForAGroupInEveryKind)
{
    // Counted up before use, so the first rule gets 9001, well away from the fixture's ids.
    int id = 9000;
    for (const TMutexRuleKind &kind : MutexRuleKinds()) {
        SCOPED_TRACE(kind.MutexType);
        TMutexRuleView *v = openView(kind.MutexType);
        // Kinds that already have rules need the first check only; the others start disabled and
        // get a rule below.
        const bool listed = count(U("course_mutex"), U("mutex_type=%1").arg(kind.MutexType)) > 0;
        EXPECT_EQ(v->btnClearAll->isEnabled(), listed);
        if (listed)
            continue;
        exec(U("insert into course_mutex(id,name,mutex_type,sequence,active) values(%1,'组',%2,1,1);")
                 .arg(++id)
                 .arg(kind.MutexType));
        // The insert went past the view, so the list has to be read again before the button can
        // follow it.
        v->btnqueryClick();
        EXPECT_TRUE(v->btnClearAll->isEnabled());
    }
}

// Ticked groups take precedence: with 900 and 902 ticked the current group is not added to them.
// With no tick the current group goes.
TEST_F(MutexViews, DeleteRemovesTheTickedGroupsOrTheCurrentOne)
{
    // The question names the groups that go.
    const struct {
        QList<int> ticked;
        int answer;
        QList<int> left;
        const char *question;
    } cases[] = {
        {{}, ID::CANCEL, {900, 901, 902}, "确定要删除[<李老师>|<王老师>]吗?"},
        {{}, ID::OK, {900, 902}, "确定要删除[<李老师>|<王老师>]吗?"},
        {{900, 902}, ID::OK, {901}, "确定要删除[<张老师>|<李老师>]、[全局]这2条记录吗?"},
    };
    for (const auto &c : cases) {
        // The earlier cases delete some of these rules, so all three are removed with their rows
        // and stored again. The rule 903 is left alone to show that other kinds are not touched.
        exec(U("delete from course_mutex where id in (900,901,902);"
               "delete from course_mutex_object where order_id in (900,901,902);"
               "delete from course_mutex_line where order_id in (900,901,902);"));
        addTeacherRules();
        TMutexRuleView *v = openView(2001);
        for (int id : c.ticked)
            tick(v, id);
        boxes.clear();
        answer = c.answer;
        QTest::mouseClick(v->btndelete, Qt::LeftButton);
        // One group is named alone; several are joined by 、 and followed by their number.
        EXPECT_EQ(boxes, QStringList{U(c.question)});
        QList<int> left;
        for (int id : {900, 901, 902})
            if (count(U("course_mutex"), U("id=%1").arg(id)) == 1)
                left << id;
        EXPECT_EQ(left, c.left);
        // Every rule was stored with two objects and one mark. If 900 and 902 remain, that makes
        // four object rows and two marks, so orphans of a deleted rule would be counted.
        EXPECT_EQ(count(U("course_mutex_object"), U("order_id in (900,901,902)")), 2 * c.left.size());
        EXPECT_EQ(count(U("course_mutex_line"), U("order_id in (900,901,902)")), c.left.size());
        EXPECT_EQ(listedIds(v).size(), c.left.size());
        // The grid must be on the first group still listed; value(0) would give 0 for an empty
        // list.
        EXPECT_EQ(v->Grid()->RuleId(), listedIds(v).value(0));
        EXPECT_EQ(count(U("course_mutex"), U("id=903")), 1);
    }
}

TEST_F(MutexViews, RefreshBindsTheGridToTheRowItShows)
{
    TMutexRuleView *v = openView(2001);
    ASSERT_EQ(v->Grid()->RuleId(), 901);
    // Another window deletes the shown rule.
    exec(U("delete from course_mutex where id=901; delete from course_mutex_line where order_id=901;"));
    QTest::mouseClick(v->btnquery, Qt::LeftButton);
    // 900 has the next higher sequence and becomes the first row once 901 is gone.
    EXPECT_EQ(currentId(v), 900);
    EXPECT_EQ(v->Grid()->RuleId(), 900);
    // Marking tests the binding itself: a grid still holding 901 would write a row for a rule that
    // does not exist.
    toggle(v->Grid(), 302, 5);
    EXPECT_EQ(stored(900, 302, 5), 1);
    EXPECT_EQ(count(U("course_mutex_line"), U("order_id=901")), 0);
}

TEST_F(MutexViews, TwoViewsOnOneProjectMeetThroughNotices)
{
    TMutexRuleView *a = openView(2001, false);
    TMutexRuleView *b = openView(2001, true);
    TMutexGrid *ga = a->Grid(), *gb = b->Grid();
    // Opening the views may have set the flags, so both start from false here.
    a->RulesChanged = b->RulesChanged = false;

    // Marking in one view posts the notice by itself. The other view just notes that its marks are
    // stale and does not reload yet.
    toggle(ga, 204, 1);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(b->RulesChanged);
    EXPECT_EQ(mark(gb, 204, 1), 0); // stale until 99

    // 99 shows the change and keeps the group and its history.
    toggle(gb, 303, 3);
    notice(ViewCode::Reload);
    EXPECT_FALSE(b->RulesChanged);
    EXPECT_EQ(gb->RuleId(), 901);
    EXPECT_EQ(mark(gb, 204, 1), 1);
    ASSERT_TRUE(gb->CanUndo());
    QTest::mouseClick(b->btnUndo, Qt::LeftButton);
    EXPECT_EQ(stored(901, 303, 3), 0) << gb->LastHint().toStdString() << boxes.join(U("/")).toStdString();

    // B takes the mark away; A's undo of setting it is refused.
    toggle(gb, 204, 1);
    EXPECT_EQ(stored(901, 204, 1), 0);
    ASSERT_TRUE(ga->CanUndo());
    QTest::mouseClick(a->btnUndo, Qt::LeftButton);
    EXPECT_TRUE(ga->LastHint().startsWith(U("【")));
    EXPECT_TRUE(ga->LastHint().endsWith(U("】已在其他窗口修改，不能撤销，操作被取消")))
        << ga->LastHint().toStdString();
    // A refused step empties the whole history, and the button is disabled with it.
    EXPECT_FALSE(ga->CanUndo());
    EXPECT_FALSE(a->btnUndo->isEnabled());
    EXPECT_EQ(stored(901, 204, 1), 0);

    // A group deleted elsewhere: 99 moves the view to the first group left.
    exec(U("delete from course_mutex where id=901;"));
    notice(ViewCode::Reload);
    EXPECT_EQ(ga->RuleId(), 900);
    EXPECT_FALSE(ga->CanUndo());

    // Clearing and deleting tell the other view too.
    for (QPushButton *button : {a->btnClear, a->btndelete}) {
        // Reset before each click, otherwise the notice of the first button would pass for that of
        // the second.
        b->RulesChanged = false;
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(b->RulesChanged) << button->objectName().toStdString();
    }
    EXPECT_EQ(count(U("course_mutex"), U("id=900")), 0);
}

TEST_F(MutexViews, EditorsOpenFromTheViewAndTheListFollows)
{
    TMutexRuleView *v = openView(2002);
    ASSERT_EQ(listedIds(v), QList<int>{903});
    // The handler is set before the click, because the click opens a modal editor and does not
    // return until it is closed.
    onModal([this](QWidget *w) {
        auto *e = dynamic_cast<TMutexRuleEditor *>(w);
        ASSERT_NE(e, nullptr);
        TQMemTable rows;
        pickedRows(2002, {{3003, U("英语")}, {3004, U("物理")}}, rows);
        e->Group1->AddObjects(rows);
        QTest::mouseClick(e->btnok, Qt::LeftButton);
    });
    QTest::mouseClick(v->btnadd, Qt::LeftButton);
    // The stored 903 and the new rule: the list was read again after the editor closed, without
    // pressing refresh.
    EXPECT_EQ(listedIds(v).size(), 2);
    EXPECT_EQ(count(U("course_mutex"), U("mutex_type=2002 and name='<英语>|<物理>'")), 1);

    TMutexRuleView *p = openView(2202);
    // Written straight to the table and then refreshed, so 17 can reach the editor only through
    // the stored value and not the fixture's 1.
    exec(U("update course_mutex set sequence=17 where id=910"));
    QTest::mouseClick(p->btnquery, Qt::LeftButton);
    // Stays -1 if no editor opens, which the check at the end would report.
    int shown = -1;
    onModal([&shown](QWidget *w) {
        auto *e = dynamic_cast<TSectionMutexEditor *>(w);
        ASSERT_NE(e, nullptr);
        shown = e->edtsequence->value();
        QTest::mouseClick(e->btncancel, Qt::LeftButton);
    });
    QTest::mouseClick(p->btnedit, Qt::LeftButton);
    EXPECT_EQ(shown, 17);
}

TEST_F(MutexViews, PicturesOfTheSlotAndPeriodViews)
{
    for (int type : {2001, 2202}) {
        // Built without the page host, as a window of its own, so the picture shows the view
        // alone.
        std::unique_ptr<TMutexRuleView> v(CreateForm<TMutexRuleView>(kind(type)));
        v->resize(1200, 640);
        v->show();
        QApplication::processEvents();
        // The period view is marked in its second grid, so its picture has a fresh mark there
        // beside the stored ones.
        toggle(v->Grid(v->PeriodMode() ? 2 : 1), 302, 3);
        QApplication::processEvents();
        const QImage shot = Screenshot::save(v.get(), type == 2001 ? U("rules_mutex_slot_view")
                                                                   : U("rules_mutex_period_view"));
        EXPECT_TRUE(Screenshot::notBlank(shot));
    }
}
