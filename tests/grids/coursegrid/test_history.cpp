// The slot-rule grid's history over the live database: every change, undo
// and redo is a write of course.disable.line rows; stale history is refused.
#include "CourseGridFixture.h"

#include "core/notice/ViewNotice.h"
#include "shell/baseforms/frmbaseeview.h"
#include "shell/pages/QPages.h"
#include "shell/registry/ViewRegistry.h"

#include <QCoreApplication>

namespace
{

// A rule view that only notes the "rules changed" notice, as the views do.
class TNotedView : public Tfrmbaseeview
{
protected:
    void DataChanged() override { RulesChanged = true; }
};

QString staleText(bool undo, const QString &caption)
{
    return (undo ? QStringLiteral("【%1】已在其他窗口修改，不能撤销，操作被取消")
                 : QStringLiteral("【%1】已在其他窗口修改，不能恢复，操作被取消"))
        .arg(caption);
}

} // namespace

using CourseGridHistory = CourseGridFixture;

TEST_F(CourseGridHistory, ToggleTwiceUndoTwiceRedoTwice)
{
    toggle(201, 1);
    EXPECT_EQ(mark(201, 1), 1);
    EXPECT_EQ(stored(201, 1), 1);
    toggle(201, 1);
    EXPECT_EQ(mark(201, 1), 0);
    EXPECT_EQ(stored(201, 1), 0); // a removed mark keeps its row with 0
    EXPECT_EQ(count(QStringLiteral("course_disable_line"), QStringLiteral("order_id=1500")), 1);

    // Each step: the value in memory and in the database, and the cursor on the cell.
    const struct {
        bool undo;
        int value;
    } steps[] = {{true, 1}, {true, 0}, {false, 1}, {false, 0}};
    for (const auto &s : steps) {
        grid->SetCurrentCell(grid->FixedCols(), grid->FixedRows() + 6);
        EXPECT_TRUE(grid->UndoRedo(s.undo));
        EXPECT_EQ(mark(201, 1), s.value) << s.undo;
        EXPECT_EQ(stored(201, 1), s.value) << s.undo;
        EXPECT_EQ(current(), cellOf(201, 1));
    }
    EXPECT_TRUE(grid->CanUndo());
    EXPECT_FALSE(grid->CanRedo());
    EXPECT_EQ(grid->Cells(cellOf(201, 1).x(), cellOf(201, 1).y()), QString());
    EXPECT_TRUE(grid->UndoRedo(true));
    EXPECT_EQ(grid->Cells(cellOf(201, 1).x(), cellOf(201, 1).y()), QStringLiteral("禁排"));
}

TEST_F(CourseGridHistory, MoveUndoLeavesCursorOnSourceRedoOnTarget)
{
    toggle(201, 1);
    ASSERT_TRUE(grid->MoveMark(cellOf(201, 1), cellOf(203, 2)));
    EXPECT_EQ(mark(201, 1), 0);
    EXPECT_EQ(mark(203, 2), 1);
    EXPECT_EQ(stored(201, 1), 0);
    EXPECT_EQ(stored(203, 2), 1);
    EXPECT_EQ(current(), cellOf(203, 2));

    EXPECT_TRUE(grid->UndoRedo(true));
    EXPECT_EQ(mark(201, 1), 1);
    EXPECT_EQ(mark(203, 2), 0);
    EXPECT_EQ(stored(201, 1), 1);
    EXPECT_EQ(stored(203, 2), 0);
    EXPECT_EQ(current(), cellOf(201, 1));

    EXPECT_TRUE(grid->UndoRedo(false));
    EXPECT_EQ(mark(201, 1), 0);
    EXPECT_EQ(mark(203, 2), 1);
    EXPECT_EQ(stored(203, 2), 1);
    EXPECT_EQ(current(), cellOf(203, 2));

    // A move onto the school-wide mark is refused and writes nothing.
    const int writes = grid->Writes;
    EXPECT_FALSE(grid->MoveMark(cellOf(203, 2), cellOf(kSchoolPeriod, kSchoolDay)));
    EXPECT_EQ(grid->Writes, writes);
    EXPECT_EQ(mark(203, 2), 1);
}

TEST_F(CourseGridHistory, NewChangeEmptiesRedoAndReloadKeepsHistory)
{
    toggle(201, 1);
    ASSERT_TRUE(grid->UndoRedo(true));
    EXPECT_TRUE(grid->CanRedo());
    toggle(204, 5);
    EXPECT_FALSE(grid->CanRedo());
    EXPECT_FALSE(grid->UndoRedo(false));
    EXPECT_EQ(mark(201, 1), 0);

    // The same object reloaded: its history still applies.
    ASSERT_TRUE(grid->Reload());
    EXPECT_EQ(mark(204, 5), 1);
    EXPECT_TRUE(grid->UndoRedo(true));
    EXPECT_EQ(mark(204, 5), 0);
    EXPECT_EQ(stored(204, 5), 0);

    grid->ClearUndo();
    EXPECT_FALSE(grid->CanUndo());
    EXPECT_FALSE(grid->CanRedo());
}

TEST_F(CourseGridHistory, LineChangedElsewhereRefusesAndEmptiesTheHistory)
{
    // Another writer changes the stored line (optionally the grid reloads
    // first, so the memory differs too); undo or redo is refused.
    const struct {
        const char *name;
        bool undo;
        const char *sql;
        bool reload;
    } cases[] = {
        {"undo, line cleared", true,
         "update course_disable_line set is_schedule=0 where order_id=1500 and section_period_id=203", false},
        {"undo, line cleared, reloaded", true,
         "update course_disable_line set is_schedule=0 where order_id=1500 and section_period_id=203", true},
        {"undo, line deleted", true,
         "delete from course_disable_line where order_id=1500 and section_period_id=203", false},
        {"redo, line set again", false,
         "update course_disable_line set is_schedule=1 where order_id=1500 and section_period_id=203", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from course_disable_line where order_id=1500"));
        ASSERT_TRUE(grid->Reload());
        grid->ClearUndo();
        toggle(201, 1);
        toggle(203, 2);
        if (!c.undo) {
            ASSERT_TRUE(grid->UndoRedo(true));
        }
        exec(QString::fromUtf8(c.sql));
        if (c.reload) {
            ASSERT_TRUE(grid->Reload());
        }
        const int before = mark(203, 2), storedBefore = stored(203, 2), writes = grid->Writes;
        const int afterChanges = grid->AfterChanges;
        EXPECT_FALSE(grid->UndoRedo(c.undo));
        EXPECT_EQ(grid->LastHint(), staleText(c.undo, caption(203, 2)));
        EXPECT_FALSE(grid->CanUndo());
        EXPECT_FALSE(grid->CanRedo());
        EXPECT_EQ(mark(203, 2), before);
        EXPECT_EQ(stored(203, 2), storedBefore);
        EXPECT_EQ(grid->Writes, writes);
        EXPECT_EQ(grid->AfterChanges, afterChanges + 1);
        // The older change is gone with the rest.
        EXPECT_EQ(mark(201, 1), 1);
    }
}

TEST_F(CourseGridHistory, FailedWriteKeepsTheCellAndTheHistory)
{
    toggle(201, 1);
    ASSERT_EQ(stored(201, 1), 1);
    exec(QStringLiteral("create trigger lock_lines_i before insert on course_disable_line"
                        " begin select raise(abort,'禁排时段已锁定'); end;"
                        "create trigger lock_lines_u before update on course_disable_line"
                        " begin select raise(abort,'禁排时段已锁定'); end;"));
    const int afterChanges = grid->AfterChanges;

    toggle(204, 4); // a new line
    toggle(201, 1); // an existing line
    EXPECT_EQ(mark(204, 4), 0);
    EXPECT_EQ(mark(201, 1), 1);
    EXPECT_EQ(stored(204, 4), -1);
    EXPECT_EQ(stored(201, 1), 1);
    EXPECT_EQ(grid->AfterChanges, afterChanges);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes.first().contains(QStringLiteral("禁排时段已锁定"))) << boxes.first().toStdString();
    EXPECT_EQ(grid->Cells(cellOf(201, 1).x(), cellOf(201, 1).y()), QStringLiteral("禁排"));

    // A failed undo leaves the cell and keeps the change to try again.
    EXPECT_FALSE(grid->UndoRedo(true));
    EXPECT_EQ(mark(201, 1), 1);
    EXPECT_TRUE(grid->CanUndo());
    exec(QStringLiteral("drop trigger lock_lines_i; drop trigger lock_lines_u;"));
    EXPECT_TRUE(grid->UndoRedo(true));
    EXPECT_EQ(mark(201, 1), 0);
    EXPECT_EQ(stored(201, 1), 0);
}

TEST_F(CourseGridHistory, RefusalsAndAnEmptyStackChangeNothing)
{
    int marksChanged = 0;
    grid->OnMarksChanged = [&](TCourseGrid *) { ++marksChanged; };
    // Ctrl+Z on an empty history still runs AfterChange and the event.
    EXPECT_FALSE(grid->UndoRedo(true));
    EXPECT_FALSE(grid->UndoRedo(false));
    EXPECT_EQ(grid->AfterChanges, 2);
    EXPECT_EQ(marksChanged, 2);

    // The school-wide mark refuses a toggle, with the reason in the hint.
    toggle(kSchoolPeriod, kSchoolDay);
    EXPECT_EQ(grid->LastHint(), QStringLiteral("全校设置禁排，操作被取消"));
    EXPECT_EQ(stored(kSchoolPeriod, kSchoolDay), -1);
    EXPECT_FALSE(grid->CanUndo());
    EXPECT_EQ(grid->AfterChanges, 2);
    EXPECT_EQ(marksChanged, 2);
}

TEST_F(CourseGridHistory, RulesChangedReachesEveryOpenPage)
{
    TQPages pages;
    SetViewPageHost(&pages);
    pages.AddPage(-1, new QWidget, QStringLiteral("导航"), false);
    QList<TNotedView *> views;
    for (int i = 0; i < 3; ++i) {
        views << new TNotedView;
        pages.AddPage(-1, views.last(), QStringLiteral("视图%1").arg(i + 1), i == 1);
    }
    auto noted = [&] {
        QCoreApplication::sendPostedEvents();
        int n = 0;
        for (TNotedView *v : views) {
            n += v->RulesChanged ? 1 : 0;
            v->RulesChanged = false;
        }
        return n;
    };
    EXPECT_EQ(noted(), 0);
    toggle(201, 1);
    EXPECT_EQ(noted(), 3); // the active page too
    ASSERT_TRUE(grid->UndoRedo(true));
    EXPECT_EQ(noted(), 3);
    // Refused or failed changes post nothing.
    toggle(kSchoolPeriod, kSchoolDay);
    EXPECT_EQ(noted(), 0);
    exec(QStringLiteral("create trigger lock_lines before update on course_disable_line"
                        " begin select raise(abort,'禁排时段已锁定'); end;"));
    toggle(201, 1);
    EXPECT_EQ(noted(), 0);
    SetViewPageHost(nullptr);
}
