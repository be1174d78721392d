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
#include <QHash>
#include <QSet>
#include <QTest>

#include <algorithm>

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
    // Lessons A (period pa) and B (period pb) of 初一1班 on one weekday and
    // X of 初一2班 at B's slot, no two sharing a teacher; their first
    // teachers.
    struct TDayCase {
        int Weekday = 0, PeriodA = 0, PeriodB = 0;
        int A = 0, B = 0, X = 0;
        int TeacherA = 0, TeacherB = 0, TeacherX = 0;
    };
    bool findDayCase(TDayCase &found)
    {
        QHash<int, QSet<int>> teachers;
        for (const QVariantList &r :
             rows(QStringLiteral("select order_id,teacher_id from course_class_hours_line")))
            teachers[r[0].toInt()].insert(r[1].toInt());
        const QMap<QString, int> cells = stored();
        auto first = [&](int lesson) {
            return *std::min_element(teachers[lesson].begin(), teachers[lesson].end());
        };
        for (auto a = cells.cbegin(); a != cells.cend(); ++a)
            for (auto b = cells.cbegin(); b != cells.cend(); ++b) {
                const QStringList ka = a.key().split(QLatin1Char('/')), kb = b.key().split(QLatin1Char('/'));
                if (ka[0] != QLatin1String("2001") || kb[0] != ka[0] || kb[2] != ka[2] || ka[1] == kb[1])
                    continue;
                const int x = cells.value(key(2002, kb[1].toInt(), kb[2].toInt()));
                const QSet<int> &ta = teachers[a.value()], &tb = teachers[b.value()], &tx = teachers[x];
                if (x <= 0 || ta.intersects(tb) || ta.intersects(tx) || tb.intersects(tx))
                    continue;
                found = {kb[2].toInt(),    ka[1].toInt(),    kb[1].toInt(), a.value(), b.value(), x,
                         first(a.value()), first(b.value()), first(x)};
                return true;
            }
        return false;
    }
    // A stored swap order of one day: A and B of the case change slots.
    void storeSwap(const TDayCase &c, const QDate &day)
    {
        exec(QStringLiteral(
                 "insert into course_timetable_adjust_order(id,name,from_time,to_time) "
                 "values(9001,'','%1','%1');"
                 "insert into course_timetable_adjust_line(id,order_id,src_class_id,src_teacher_id,"
                 "src_section_period_id,src_weekly_id,src_class_hours_id,dest_class_id,dest_teacher_id,"
                 "dest_section_period_id,dest_weekly_id,dest_class_hours_id) "
                 "values(9101,9001,2001,%2,%3,%4,%5,2001,%6,%7,%4,%8);")
                 .arg(day.toString(QStringLiteral("yyyy-MM-dd")))
                 .arg(c.TeacherA)
                 .arg(c.PeriodA)
                 .arg(c.Weekday)
                 .arg(c.A)
                 .arg(c.TeacherB)
                 .arg(c.PeriodB)
                 .arg(c.B));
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
