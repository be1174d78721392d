/*
 * Gives the view tests a scheduled school, pages opened by id, and helpers that act on a schedule
 * grid as a mouse or keyboard would. SetUp registers the views before any page is opened and
 * schedules before the page host is made. The cell helpers build on one another: cells lists grid
 * positions with their lesson, period and weekday, dropAccepted asks the grid about one move, and
 * the swappable pair searches the list for a move the grid takes. A test then hands such a pair to
 * drag or to the grid itself.
 */
#pragma once
// The hand-scheduling school scheduled once, with the views registered and
// opened as pages by their ids, as the menu opens them.
#include "rules/side/HandSchool.h"

#include "controls/GridComboBox.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "grids/schedule/ScheduleCellData.h"
#include "grids/schedule/ScheduleCore.h"
#include "grids/schedule/ScheduleGrid.h"
#include "rules/RuleViews.h"
#include "rules/prefix/DialogDriver.h"
#include "rules/side/TimetableSide.h"
#include "schooldata/plan/ClassHoursView.h"
#include "schooldata/plan/CourseClassHoursInfo.h"
#include "schooldata/plan/CourseTeacherPlaceInfo.h"
#include "timetable/adjust/AdjustViews.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QUndoStack>

class AdjustFixture : public HandSchool
{
protected:
    void SetUp() override
    {
        HandSchool::SetUp();
        // A fatal failure or a skip in the base only leaves the base's own SetUp, so it is looked
        // for here before anything is built on an unfinished school.
        if (HasFatalFailure() || IsSkipped())
            return;
        RegisterViews();
        RegisterRuleViews();
        RegisterAdjustViews();
        schedule();
        makePageHost();
    }

    template <class T> T *open(int id)
    {
        QWidget *w = OpenViewPage(id);
        // A page of another type gives null and a failure that does not stop the test, so callers
        // assert on the result before they use it.
        auto *view = qobject_cast<T *>(w);
        EXPECT_NE(view, nullptr) << id;
        if (view) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
        }
        settle();
        return view;
    }
    // 教学授课计划 › 编辑 › 课程教师信息 › 任课教师 › 确认, as a user does it.
    void giveLessonTo(int lesson, int teacher)
    {
        const QString name =
            value(QStringLiteral("select name from course_teacher where id=%1").arg(teacher)).toString();
        auto *v = open<Tfrmcourseclasshours>(100111);
        ASSERT_NE(v, nullptr);
        v->RefreshPlanList();
        LocateById(v->dsmain.get(), lesson);
        ASSERT_EQ(v->dsmain->FieldByName(QStringLiteral("id"))->AsInteger(), lesson);
        bool edited = false;
        // The handler is set before the click that opens the dialog, because a modal dialog keeps
        // that click from returning until it is closed. The inner dialog is handled the same way,
        // one level down.
        WhenModalShows([&](QDialog *d) {
            auto *e = qobject_cast<Tfrmcourseclasshoursinfo *>(d);
            ASSERT_NE(e, nullptr);
            e->dsline->SetRecNo(1);
            WhenModalShows([&](QDialog *ld) {
                auto *line = qobject_cast<Tfrmcourseteacherplaceinfo *>(ld);
                ASSERT_NE(line, nullptr);
                // Typed into 任课教师 and taken from its list by Enter.
                line->cbbteacher->clear();
                line->cbbteacher->setFocus();
                // Key code 0 with the name as its text delivers the whole name in one key press,
                // since Chinese characters have no key of their own to click.
                QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, name);
                QKeyEvent released(QEvent::KeyRelease, 0, Qt::NoModifier, name);
                QApplication::sendEvent(line->cbbteacher, &typed);
                QApplication::sendEvent(line->cbbteacher, &released);
                QTest::keyClick(line->cbbteacher, Qt::Key_Return);
                QTest::mouseClick(line->btnok, Qt::LeftButton);
            });
            QTest::mouseClick(e->btnedit, Qt::LeftButton);
            // A failed assert in here leaves only the handler. edited then stays false, as it does
            // when the dialog never shows, and the check at the end reports both.
            ASSERT_EQ(e->Lines().value(0).TeacherId, teacher);
            edited = true;
            QTest::mouseClick(e->btnok, Qt::LeftButton);
        });
        QAbstractButton *edit = button(v, QString::fromUtf8("编辑"));
        ASSERT_NE(edit, nullptr);
        QTest::mouseClick(edit, Qt::LeftButton);
        settle();
        EXPECT_TRUE(edited);
    }
    // Lets the posted notices arrive.
    static void settle()
    {
        // More than one round, because handling one notice may post another.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Grid cells of a side holding a lesson: (col, row) with the lesson.
    struct TCellAt {
        QPoint Cell;
        int Lesson = 0;
        int Period = 0, Weekday = 0;
    };
    static QList<TCellAt> cells(TScheduleGrid *grid, bool withLessonOnly = true)
    {
        QList<TCellAt> out;
        // Column 0 and row 0 are skipped. The list runs down one column before the next, so
        // "first" in the callers means leftmost, then topmost.
        for (int c = 1; c < grid->ColCount(); ++c)
            for (int r = 1; r < grid->RowCount(); ++r) {
                int w = -1, p = -1;
                grid->MapCell(c, r, w, p);
                int period = 0, weekday = 0, lesson = 0;
                // A position that maps to no weekday or period, or for which the grid data has no
                // ids, is left out. A free cell has ids with lesson 0, so it is listed only when
                // withLessonOnly is false.
                if (w < 0 || p < 0 || !grid->GetCellData().GetCellIds(w, p, period, weekday, lesson))
                    continue;
                if (withLessonOnly && lesson <= 0)
                    continue;
                out << TCellAt{QPoint(c, r), lesson, period, weekday};
            }
        return out;
    }
    // A user's drag from one cell to another, dropped.
    static void drag(TScheduleGrid *grid, const QPoint &fromCell, const QPoint &toCell)
    {
        QWidget *vp = grid->viewport();
        const QPoint from = grid->CellRect(fromCell.x(), fromCell.y()).center();
        const QPoint to = grid->CellRect(toCell.x(), toCell.y()).center();
        auto send = [vp](QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
                         Qt::MouseButtons buttons) {
            QMouseEvent e(type, QPointF(pos), QPointF(vp->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(vp, &e);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        // The pointer first moves 12 pixels with the button held, then on to the target, so the
        // grid sees a drag under way before the target is reached. On the release no button is
        // held any more, hence NoButton as the last argument.
        send(QEvent::MouseMove, from + QPoint(0, 12), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }

    // Whether the grid takes a drag of one cell onto another.
    static bool dropAccepted(TScheduleGrid *grid, const TCellAt &from, const TCellAt &to)
    {
        int sw = 0, sp = 0, dw = 0, dp = 0;
        grid->MapCell(from.Cell.x(), from.Cell.y(), sw, sp);
        grid->MapCell(to.Cell.x(), to.Cell.y(), dw, dp);
        // CheckMoveAt leaves its verdict in the grid and DragAccept reads it, so the two calls
        // belong together in this order. No lesson is moved.
        grid->CheckMoveAt(sw, sp, dw, dp);
        return grid->DragAccept();
    }
    // Two cells of the grid with different lessons that may be swapped.
    // With toFree, the second may be a free cell.
    static bool swappable(TScheduleGrid *grid, TCellAt &a, TCellAt &b, bool toFree = false)
    {
        return swappableWhere(grid, a, b, !toFree, [](const TCellAt &, const TCellAt &) { return true; });
    }
    // The first two such cells that keep(a, b) lets through; with
    // lessonsOnly, the second holds a lesson too.
    template <class Keep>
    static bool swappableWhere(TScheduleGrid *grid, TCellAt &a, TCellAt &b, bool lessonsOnly, Keep keep)
    {
        const QList<TCellAt> all = cells(grid, lessonsOnly);
        for (const TCellAt &x : all)
            for (const TCellAt &y : all) {
                // The pair is ordered: x is the cell dragged and must hold a lesson, y is the
                // target. Lesson 5001 onto a free cell (0) passes when free cells are listed,
                // while a free cell onto 5001 does not. When no pair is found, a and b keep their
                // values.
                if (x.Lesson == y.Lesson || x.Lesson <= 0 || !keep(x, y))
                    continue;
                if (dropAccepted(grid, x, y)) {
                    a = x;
                    b = y;
                    return true;
                }
            }
        return false;
    }
};
