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
#include <QMap>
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
    // Two cells of the shown week on one weekday holding a lesson each.
    struct TCellOf {
        QPoint Cell;
        int Lesson = 0, Period = 0, Weekday = 0;
    };
    static bool twoLessonsOnOneDay(TScheduleGrid *grid, QList<TCellOf> &two)
    {
        QMap<int, QList<TCellOf>> byDay;
        for (int c = 1; c < grid->ColCount(); ++c)
            for (int r = 1; r < grid->RowCount(); ++r) {
                int w = -1, p = -1;
                grid->MapCell(c, r, w, p);
                TCellOf at;
                at.Cell = QPoint(c, r);
                if (w >= 0 && p >= 0 &&
                    grid->GetCellData().GetCellIds(w, p, at.Period, at.Weekday, at.Lesson) && at.Lesson > 0)
                    byDay[at.Weekday] << at;
            }
        for (const QList<TCellOf> &cells : byDay)
            if (cells.size() >= 2) {
                two = cells.mid(0, 2);
                return true;
            }
        return false;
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

    // The date of the weekday row in the week `weeksAhead` weeks from this one.
    static QDate dayOn(int weeklyId, int weeksAhead = 1)
    {
        return MondayOf(QDate::currentDate()).addDays(7 * weeksAhead + DayOfWeekOf(weeklyId) - 1);
    }

    // The timetable of the day by SQL alone: the weekly rows, with the
    // swaps of the orders spanning the day put on them (`day` CTE).
    static QString dayCte(const QDate &day)
    {
        return QStringLiteral(
                   "with day(class_id,period,weekday,lesson) as ("
                   " select t.class_id,t.section_period_id,t.weekly_id,"
                   "  coalesce((select case when t.section_period_id=l.src_section_period_id"
                   "   and t.weekly_id=l.src_weekly_id then l.dest_class_hours_id else l.src_class_hours_id "
                   "end"
                   "   from course_timetable_adjust_line l join course_timetable_adjust_order o on "
                   "o.id=l.order_id"
                   "   where o.from_time<='%1' and o.to_time>='%1' and l.src_class_id=t.class_id and"
                   "   ((l.src_section_period_id=t.section_period_id and l.src_weekly_id=t.weekly_id) or"
                   "    (l.dest_section_period_id=t.section_period_id and l.dest_weekly_id=t.weekly_id))),"
                   "   t.class_hours_id)"
                   " from course_timetable t where t.schedule_type=2 and t.class_hours_id>0)")
            .arg(day.toString(QStringLiteral("yyyy-MM-dd")));
    }
    // Teachers the day's notices send to two classes at one slot (the
    // classes of one merged lesson count once): the day's timetable with
    // its substitutions put on it.
    QList<QVariantList> twiceBooked(const QDate &day)
    {
        return rows(
            dayCte(day) +
            QStringLiteral(
                ",taught(teacher,lesson,period,weekday) as ("
                " select h.teacher_id,d.lesson,d.period,d.weekday from day d"
                " join course_class_hours_line h on h.order_id=d.lesson"
                " where not exists (select 1 from course_timetable_takeover_line k"
                "  join course_timetable_takeover_order ko on ko.id=k.order_id where ko.takeover_time='%1'"
                "  and k.class_hours_id=d.lesson and k.section_period_id=d.period and k.weekly_id=d.weekday"
                "  and k.src_teacher_id=h.teacher_id)"
                " union all select k.dest_teacher_id,k.class_hours_id,k.section_period_id,k.weekly_id"
                " from course_timetable_takeover_line k join course_timetable_takeover_order ko on "
                "ko.id=k.order_id where ko.takeover_time='%1')"
                "select teacher,period,weekday from taught group by teacher,period,weekday"
                " having count(distinct coalesce((select min(m.order_id) from course_class_merge_line m"
                "  where m.class_hours_id=taught.lesson),-taught.lesson))>1")
                .arg(day.toString(QStringLiteral("yyyy-MM-dd"))));
    }
    // Substitution lines of the day naming a lesson where the day does not
    // hold it.
    QList<QVariantList> strayCovers(const QDate &day)
    {
        return rows(dayCte(day) +
                    QStringLiteral(" select k.id from course_timetable_takeover_line k"
                                   " join course_timetable_takeover_order ko on ko.id=k.order_id"
                                   " where ko.takeover_time='%1' and not exists (select 1 from day d"
                                   "  where d.lesson=k.class_hours_id and d.period=k.section_period_id"
                                   "  and d.weekday=k.weekly_id)")
                        .arg(day.toString(QStringLiteral("yyyy-MM-dd"))));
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
