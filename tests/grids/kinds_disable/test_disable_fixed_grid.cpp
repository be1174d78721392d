// The forbidden and fixed slot grid of the rule views, driven as a user
// would: every change, undo and redo written at once as course.disable.line
// rows, the rule-wide commands with their questions, and the picture.
#include "DisableGridFixture.h"

#include "core/notice/ViewNotice.h"
#include "core/remote/RemoteApi.h"
#include "grids/course/CourseGridUI.h"
#include "grids/launch/LaunchSetup.h"
#include "shell/baseforms/frmbaseeview.h"
#include "shell/pages/QPages.h"
#include "shell/registry/ViewRegistry.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

namespace
{

// Latches the notice instead of reloading: DataChanged only sets the flag, which stays up until
// the test lowers it again, so several notices between two checks count as one.
class TNotedView : public Tfrmbaseeview
{
protected:
    void DataChanged() override { RulesChanged = true; }
};

// Stands in for the batch-add dialog: adds Friday's first lesson to the
// rule it was given, as its OK does, and closes with OK.
class TBatchAddStandIn : public QDialog, public TToolDialogSetup
{
public:
    // Static because the dialog is created by the registered factory while the grid's call runs,
    // so the test has no pointer to the instance and reads the value afterwards.
    static inline int LastRuleId = 0;
    void SetRuleId(int ruleId) override { LastRuleId = ruleId; }
    void SetRuleKind(int) override {}
    void SetScheduleType(int) override {}
    void LoadRows() override {}

protected:
    // The work is queued with a zero timer so that the dialog has finished showing before done()
    // closes it; the test then needs no click on OK.
    void showEvent(QShowEvent *e) override
    {
        QDialog::showEvent(e);
        QTimer::singleShot(0, this, [this] {
            TRemoteApi api;
            api.ResetRequest();
            api.AddGroup(QStringLiteral("course.disable.line"));
            // The condition and the four values below describe the same slot, rule, period 201 and
            // weekday 5, and have to be changed together.
            api.AddCheck(
                QStringLiteral(" order_id=%1 and section_period_id =201 and weekly_id = 5 ").arg(LastRuleId),
                true);
            api.SetDataInt(QStringLiteral("order_id"), LastRuleId);
            api.SetDataInt(QStringLiteral("section_period_id"), 201);
            api.SetDataInt(QStringLiteral("weekly_id"), 5);
            api.SetDataInt(QStringLiteral("is_schedule"), 1);
            QString msg;
            // Only a result above 0 counts as OK, so a failed or empty write closes the dialog as
            // cancelled.
            done(api.Execute(msg) > 0 ? QDialog::Accepted : QDialog::Rejected);
        });
    }
};

// Stands in for the clear dialog: clears the lines of every rule of the
// kind it was given, as its OK does, and closes with OK.
class TClearStandIn : public QDialog, public TToolDialogSetup
{
public:
    // Both statics outlive the dialog: LastKind shows which kind the grid handed over, Rows that
    // it asked the dialog to load its rows.
    static inline int LastKind = 0;
    static inline bool Rows = false;
    void SetRuleId(int) override {}
    void SetRuleKind(int ruleKind) override { LastKind = ruleKind; }
    void SetScheduleType(int) override {}
    void LoadRows() override { Rows = true; }

protected:
    void showEvent(QShowEvent *e) override
    {
        QDialog::showEvent(e);
        QTimer::singleShot(0, this, [this] {
            TRemoteApi api;
            api.ResetRequest();
            api.AddGroup(QStringLiteral("course.disable.line"));
            // Updates lines through their rule's disable_type, so with kind 1002 it reaches rules
            // 1500 and 1501 alike. The rows stay in the table with 0 instead of being deleted,
            // which is why the test later reads 0 and not -1.
            api.AddUpdate(
                QStringLiteral(" order_id in (select id from course_disable where disable_type=%1) ")
                    .arg(LastKind));
            api.SetDataInt(QStringLiteral("is_schedule"), 0);
            QString msg;
            done(api.Execute(msg) > 0 ? QDialog::Accepted : QDialog::Rejected);
        });
    }
};

} // namespace

using DisableFixedGrid = DisableGridFixture;

// SelectObject is deliberately not called, so the grid is in the state SetRuleSource left it in:
// rule id 0, with only the school's line loaded.
TEST_F(DisableFixedGrid, NoRuleShowsSchoolMarksOnlyAndIgnoresClicks)
{
    EXPECT_EQ(grid->RuleId(), 0);
    EXPECT_TRUE(TCourseCellData::IsSchoolMarked(cell(kSchoolPeriod, kSchoolDay)));
    EXPECT_EQ(text(kSchoolPeriod, kSchoolDay), QStringLiteral("全校禁排"));
    EXPECT_EQ(mark(201, 1), 0); // rule 1500's line is not shown
    const QString before = lineRows();
    // The mouse event goes to the viewport, whose coordinates CellRect uses, while the key goes to
    // the grid itself, which has to hold the focus.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre(203, 2));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(mark(203, 2), 0);
    // Comparing the whole table as text also catches a line written under another rule or under id
    // 0, which a look at one slot would miss.
    EXPECT_EQ(lineRows(), before);
    EXPECT_FALSE(grid->CanUndo());
    EXPECT_TRUE(boxes.isEmpty());
}

// Covers the three values a toggle can store: 1 for forbidden while no handler is set, the course
// id once OnGetDisableType answers, and 0 when the slot already holds that mark.
TEST_F(DisableFixedGrid, TogglesWriteForbiddenCourseAndOff)
{
    grid->SelectObject(kRule, QStringLiteral("1班"));
    EXPECT_EQ(grid->Title(), QStringLiteral("1班"));
    EXPECT_EQ(mark(201, 1), 1);
    EXPECT_EQ(text(201, 1), QStringLiteral("禁排"));

    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre(203, 2));
    EXPECT_EQ(mark(203, 2), 1);
    EXPECT_EQ(stored(203, 2), 1);
    toggle(203, 2);
    EXPECT_EQ(stored(203, 2), 0); // the row stays with 0

    // The class view's course list answers 语文.
    grid->OnGetDisableType = [](int &type, QString &name) {
        type = 3001;
        name = QStringLiteral("语文");
    };
    toggle(301, 4);
    EXPECT_EQ(stored(301, 4), 3001);
    EXPECT_EQ(text(301, 4), QStringLiteral("语文"));
    // The handler still answers 3001 and the slot holds 3001, so the same choice again switches
    // the slot off.
    toggle(301, 4);
    EXPECT_EQ(stored(301, 4), 0);
    // One double click and three toggles make four undo steps; switching off is a step of its own,
    // not a removal of the earlier one.
    EXPECT_EQ(grid->UndoStack().count(), 4);
    // -1 means no row at all, so the writes did not spill over to the second rule.
    EXPECT_EQ(stored(301, 4, kEmptyRule), -1);
}

// Follows the values of three slots through two moves, two undos and a redo, checking the database
// after every step, since each step has to be written at once and not just shown.
TEST_F(DisableFixedGrid, MoveExchangesAndUndoRedoAreWritten)
{
    grid->SelectObject(kRule, QStringLiteral("1班"));
    grid->OnGetDisableType = [](int &type, QString &name) {
        type = 3002;
        name = QStringLiteral("数学");
    };
    toggle(303, 1);
    ASSERT_EQ(stored(303, 1), 3002);
    // Both ends are marked, so the move is an exchange: 201/1 goes from 1 to 3002 and 303/1 from
    // 3002 to 1.
    ASSERT_TRUE(grid->MoveMark(cellOf(201, 1), cellOf(303, 1)));
    EXPECT_EQ(stored(201, 1), 3002);
    EXPECT_EQ(stored(303, 1), 1);
    EXPECT_EQ(text(201, 1), QStringLiteral("数学"));
    EXPECT_EQ(text(303, 1), QStringLiteral("禁排"));

    // A mark moved onto a free slot leaves 0 behind.
    ASSERT_TRUE(grid->MoveMark(cellOf(303, 1), cellOf(204, 2)));
    EXPECT_EQ(stored(303, 1), 0);
    EXPECT_EQ(stored(204, 2), 1);

    // Undo runs backwards through the moves: the first gives 303/1 its 1 back and sets 204/2 to 0,
    // the second restores 1 on 201/1 and 3002 on 303/1.
    ASSERT_TRUE(grid->Undo());
    EXPECT_EQ(stored(303, 1), 1);
    EXPECT_EQ(stored(204, 2), 0);
    ASSERT_TRUE(grid->Undo());
    EXPECT_EQ(stored(201, 1), 1);
    EXPECT_EQ(stored(303, 1), 3002);
    // Redo repeats the exchange only; the move to 204/2 remains undone.
    ASSERT_TRUE(grid->Redo());
    EXPECT_EQ(stored(201, 1), 3002);
    EXPECT_EQ(stored(303, 1), 1);
    EXPECT_EQ(mark(201, 1), 3002);
    // The toggle and the two moves alone account for three calls, so this lower bound leaves open
    // how often undo and redo report.
    EXPECT_GE(changes, 3);
}

// Two refusals with different causes: a slot that is already the school's when clicked, and an
// undo step that became outdated because the school marked its slot later.
TEST_F(DisableFixedGrid, SchoolSlotIsRefusedAndStaleUndoTooAfterASchoolMark)
{
    grid->SelectObject(kRule, QStringLiteral("1班"));
    toggle(kSchoolPeriod, kSchoolDay);
    EXPECT_EQ(grid->LastHint(), QStringLiteral("全校设置禁排，操作被取消"));
    // Not even a row with 0 may appear for the refused slot, hence -1.
    EXPECT_EQ(stored(kSchoolPeriod, kSchoolDay), -1);
    EXPECT_FALSE(grid->CanUndo());

    // The school marks a slot after this rule's change: undo is refused.
    toggle(204, 4);
    ASSERT_EQ(stored(204, 4), 1);
    // The row is inserted behind the grid's back under order_id 1, which holds the school-wide
    // lines. The cells still show the old state, so the undo can be refused only by looking at
    // what is stored now.
    exec(QStringLiteral("insert into course_disable_line(order_id,section_period_id,weekly_id,is_schedule)"
                        " values(1,204,4,1)"));
    EXPECT_FALSE(grid->Undo());
    EXPECT_EQ(grid->LastHint(), QStringLiteral("【%1】已在其他窗口修改，不能撤销，操作被取消")
                                    .arg(grid->GetCellData().CellCaption(204, 4)));
    EXPECT_EQ(stored(204, 4), 1);
    // The refused step is dropped as well; otherwise CanUndo would keep offering a change that
    // can't be taken back.
    EXPECT_FALSE(grid->CanUndo());
}

TEST_F(DisableFixedGrid, EveryPageGetsRulesChanged)
{
    grid->SelectObject(kRule, QStringLiteral("1班"));
    TQPages pages;
    // The grid has no pointer to the pages; its notice finds them through this global host, which
    // therefore has to be set before the first change.
    SetViewPageHost(&pages);
    pages.AddPage(-1, new QWidget, QStringLiteral("导航"), false);
    QList<TNotedView *> views;
    for (int i = 0; i < 3; ++i) {
        views << new TNotedView;
        // Only the last view is added with true as the final argument, so a count of 3 shows that
        // the notice does not depend on it.
        pages.AddPage(-1, views.last(), QStringLiteral("视图%1").arg(i + 1), i == 2);
    }
    // Notices are posted, so they are delivered here before counting. The flags are lowered in the
    // same pass, which makes each call count only what happened since the previous one.
    auto noted = [&] {
        QCoreApplication::sendPostedEvents();
        int n = 0;
        for (TNotedView *v : views) {
            n += v->RulesChanged ? 1 : 0;
            v->RulesChanged = false;
        }
        return n;
    };
    toggle(302, 3);
    EXPECT_EQ(noted(), 3);
    ASSERT_TRUE(grid->Undo());
    EXPECT_EQ(noted(), 3);
    toggle(kSchoolPeriod, kSchoolDay); // refused: nothing written, nothing posted
    EXPECT_EQ(noted(), 0);
    // The host points at a local object and has to be cleared before pages is destroyed at the end
    // of the test.
    SetViewPageHost(nullptr);
}

// Compares the total row's text before a change, after it and after its undo. Equality with the
// first text shows that the summary is worked out again from the marks and not just counted
// upwards.
TEST_F(DisableFixedGrid, SummaryFollowsEveryChange)
{
    grid->SelectObject(kRule, QStringLiteral("1班"));
    const QString first = summary();
    EXPECT_TRUE(first.contains(QStringLiteral("班级排位"))) << first.toStdString();
    toggle(302, 5);
    const QString second = summary();
    EXPECT_NE(second, first);
    ASSERT_TRUE(grid->Undo());
    EXPECT_EQ(summary(), first);
}

// Runs the command twice on the same two lines, the fixture's 201/1 and the toggled 302/2: Cancel
// has to leave lines and history alone, OK has to remove both.
TEST_F(DisableFixedGrid, ClearAsksThenEmptiesTheRule)
{
    grid->SelectObject(kRule, QStringLiteral("1班"));
    toggle(302, 2);
    ASSERT_TRUE(grid->CanUndo());
    const QString question = QStringLiteral("是否确认该班级[1班]所有禁排?");
    answer = ID::CANCEL;
    grid->ClearObjectRules();
    EXPECT_EQ(boxes, QStringList{question});
    EXPECT_EQ(stored(201, 1), 1);
    EXPECT_TRUE(grid->CanUndo());

    boxes.clear();
    answer = ID::OK;
    grid->ClearObjectRules();
    EXPECT_EQ(boxes, QStringList{question});
    // Clearing deletes the rows, unlike a toggle to off, which leaves a row with 0. The school's
    // line under order_id 1 has to survive.
    EXPECT_EQ(count(QStringLiteral("course_disable_line"), QStringLiteral("order_id=%1").arg(kRule)), 0);
    EXPECT_EQ(count(QStringLiteral("course_disable_line"), QStringLiteral("order_id=1")), 1);
    EXPECT_EQ(mark(201, 1), 0);
    EXPECT_EQ(mark(302, 2), 0);
    // The history goes too, since its steps describe marks that no longer exist.
    EXPECT_FALSE(grid->CanUndo());
    EXPECT_FALSE(grid->CanRedo());
}

// The rule without lines is tried first: a single box with the refusal and no question proves that
// the marks are checked before anything is asked.
TEST_F(DisableFixedGrid, CopyWithoutMarksSaysSoAndOpensNothing)
{
    grid->SelectObject(kEmptyRule, QStringLiteral("2班"));
    grid->CopyRulesToObjects();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("该班级[2班]无禁排，操作被取消")});

    // With marks it asks first; Cancel opens nothing.
    grid->SelectObject(kRule, QStringLiteral("1班"));
    boxes.clear();
    answer = ID::CANCEL;
    grid->CopyRulesToObjects();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("是否确认该班级[1班]所有禁排复制到其它班级?")});
    // OK opens the copy dialog, not built in this program.
    boxes.clear();
    answer = ID::OK;
    grid->CopyRulesToObjects();
    EXPECT_EQ(boxes, (QStringList{QStringLiteral("是否确认该班级[1班]所有禁排复制到其它班级?"),
                                  QStringLiteral("该功能尚未完成")}));
}

TEST_F(DisableFixedGrid, SaveChangesWritesNothingAndShowsWhatIsStored)
{
    grid->SelectObject(kRule, QStringLiteral("1班"));
    // Toggling twice leaves a stored row with 0 where the cell is simply unmarked. SaveChanges has
    // to treat the two as equal, or it would report a difference here.
    toggle(302, 1);
    toggle(302, 1);
    toggle(203, 4);
    const QString before = lineRows();
    EXPECT_TRUE(grid->SaveChanges());
    EXPECT_EQ(lineRows(), before);
    EXPECT_TRUE(grid->CanUndo()); // nothing reloaded

    // Another window changed a line: the grid shows it and writes nothing.
    exec(QStringLiteral("update course_disable_line set is_schedule=3001 where order_id=1500 and"
                        " section_period_id=203 and weekly_id=4"));
    const QString changed = lineRows();
    // False means that the stored lines differed. The stored 3001 wins over the 1 the grid was
    // showing, and the reload empties the history.
    EXPECT_FALSE(grid->SaveChanges());
    EXPECT_EQ(lineRows(), changed);
    EXPECT_EQ(mark(203, 4), 3001);
    EXPECT_FALSE(grid->CanUndo());

    // Another window deleted the rule: nothing is written for it any more.
    exec(QStringLiteral("delete from course_disable_line where order_id=1500;"
                        "delete from course_disable where id=1500;"));
    EXPECT_FALSE(grid->SaveChanges());
    EXPECT_EQ(mark(203, 4), 0);
    // The click is made on a rule that exists only in the grid's selection. The rule's existence
    // is checked before writing, so no orphaned line appears under 1500.
    toggle(301, 1);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("该班级[1班]已在其他窗口删除，操作被取消")});
    EXPECT_EQ(mark(301, 1), 0);
    EXPECT_EQ(count(QStringLiteral("course_disable_line"), QStringLiteral("order_id=1500")), 0);
}

TEST_F(DisableFixedGrid, BatchAddReloadsAfterOk)
{
    if (!HasViewClass(QStringLiteral("Tfrmbatchaddsection")))
        RegisterViewClass(QStringLiteral("Tfrmbatchaddsection"),
                          [](QWidget *) { return new TBatchAddStandIn; });
    EXPECT_FALSE(grid->ShowBatchAddSections()); // no rule chosen
    grid->SelectObject(kRule, QStringLiteral("1班"));
    ASSERT_TRUE(grid->ShowBatchAddSections());
    EXPECT_EQ(TBatchAddStandIn::LastRuleId, kRule);
    // The dialog wrote straight to the database, so this mark can only appear if the grid reloaded
    // after OK.
    EXPECT_EQ(mark(201, 5), 1);
    EXPECT_EQ(text(201, 5), QStringLiteral("禁排"));
}

TEST_F(DisableFixedGrid, PictureShowsSchoolOwnAndFixedMarks)
{
    grid->SelectObject(kRule, QStringLiteral("1班"));
    grid->OnGetDisableType = [](int &type, QString &name) {
        type = 3001;
        name = QStringLiteral("语文");
    };
    toggle(301, 2);
    // Without the handler the next toggle stores a plain forbidden mark, so the picture holds a
    // course mark and a forbidden one beside the school's.
    grid->OnGetDisableType = nullptr;
    toggle(203, 5);
    grid->LocateCell(203, 5);
    QApplication::processEvents();
    const QImage img = Screenshot::save(host.get(), QStringLiteral("grids_disable_fixed"));
    EXPECT_TRUE(Screenshot::notBlank(img));
    // CellRect is relative to the viewport but the picture is of the host, so the viewport's
    // position has to be added before a pixel is read.
    const QPoint offset = grid->viewport()->mapTo(host.get(), QPoint());
    auto colourAt = [&](int period, int weekday) {
        const QRect r = grid->CellRect(cellOf(period, weekday).x(), cellOf(period, weekday).y());
        return img.pixelColor(offset + r.topLeft() + QPoint(6, 6));
    };
    // 204/4 carries no mark in this test and serves as the plain background to compare with.
    EXPECT_NE(colourAt(kSchoolPeriod, kSchoolDay), colourAt(204, 4));
}

TEST_F(DisableFixedGrid, ClearDialogOfTheKindReloadsAfterOk)
{
    if (!HasViewClass(QStringLiteral("Tfrmcleardisableobject")))
        RegisterViewClass(QStringLiteral("Tfrmcleardisableobject"),
                          [](QWidget *) { return new TClearStandIn; });
    grid->SelectObject(kRule, QStringLiteral("1班"));
    toggle(302, 2);
    ASSERT_EQ(mark(302, 2), 1);
    grid->ShowClearRulesDialog();
    EXPECT_EQ(TClearStandIn::LastKind, 1002);
    EXPECT_TRUE(TClearStandIn::Rows);
    EXPECT_EQ(stored(302, 2), 0);
    EXPECT_EQ(mark(302, 2), 0);
    EXPECT_EQ(mark(201, 1), 0);
    EXPECT_FALSE(grid->CanUndo());
}
