// The forbidden-slot views driven as a user would: the group list and the
// current group's marks, the class view's mark list (public courses fixed
// into slots, the list following a clicked slot), refusals with their
// texts, two views on one rule (a stale undo refused, a stale view shown the
// stored marks on 99 with its history kept), an empty kind, delete, the
// registry's class names and the picture.
#include "DisableRuleFixture.h"

#include "controls/grid/DataGrid.h"
#include "core/data/DatasetHelpers.h"
#include "core/notice/ViewNotice.h"
#include "grids/course/CourseCellData.h"
#include "grids/kinds/DisableFixedGrid.h"
#include "rules/disable/DisableRuleEditor.h"
#include "rules/disable/DisableRuleView.h"
#include "rules/disable/DisableRuleViews.h"
#include "shell/baseforms/BaseFormsTestSupport.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/pages/QPages.h"
#include "shell/registry/ViewRegistry.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace
{

class DisableView : public DisableRuleFixture
{
protected:
    void SetUp() override
    {
        DisableRuleFixture::SetUp();
        // Two class groups (1500 first by order), a school-wide "禁排" on
        // Wednesday's second lesson, one own mark of 1500 on Monday's first.
        exec(S(
            "insert into course_disable(id,name,disable_type,sequence,active) values"
            " (1500,'初一1班',1002,1,1),(1501,'初一2班',1002,2,1);"
            "insert into course_disable_object(order_id,class_id,sequence) values(1500,2001,1),(1501,2002,1);"
            "insert into course_disable_line(order_id,section_period_id,weekly_id,is_schedule)"
            " values(1,202,3,1),(1500,201,1,1);"));
    }
    void TearDown() override
    {
        views.clear();
        DisableRuleFixture::TearDown();
    }

    TDisableRuleView *openView(int code)
    {
        auto view = std::make_unique<TDisableRuleView>(*FindDisableKind(code));
        view->resize(1200, 640);
        view->show();
        views.push_back(std::move(view));
        return views.back().get();
    }
    static void post(TDisableRuleView *view, int code)
    {
        PostToView(view, code);
        QCoreApplication::sendPostedEvents();
    }
    static void toggle(TDisableRuleView *view, int period, int weekday)
    {
        int p = 0, w = 0;
        ASSERT_TRUE(view->Grid()->GetCellData().IdsToIndexes(period, weekday, p, w));
        view->Grid()->ToggleAt(w, p, 2);
    }
    // A single click in the middle of a slot, as the mouse gives it.
    static void click(TDisableRuleView *view, int period, int weekday)
    {
        int p = 0, w = 0, col = 0, row = 0;
        ASSERT_TRUE(view->Grid()->GetCellData().IdsToIndexes(period, weekday, p, w));
        view->Grid()->MapCell(w, p, col, row);
        QTest::mouseClick(view->Grid()->viewport(), Qt::LeftButton, {},
                          view->Grid()->CellRect(col, row).center());
    }
    // A click on the name of group row (0-based) in the group grid.
    static void clickGroup(TDisableRuleView *view, int row)
    {
        TDataGrid *g = view->dbgrdhmain;
        const int col = view->MainGridHelper->FindColumn(QStringLiteral("name"));
        ASSERT_GE(col, 0);
        const QRect r = g->visualRect(g->model()->index(row, col));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    }
    static int mark(TDisableRuleView *view, int period, int weekday)
    {
        TCourseGridData rec;
        EXPECT_TRUE(view->Grid()->GetCellData().GetCellByKey(period, weekday, rec));
        return rec.is_schedule;
    }
    int stored(int period, int weekday, int rule = 1500)
    {
        const QVariant v = value(S("select is_schedule from course_disable_line where order_id=%1"
                                   " and section_period_id=%2 and weekly_id=%3")
                                     .arg(rule)
                                     .arg(period)
                                     .arg(weekday));
        return v.isValid() ? v.toInt() : -1;
    }
    static QString currentMarkName(TDisableRuleView *view)
    {
        int v = 0;
        QString name;
        view->GetCurrentMark(v, name);
        return name;
    }

    std::vector<std::unique_ptr<TDisableRuleView>> views;
};

} // namespace

TEST_F(DisableView, ClassViewFixesPublicCoursesAndItsListFollowsTheSlots)
{
    TDisableRuleView *view = openView(DisableKind::Class);
    EXPECT_EQ(view->windowTitle(), S("班级禁排固排"));
    ASSERT_EQ(view->dsmain->RecordCount(), 2);
    EXPECT_EQ(view->CurrentGroupId(), 1500);
    EXPECT_EQ(view->Grid()->RuleId(), 1500);
    EXPECT_EQ(view->Grid()->Title(), S("班级组"));
    EXPECT_EQ(view->dsline->RecordCount(), 1);
    EXPECT_EQ(mark(view, 201, 1), 1);

    // The mark list: "禁排" first, then the public course.
    ASSERT_EQ(view->dscourse->RecordCount(), 2);
    EXPECT_EQ(currentMarkName(view), S("禁排"));
    view->dscourse->SetRecNo(2);
    toggle(view, 303, 2);
    EXPECT_EQ(stored(303, 2), 3005);
    EXPECT_EQ(mark(view, 303, 2), 3005);

    // A click on a slot moves the list to the slot's mark.
    click(view, 201, 1);
    EXPECT_EQ(currentMarkName(view), S("禁排"));
    click(view, 303, 2);
    EXPECT_EQ(currentMarkName(view), S("班会"));

    // The school-wide slot is refused with its text and nothing is written.
    view->dscourse->First();
    toggle(view, 202, 3);
    EXPECT_EQ(view->Grid()->LastHint(), S("全校设置禁排，操作被取消"));
    EXPECT_EQ(stored(202, 3), -1);

    // Choosing the other group shows its marks and empties the history.
    EXPECT_TRUE(view->btnUndo->isEnabled());
    clickGroup(view, 1);
    EXPECT_EQ(view->CurrentGroupId(), 1501);
    EXPECT_EQ(view->Grid()->RuleId(), 1501);
    EXPECT_EQ(view->dsline->FieldByName(S("class_name"))->AsString(), S("2班"));
    EXPECT_EQ(mark(view, 201, 1), 0);
    EXPECT_FALSE(view->btnUndo->isEnabled());
    EXPECT_FALSE(view->Grid()->CanUndo());

    view->dsmain->First();
    view->LoadCurrentGroup();
    QApplication::processEvents();
    const QImage shot = Screenshot::save(view, QStringLiteral("rules_class_disable_view"));
    EXPECT_TRUE(Screenshot::notBlank(shot));
}

TEST_F(DisableView, TwoViewsOnOneRuleStaleUndoRefusedAndReloadKeepsHistory)
{
    TDisableRuleView *a = openView(DisableKind::Class);
    TDisableRuleView *b = openView(DisableKind::Class);
    toggle(a, 203, 2);
    EXPECT_EQ(stored(203, 2), 1);

    // 98 only marks the other view stale; 99 shows what is stored.
    post(b, ViewCode::RulesChanged);
    EXPECT_TRUE(b->RulesChanged);
    EXPECT_EQ(mark(b, 203, 2), 0);
    post(b, ViewCode::Reload);
    EXPECT_FALSE(b->RulesChanged);
    EXPECT_EQ(mark(b, 203, 2), 1);
    EXPECT_EQ(b->Grid()->RuleId(), 1500);

    // The second view takes the mark away: the first one's undo is stale.
    toggle(b, 203, 2);
    EXPECT_EQ(stored(203, 2), 0);
    const int linesBefore = count(S("course_disable_line"));
    a->btnUndoClick();
    EXPECT_EQ(
        a->Grid()->LastHint(),
        S("【%1】已在其他窗口修改，不能撤销，操作被取消").arg(a->Grid()->GetCellData().CellCaption(203, 2)));
    EXPECT_FALSE(a->Grid()->CanUndo());
    EXPECT_FALSE(a->btnUndo->isEnabled());
    EXPECT_EQ(stored(203, 2), 0);
    EXPECT_EQ(count(S("course_disable_line")), linesBefore);

    // A reload of the same rule keeps the history; the undo still writes.
    toggle(b, 204, 4);
    ASSERT_TRUE(b->Grid()->CanUndo());
    post(b, ViewCode::Reload);
    EXPECT_TRUE(b->Grid()->CanUndo());
    b->btnUndoClick();
    EXPECT_EQ(stored(204, 4), 0);
    EXPECT_TRUE(b->btnRedo->isEnabled());
    b->btnRedoClick();
    EXPECT_EQ(stored(204, 4), 1);

    // A rule deleted elsewhere: 99 moves to the first remaining group.
    exec(S("delete from course_disable where id=1500"));
    post(a, ViewCode::Reload);
    EXPECT_EQ(a->dsmain->RecordCount(), 1);
    EXPECT_EQ(a->Grid()->RuleId(), 1501);
}

TEST_F(DisableView, EditorOpensOnTheCurrentGroupWithItsStoredOrder)
{
    TDisableRuleView *view = openView(DisableKind::Class);
    clickGroup(view, 1);
    ASSERT_EQ(view->CurrentGroupId(), 1501);
    int sequence = -1, objects = -1;
    QString title;
    AnswerNextModal([&](QWidget *w) {
        auto *dlg = static_cast<TDisableRuleEditor *>(w);
        title = dlg->windowTitle();
        sequence = dlg->edtsequence->value();
        objects = dlg->dsmain->RecordCount();
        const QImage shot = Screenshot::save(dlg, QStringLiteral("rules_class_disable_editor"));
        EXPECT_TRUE(Screenshot::notBlank(shot));
        dlg->btnokClick();
    });
    view->btneditClick();
    EXPECT_EQ(title, S("班级组禁固"));
    EXPECT_EQ(sequence, 2);
    EXPECT_EQ(objects, 1);
    EXPECT_EQ(value(S("select sequence from course_disable where id=1501")).toInt(), 2);
    EXPECT_EQ(value(S("select name from course_disable where id=1501")).toString(), S("初一2班"));
}

TEST_F(DisableView, AWriteMarksTheOtherPagesStaleAndTheyReloadOn99)
{
    TQPages pages;
    pages.resize(1200, 700);
    SetViewPageHost(&pages);
    pages.AddPage(-1, new QWidget, S("导航"), false);
    auto *other = new TDisableRuleView(*FindDisableKind(DisableKind::Teacher));
    auto *own = new TDisableRuleView(*FindDisableKind(DisableKind::Class));
    pages.AddPage(-1, other, S("教师禁排设置"), false);
    pages.AddPage(-1, own, S("班级禁排固排"), true);
    pages.show();
    QApplication::processEvents();
    ASSERT_EQ(own->Grid()->RuleId(), 1500);
    toggle(own, 303, 4);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(stored(303, 4), 1);
    EXPECT_TRUE(other->RulesChanged);
    // Stale only: the flag goes with the next reload.
    post(other, ViewCode::Reload);
    EXPECT_FALSE(other->RulesChanged);
    // A refused mark writes nothing and tells nobody.
    toggle(own, 202, 3);
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(other->RulesChanged);
    SetViewPageHost(nullptr);
}

TEST_F(DisableView, EmptyKindDisablesGroupButtonsAndIgnoresClicks)
{
    TDisableRuleView *view = openView(DisableKind::Teacher);
    EXPECT_EQ(view->CurrentGroupId(), 0);
    EXPECT_EQ(view->Grid()->RuleId(), 0);
    for (QPushButton *b : {view->btnedit, view->btnCopyNew, view->btndelete, view->btnClear,
                           view->btnClearAll, view->btnCopy, view->btnBatchAdd})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(view->btnadd->isEnabled());
    const int lines = count(S("course_disable_line"));
    toggle(view, 203, 2);
    EXPECT_EQ(count(S("course_disable_line")), lines);
    EXPECT_EQ(view->dscourse->FieldCount(), 0); // no mark list here
    EXPECT_EQ(view->pnlLftMain, nullptr);
}

// 清空所选… picks among the kind's groups: every kind waits for one.
TEST_F(DisableView, ClearSelectedWaitsForAGroupInEveryKind)
{
    int id = 9000;
    for (const TDisableKind &kind : DisableKinds()) {
        SCOPED_TRACE(kind.Code);
        TDisableRuleView *view = openView(kind.Code);
        const bool listed = count(S("course_disable"), S("disable_type=%1").arg(kind.Code)) > 0;
        EXPECT_EQ(view->btnClearAll->isEnabled(), listed);
        if (listed)
            continue;
        exec(S("insert into course_disable(id,name,disable_type,sequence,active) values(%1,'组',%2,1,1);")
                 .arg(++id)
                 .arg(kind.Code));
        view->btnqueryClick();
        EXPECT_TRUE(view->btnClearAll->isEnabled());
    }
}

TEST_F(DisableView, DeleteAsksAndTakesTheTickedGroupWithItsRows)
{
    TDisableRuleView *view = openView(DisableKind::Class);
    answer = ID::CANCEL;
    view->btndeleteClick();
    EXPECT_EQ(boxes, QStringList{S("确定要删除[初一1班]吗?")});
    EXPECT_EQ(count(S("course_disable"), S("id=1500")), 1);
    answer = ID::OK;
    view->btndeleteClick();
    EXPECT_EQ(count(S("course_disable"), S("id=1500")), 0);
    EXPECT_EQ(count(S("course_disable_object"), S("order_id=1500")), 0);
    EXPECT_EQ(count(S("course_disable_line"), S("order_id=1500")), 0);
    EXPECT_EQ(count(S("course_disable"), S("id in (1,1501)")), 2);
    EXPECT_EQ(view->Grid()->RuleId(), 1501);
}

TEST_F(DisableView, RegistryOpensEveryKindByItsClassName)
{
    RegisterViews();
    RegisterDisableRuleViews();
    exec(S("insert into course_disable(id,name,disable_type,sequence,active) "
           "values(1600,'初一1班-张老师',1005,1,1);"
           "insert into course_disable_object(order_id,class_id,sequence) values(1600,2001,1);"));
    for (const TDisableKind &k : DisableKinds()) {
        EXPECT_TRUE(HasViewClass(QString::fromLatin1(k.ViewClass))) << k.ViewClass;
        EXPECT_TRUE(HasViewClass(QString::fromLatin1(k.EditorClass))) << k.EditorClass;
        EXPECT_EQ(GetViewCaption(k.ViewId).isEmpty(), false) << k.ViewId;
    }
    std::unique_ptr<QWidget> form(CreateViewForm(S("Tfrmcourseclassteacherdisable"), 100306));
    auto *view = qobject_cast<TDisableRuleView *>(form.get());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Kind().Code, DisableKind::ClassTeacher);
    view->resize(1100, 600);
    view->show();
    EXPECT_EQ(view->Grid()->RuleId(), 1600);
    ASSERT_EQ(view->dsline->RecordCount(), 1);
    EXPECT_EQ(view->dsline->FieldByName(S("class_teacher_name"))->AsString(), S("张老师"));
    toggle(view, 301, 5);
    EXPECT_EQ(stored(301, 5, 1600), 1);
    EXPECT_EQ(view->Grid()->Title(), S("班主任组"));
}
