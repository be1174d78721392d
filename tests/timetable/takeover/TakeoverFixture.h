#pragma once
// The hand-scheduling school scheduled once, with the substitution views
// registered and opened as pages by their ids.
#include "rules/side/HandSchool.h"

#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "grids/schedule/ScheduleCellData.h"
#include "grids/schedule/ScheduleCore.h"
#include "grids/schedule/ScheduleGrid.h"
#include "rules/side/TimetableSide.h"
#include "timetable/orders/OrderViews.h"
#include "timetable/orders/TakeoverList.h"
#include "timetable/orders/TakeoverPicker.h"
#include "timetable/orders/TakeoverView.h"

#include <QApplication>
#include <QTest>

class TakeoverFixture : public HandSchool
{
protected:
    void SetUp() override
    {
        HandSchool::SetUp();
        if (HasFatalFailure())
            return;
        RegisterViews();
        RegisterOrderViews();
        schedule();
        makePageHost();
    }
    void TearDown() override
    {
        Tfrmcoursetimetabletakeover::BeforePickerShown = nullptr;
        HandSchool::TearDown();
    }

    static QString S(const char *s) { return QString::fromUtf8(s); }

    Tfrmcoursetimetabletakeover *openView()
    {
        auto *view = qobject_cast<Tfrmcoursetimetabletakeover *>(OpenViewPage(101166));
        EXPECT_NE(view, nullptr);
        if (view) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
        }
        settle();
        return view;
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Shows the teacher's week on the view's grid.
    static void showTeacher(Tfrmcoursetimetabletakeover *view, int teacherId)
    {
        ASSERT_TRUE(view->TeacherSide->SelectObject(teacherId));
        view->TeacherSide->LoadLessons();
    }

    // The grid cell (col, row) holding the lesson; (-1,-1) when none.
    static QPoint cellOf(TScheduleGrid *grid, int lesson, int *period = nullptr, int *weekday = nullptr)
    {
        for (int c = 1; c < grid->ColCount(); ++c)
            for (int r = 1; r < grid->RowCount(); ++r) {
                int w = -1, p = -1;
                grid->MapCell(c, r, w, p);
                int pid = 0, wid = 0, l = 0;
                if (w < 0 || p < 0 || !grid->GetCellData().GetCellIds(w, p, pid, wid, l) || l != lesson)
                    continue;
                if (period)
                    *period = pid;
                if (weekday)
                    *weekday = wid;
                return QPoint(c, r);
            }
        return QPoint(-1, -1);
    }
    static void click(TScheduleGrid *grid, const QPoint &cell, bool twice)
    {
        const QPoint at = grid->CellRect(cell.x(), cell.y()).center();
        // A user's double click presses first: the press moves the cursor.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        if (twice)
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        settle();
    }

    static int listInt(TQMemTable &t, int row, const char *field)
    {
        return t.RowValue(row, t.FieldIndex(QString::fromLatin1(field))).toInt();
    }
    static QString listText(TQMemTable &t, int row, const char *field)
    {
        return t.RowValue(row, t.FieldIndex(QString::fromLatin1(field))).toString();
    }
    // Row of the teacher in the picker's list, -1 when not listed.
    static int pickerRow(Tfrmseltakeoverteacher *picker, int teacherId)
    {
        TQMemTable &t = *picker->MainData;
        for (int r = 0; t.Active() && r < t.RecordCount(); ++r)
            if (listInt(t, r, "id") == teacherId)
                return r;
        return -1;
    }
    // A teacher other than the replaced one who teaches at the slot, and
    // one who does not (0 when there is none).
    void teachersAt(int period, int weekday, int replaced, int &busy, int &free)
    {
        busy = free = 0;
        const QList<QVariantList> taught =
            rows(QStringLiteral(
                     "select distinct l.teacher_id from course_timetable t join course_class_hours_line l "
                     "on l.order_id=t.class_hours_id where t.schedule_type=2 and t.section_period_id=%1 "
                     "and t.weekly_id=%2")
                     .arg(period)
                     .arg(weekday));
        QSet<int> at;
        for (const QVariantList &r : taught)
            at.insert(r[0].toInt());
        for (int t = 3001; t <= 3006; ++t) {
            if (t == replaced)
                continue;
            if (at.contains(t) && !busy)
                busy = t;
            if (!at.contains(t) && !free)
                free = t;
        }
    }
};
