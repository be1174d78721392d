// The swap view and the plan editor against the stored week and its dated
// orders, with the program's 是/否 question answered on its box: 删除 puts
// the grid back, a line naming a lesson no longer where it says is never
// stored, a swap whose span holds one of its weekdays only is asked about,
// and a plan change onto a teacher a stored swap books on a date is asked
// about and moves the swap's teacher with it.
#include "SwapFixture.h"

#include "core/audit/WeekOrders.h"
#include "schooldata/SchoolDataViews.h"
#include "support/NoWeekGate.h"
#include "support/WeekQuestionDriver.h"

namespace
{

class SwapWeek : public SwapFixture
{
protected:
    // Every row of both order tables (swaps and substitutions), as text.
    QStringList orders()
    {
        QStringList out;
        for (const char *table : {"course_timetable_adjust_order", "course_timetable_adjust_line",
                                  "course_timetable_takeover_order", "course_timetable_takeover_line"})
            for (const QVariantList &r : rows(S("select * from %1 order by id").arg(QLatin1String(table)))) {
                QStringList cells;
                for (const QVariant &v : r)
                    cells << v.toString();
                out << QLatin1String(table) + QLatin1Char(':') + cells.join(QLatin1Char('|'));
            }
        return out;
    }
    // Ticks every row of the list and presses 删除.
    void deleteListed(Tfrmcoursetimetableadjust *v)
    {
        TQMemTable &t = v->SwapList().Table();
        for (t.First(); !t.Eof(); t.Next()) {
            t.Edit();
            t.FieldByName(QStringLiteral("checked"))->SetAsInteger(1);
            t.Post();
        }
        QTest::mouseClick(v->btnDelete, Qt::LeftButton);
        settle();
    }
    // The next day to come that falls on the weekday.
    static QDate nextDay(int weeklyId)
    {
        QDate d = QDate::currentDate().addDays(1);
        while (d.dayOfWeek() != written::DayOfWeekOf(weeklyId))
            d = d.addDays(1);
        return d;
    }
    // Two cells the grid lets swap, on different weekdays or on one.
    bool swappableDays(TCellAt &a, TCellAt &b, bool sameDay)
    {
        return swappableWhere(grid, a, b, true, [sameDay](const TCellAt &x, const TCellAt &y) {
            return (x.Weekday == y.Weekday) == sameDay;
        });
    }
    // The swap view opened and one lesson dragged onto another of the same
    // weekday or of another: the list holds that one swap.
    void listOneSwap(Tfrmcoursetimetableadjust *&v, TCellAt &a, TCellAt &b, bool sameDay)
    {
        v = openSwapView();
        ASSERT_NE(v, nullptr);
        ASSERT_TRUE(swappableDays(a, b, sameDay));
        drag(grid, a.Cell, b.Cell);
        settle();
        ASSERT_EQ(v->SwapList().Count(), 1);
    }
    // The order's span: the next day to come on the weekday, alone.
    static void spanNextDay(Tfrmcoursetimetableadjust *v, int weeklyId)
    {
        v->dptFrom->setDate(nextDay(weeklyId));
        v->dptTo->setDate(nextDay(weeklyId));
    }
    // 生成调课 pressed, what it shows recorded afresh.
    void makeOrder(Tfrmcoursetimetableadjust *v)
    {
        shown.clear();
        QTest::mouseClick(v->btnMakeAdjustOrder, Qt::LeftButton);
        settle();
    }
    // Each stored swap line names its two lessons where the week has them.
    int linesOffTheWeek()
    {
        return value(
                   S("select count(*) from course_timetable_adjust_line l where not exists (select 1 from "
                     "course_timetable t where t.schedule_type=2 and t.class_id=l.src_class_id and "
                     "t.section_period_id=l.src_section_period_id and t.weekly_id=l.src_weekly_id and "
                     "t.class_hours_id=l.src_class_hours_id) or not exists (select 1 from course_timetable t "
                     "where t.schedule_type=2 and t.class_id=l.dest_class_id and "
                     "t.section_period_id=l.dest_section_period_id and t.weekly_id=l.dest_weekly_id and "
                     "t.class_hours_id=l.dest_class_hours_id)"))
            .toInt();
    }
};

// 删除 takes the swap off the grid as 清空 does; the swap built next is
// built on the stored week, and what is stored names lessons where they are.
TEST_F(SwapWeek, DeleteRestoresTheGridAndTheNextSwapNamesTheStoredWeek)
{
    Tfrmcoursetimetableadjust *v = nullptr;
    TCellAt a, b;
    ASSERT_NO_FATAL_FAILURE(listOneSwap(v, a, b, true));
    ASSERT_EQ(at(a).Lesson, b.Lesson);
    deleteListed(v);
    EXPECT_EQ(v->SwapList().Count(), 0);
    EXPECT_EQ(at(a).Lesson, a.Lesson) << "the deleted swap stays on the grid";
    EXPECT_EQ(at(b).Lesson, b.Lesson);

    // The same drag again, stored over its day.
    drag(grid, a.Cell, b.Cell);
    settle();
    ASSERT_EQ(v->SwapList().Count(), 1);
    const TSwapLine l = v->SwapList().Lines().first();
    EXPECT_EQ(l.SrcLesson, a.Lesson);
    EXPECT_EQ(l.DestLesson, b.Lesson);
    spanNextDay(v, a.Weekday);
    TWeekQuestionDriver question;
    const QSet<QString> before = TWeekQuestionDriver::WeekKeys(con());
    makeOrder(v);
    EXPECT_EQ(shown, QStringList{S("生成调课成功")});
    EXPECT_TRUE(question.Asked.isEmpty());
    EXPECT_EQ(count(S("course_timetable_adjust_line")), 1);
    EXPECT_EQ(linesOffTheWeek(), 0);
    EXPECT_EQ(TWeekQuestionDriver::WeekKeys(con()), before);
}

// A line of the list whose lesson has left its cell since (another view
// moved it) is never stored: nothing of the order reaches the file.
TEST_F(SwapWeek, ALineNamingALessonNoLongerThereIsNeverStored)
{
    Tfrmcoursetimetableadjust *v = nullptr;
    TCellAt a, b;
    ASSERT_NO_FATAL_FAILURE(listOneSwap(v, a, b, true));
    {
        // The two lessons trade their stored cells behind the view's back.
        TNoWeekGate byHand(con());
        exec(S("update course_timetable set class_hours_id=case class_hours_id when %1 then %2 else %1 end "
               "where schedule_type=2 and class_id=2001 and weekly_id=%3 and section_period_id in (%4,%5)")
                 .arg(a.Lesson)
                 .arg(b.Lesson)
                 .arg(a.Weekday)
                 .arg(a.Period)
                 .arg(b.Period));
    }
    const QStringList week = timetableText();
    spanNextDay(v, a.Weekday);
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "是" : "否");
        TWeekQuestionDriver question;
        question.Yes = yes;
        makeOrder(v);
        EXPECT_TRUE(question.Asked.isEmpty()) << "refused, not asked";
        EXPECT_TRUE(shown.join(S("\n")).contains(S("已不在课表中原来的位置")))
            << shown.join(S("\n")).toStdString();
        EXPECT_FALSE(shown.contains(S("生成调课成功")));
        EXPECT_TRUE(orders().isEmpty()) << orders().join(S("\n")).toStdString();
        EXPECT_EQ(timetableText(), week);
    }
}

// A span of one day holding the first lesson's weekday and not the
// second's: asked, naming it; 否 stores nothing, 是 the order with exactly
// that finding.
TEST_F(SwapWeek, ASpanHoldingOneOfTheTwoWeekdaysIsAsked)
{
    Tfrmcoursetimetableadjust *v = nullptr;
    TCellAt a, b;
    ASSERT_NO_FATAL_FAILURE(listOneSwap(v, a, b, false));
    spanNextDay(v, a.Weekday);
    const QStringList week = timetableText();
    const QSet<QString> before = TWeekQuestionDriver::WeekKeys(con());

    TWeekQuestionDriver no;
    makeOrder(v);
    ASSERT_EQ(no.Asked.size(), 1);
    EXPECT_TRUE(TWeekQuestionDriver::Holds(no.Asked.first(), TWeekFindingKind::OrderSpan));
    ASSERT_EQ(no.Shown.size(), 1);
    EXPECT_FALSE(no.Shown.first().isEmpty());
    EXPECT_FALSE(shown.contains(S("生成调课成功")));
    EXPECT_TRUE(orders().isEmpty());
    EXPECT_EQ(timetableText(), week);
    EXPECT_EQ(v->SwapList().Count(), 1) << "否 keeps the list for another try";

    TWeekQuestionDriver yes;
    yes.Yes = true;
    makeOrder(v);
    ASSERT_EQ(yes.Asked.size(), 1);
    EXPECT_EQ(shown, QStringList{S("生成调课成功")});
    EXPECT_EQ(count(S("course_timetable_adjust_line")), 1);
    EXPECT_EQ(timetableText(), week);
    EXPECT_EQ(TWeekQuestionDriver::WeekKeys(con()) - before, TWeekQuestionDriver::KeysOf(yes.Asked.first()));
}

// A stored swap of a day to come moves lesson X of 初一1班 into the cell
// where 教师6 teaches 初一2班 weekly. Giving X to 教师6 in 教学授课计划 books
// 教师6 twice that day: asked; 否 keeps plan, week and orders; 是 stores the
// change with exactly that list, and the swap names 教师6 from then on.
TEST_F(SwapWeek, APlanChangeOntoATeacherAStoredSwapBooksIsAsked)
{
    const QMap<QString, int> week = stored();
    const QSet<int> sixs{5011, 5012}; // 初一2班 历史 and 地理, 教师6's
    int x = 0, y = 0, w = 0, p = 0, q = 0;
    auto cellsOf = [&week](int lesson) {
        QList<QPair<int, int>> out;
        for (auto it = week.begin(); it != week.end(); ++it)
            if (it.value() == lesson) {
                const QStringList k = it.key().split(QLatin1Char('/'));
                out << qMakePair(k[1].toInt(), k[2].toInt());
            }
        return out;
    };
    for (auto it = week.begin(); it != week.end() && !x; ++it) {
        const QStringList k = it.key().split(QLatin1Char('/'));
        if (k[0].toInt() != 2001)
            continue;
        const int lesson = it.value(), period = k[1].toInt(), day = k[2].toInt();
        // X: a lesson of one teacher whose weekly cells leave 教师6 free.
        if (lesson == 5001 || lesson == 5005 || lesson == 5006)
            continue;
        bool free = true;
        for (const auto &[cp, cd] : cellsOf(lesson))
            free = free && !sixs.contains(week.value(key(2002, cp, cd)));
        if (!free)
            continue;
        // Q: a cell of that day where 教师6 teaches 初一2班 and 初一1班 has Y.
        for (auto jt = week.begin(); jt != week.end(); ++jt) {
            const QStringList j = jt.key().split(QLatin1Char('/'));
            if (j[0].toInt() != 2002 || j[2].toInt() != day || !sixs.contains(jt.value()))
                continue;
            const int other = week.value(key(2001, j[1].toInt(), day));
            if (other <= 0 || other == lesson)
                continue;
            x = lesson, y = other, w = day, p = period, q = j[1].toInt();
            break;
        }
    }
    ASSERT_GT(x, 0) << "no lesson to try on";
    const int teacherX =
        value(S("select min(teacher_id) from course_class_hours_line where order_id=%1").arg(x)).toInt();
    const int teacherY =
        value(S("select min(teacher_id) from course_class_hours_line where order_id=%1").arg(y)).toInt();
    const QString day = nextDay(w).toString(S("yyyy-MM-dd"));
    {
        TNoWeekGate byHand(con());
        exec(S("insert into course_timetable_adjust_order(id,name,from_time,to_time) "
               "values(7701,'','%1','%1');"
               "insert into course_timetable_adjust_line(id,order_id,src_class_id,src_teacher_id,"
               "src_section_period_id,src_weekly_id,src_class_hours_id,dest_class_id,dest_teacher_id,"
               "dest_section_period_id,dest_weekly_id,dest_class_hours_id) values"
               "(7702,7701,2001,%2,%3,%4,%5,2001,%6,%7,%4,%8)")
                 .arg(day)
                 .arg(teacherX)
                 .arg(p)
                 .arg(w)
                 .arg(x)
                 .arg(teacherY)
                 .arg(q)
                 .arg(y));
    }
    const QStringList weekText = timetableText();
    const QStringList ordersBefore = orders();
    const QString planLines =
        S("select group_concat(teacher_id) from course_class_hours_line where order_id=%1");
    const QString linesBefore = value(planLines.arg(x)).toString();
    const QSet<QString> before = TWeekQuestionDriver::WeekKeys(con());
    answer = ID::YES; // a question of the editor's own, if any, is let through to the week's
    RegisterSchoolDataViews();

    {
        TWeekQuestionDriver no;
        giveLessonTo(x, 3006);
        settle();
        ASSERT_FALSE(no.Asked.isEmpty()) << "saved with no question";
        EXPECT_TRUE(TWeekQuestionDriver::Holds(no.Asked.first(), TWeekFindingKind::OrderTeacher));
        EXPECT_EQ(value(planLines.arg(x)).toString(), linesBefore);
        EXPECT_EQ(timetableText(), weekText);
        EXPECT_EQ(orders(), ordersBefore);
    }
    TWeekQuestionDriver yes;
    yes.Yes = true;
    giveLessonTo(x, 3006);
    settle();
    ASSERT_EQ(yes.Asked.size(), 1);
    EXPECT_EQ(value(planLines.arg(x)).toString(), S("3006"));
    EXPECT_EQ(timetableText(), weekText);
    EXPECT_EQ(TWeekQuestionDriver::WeekKeys(con()) - before, TWeekQuestionDriver::KeysOf(yes.Asked.first()));
    // The swap's notice goes to the lesson's teacher now.
    EXPECT_EQ(value(S("select src_teacher_id from course_timetable_adjust_line where id=7702")).toInt(),
              3006);
    EXPECT_EQ(value(S("select dest_teacher_id from course_timetable_adjust_line where id=7702")).toInt(),
              teacherY);
}

} // namespace
