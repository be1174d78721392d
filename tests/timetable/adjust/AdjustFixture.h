#pragma once
// The hand-scheduling school scheduled once, with the views registered and
// opened as pages by their ids, as the menu opens them.
#include "rules/side/HandSchool.h"

#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "grids/schedule/ScheduleCellData.h"
#include "grids/schedule/ScheduleCore.h"
#include "grids/schedule/ScheduleGrid.h"
#include "rules/RuleViews.h"
#include "rules/side/TimetableSide.h"
#include "timetable/adjust/AdjustViews.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QUndoStack>

class AdjustFixture : public HandSchool
{
protected:
    void SetUp() override
    {
        HandSchool::SetUp();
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
        auto *view = qobject_cast<T *>(w);
        EXPECT_NE(view, nullptr) << id;
        if (view) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
        }
        settle();
        return view;
    }
    // Lets the posted notices arrive.
    static void settle()
    {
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
        for (int c = 1; c < grid->ColCount(); ++c)
            for (int r = 1; r < grid->RowCount(); ++r) {
                int w = -1, p = -1;
                grid->MapCell(c, r, w, p);
                int period = 0, weekday = 0, lesson = 0;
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
        send(QEvent::MouseMove, from + QPoint(0, 12), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }

    // Two cells of the grid with different lessons that may be swapped.
    // With toFree, the second may be a free cell.
    static bool swappable(TScheduleGrid *grid, TCellAt &a, TCellAt &b, bool toFree = false)
    {
        const QList<TCellAt> all = cells(grid, !toFree);
        for (const TCellAt &x : all)
            for (const TCellAt &y : all) {
                if (x.Lesson == y.Lesson || x.Lesson <= 0)
                    continue;
                int sw = 0, sp = 0, dw = 0, dp = 0;
                grid->MapCell(x.Cell.x(), x.Cell.y(), sw, sp);
                grid->MapCell(y.Cell.x(), y.Cell.y(), dw, dp);
                grid->CheckMoveAt(sw, sp, dw, dp);
                if (grid->DragAccept()) {
                    a = x;
                    b = y;
                    return true;
                }
            }
        return false;
    }
};
