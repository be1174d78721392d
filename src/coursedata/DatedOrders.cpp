/*
 * Loads temporary swap and substitution lines into plain records, narrows them to given lessons
 * and words them for display. The three load functions differ only in the conditions they build;
 * one shared function runs both queries in a single call and copies the rows. The records hold the
 * names as well as the ids, so filtering and describing need no further query. Conditions are put
 * together as text from calendar days and integer ids.
 */
#include "coursedata/DatedOrders.h"

#include "core/client/DBClient.h"
#include "core/data/MemRowReaders.h"
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"

#include <QStringList>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

QString DayText(const QDate &day)
{
    // Year first and zero-padded, so these texts sort in the same order as the days. An invalid
    // date gives an empty text.
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

QDate DayOf(const QString &text)
{
    // A time after the day is cut off: "2024-05-08 00:00:00" is read as 2024-05-08. Text that does
    // not start with such a day gives an invalid date.
    return QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
}

// "1,2,3": the ids as an SQL list.
QString IdList(const QList<int> &ids)
{
    // An empty list gives an empty text, so callers test for that before writing "in (...)".
    QStringList texts;
    for (int id : ids)
        texts << QString::number(id);
    return texts.join(QLatin1Char(','));
}

// " and (f1 in (..) or f2 in (..))" for the lessons; empty without any.
QString LessonCondition(const QStringList &fields, const QList<int> &lessons)
{
    if (lessons.isEmpty())
        return QString();
    QStringList parts;
    for (const QString &f : fields)
        parts << QStringLiteral("%1 in (%2)").arg(f, IdList(lessons));
    // The brackets keep the "or" from loosening the day condition in front. Lessons 4 and 9 over
    // two fields f1 and f2 give " and (f1 in (4,9) or f2 in (4,9))".
    return QStringLiteral(" and (%1)").arg(parts.join(QStringLiteral(" or ")));
}

bool Names(const TLessonAt &cell, int lesson, int periodId, int weeklyId)
{
    // The slot counts as much as the lesson: the same lesson in another period or on another
    // weekday is no match.
    return cell.Lesson == lesson && cell.PeriodId == periodId && cell.WeeklyId == weeklyId;
}

} // namespace

TDatedOrders TDatedOrders::Touching(const QList<TLessonAt> &cells) const
{
    // The days are not looked at here, so the orders should already be loaded for the span in
    // question. The order of the lines is kept, and an empty `cells` gives an empty result.
    TDatedOrders out;
    for (const TOrderSwap &s : Swaps)
        for (const TLessonAt &c : cells)
            if (Names(c, s.SrcLesson, s.SrcPeriodId, s.SrcWeeklyId) ||
                Names(c, s.DestLesson, s.DestPeriodId, s.DestWeeklyId)) {
                out.Swaps << s;
                // Stops at the first match, so a swap whose two ends are both among the cells is
                // listed once.
                break;
            }
    for (const TOrderCover &v : Covers)
        for (const TLessonAt &c : cells)
            if (Names(c, v.Lesson, v.PeriodId, v.WeeklyId)) {
                out.Covers << v;
                break;
            }
    return out;
}

QStringList TDatedOrders::Describe() const
{
    QStringList lines;
    // One arg call with all the texts fills the places in a single pass, so a "%1" inside a class
    // or course name is not replaced in turn.
    for (const TOrderSwap &s : Swaps)
        lines << S("临时调课 %1~%2 %3 %4%5<==>%6%7")
                     .arg(DayText(s.From), DayText(s.To), s.ClassName, s.SrcCourse, s.SrcSlot, s.DestCourse,
                          s.DestSlot);
    for (const TOrderCover &c : Covers)
        lines << DescribeCover(c);
    return lines;
}

QString DescribeCover(const TOrderCover &c)
{
    // A line without a substitute's name ends in "→未选代课教师", so the reader sees that the choice is
    // still open.
    return S("临时代课 %1 %2 %3%4 %5→%6")
        .arg(DayText(c.Day), c.ClassName, c.Course, c.Slot, c.SrcTeacherName,
             c.DestTeacherName.isEmpty() ? S("未选代课教师") : c.DestTeacherName);
}

namespace
{

// The swap and substitution lines under the two conditions, in order and
// line order.
bool QueryOrderLines(TRemoteApi &api, const QString &swapWhere, const QString &coverWhere,
                     TDatedOrders &orders)
{
    // Emptied before the query, so after a failure the caller holds no lines from an earlier load.
    orders = TDatedOrders();
    api.ClearQuery();
    // The ordering is added here, so the conditions passed in must not carry their own. The swap
    // query is added first and the substitution query second; the tables given to Query below must
    // keep that order, since the results are matched by position.
    api.AddQueryWhere(swapWhere + QStringLiteral(" order by order_id,id"));
    api.AddQueryModel(S("course.timetable.adjust.line"));
    api.AddQueryFields(
        S("id,order_id,from_time,to_time,src_class_id,src_class_complete_name"
          ",src_section_period_id,src_weekly_id,src_class_hours_id"
          ",dest_section_period_id,dest_weekly_id,dest_class_hours_id"
          ",src_course_all_name,dest_course_all_name"
          ",src_weekly_name,src_section_period_name,dest_weekly_name,dest_section_period_name"));
    api.AddQueryWhere(coverWhere + QStringLiteral(" order by order_id,id"));
    api.AddQueryModel(S("course.timetable.takeover.line"));
    api.AddQueryFields(S("id,order_id,takeover_time,section_period_id,weekly_id,class_hours_id"
                         ",src_teacher_id,dest_teacher_id,src_teacher_name,dest_teacher_name"
                         ",class_complete_name,course_all_name,weekly_name,section_period_name"));
    TQMemTable swaps, covers;
    QString msg;
    if (!api.Query({&swaps, &covers}, msg, true))
        return false;
    for (int r = 0; r < swaps.RecordCount(); ++r) {
        TOrderSwap s;
        s.OrderId = IntAt(swaps, r, S("order_id"));
        s.LineId = IntAt(swaps, r, S("id"));
        s.From = DayOf(TextAt(swaps, r, S("from_time")));
        s.To = DayOf(TextAt(swaps, r, S("to_time")));
        // The class is read from the source side alone, as a swap stays within one class.
        s.ClassId = IntAt(swaps, r, S("src_class_id"));
        s.SrcLesson = IntAt(swaps, r, S("src_class_hours_id"));
        s.SrcPeriodId = IntAt(swaps, r, S("src_section_period_id"));
        s.SrcWeeklyId = IntAt(swaps, r, S("src_weekly_id"));
        s.DestLesson = IntAt(swaps, r, S("dest_class_hours_id"));
        s.DestPeriodId = IntAt(swaps, r, S("dest_section_period_id"));
        s.DestWeeklyId = IntAt(swaps, r, S("dest_weekly_id"));
        s.ClassName = TextAt(swaps, r, S("src_class_complete_name"));
        s.SrcCourse = TextAt(swaps, r, S("src_course_all_name"));
        s.DestCourse = TextAt(swaps, r, S("dest_course_all_name"));
        // Weekday and period are joined without a space, such as "星期三" and "第4节" to "星期三第4节".
        s.SrcSlot = TextAt(swaps, r, S("src_weekly_name")) + TextAt(swaps, r, S("src_section_period_name"));
        s.DestSlot =
            TextAt(swaps, r, S("dest_weekly_name")) + TextAt(swaps, r, S("dest_section_period_name"));
        orders.Swaps << s;
    }
    for (int r = 0; r < covers.RecordCount(); ++r) {
        TOrderCover c;
        c.OrderId = IntAt(covers, r, S("order_id"));
        c.LineId = IntAt(covers, r, S("id"));
        c.Day = DayOf(TextAt(covers, r, S("takeover_time")));
        c.Lesson = IntAt(covers, r, S("class_hours_id"));
        c.PeriodId = IntAt(covers, r, S("section_period_id"));
        c.WeeklyId = IntAt(covers, r, S("weekly_id"));
        c.SrcTeacherId = IntAt(covers, r, S("src_teacher_id"));
        c.DestTeacherId = IntAt(covers, r, S("dest_teacher_id"));
        c.SrcTeacherName = TextAt(covers, r, S("src_teacher_name"));
        c.DestTeacherName = TextAt(covers, r, S("dest_teacher_name"));
        c.ClassName = TextAt(covers, r, S("class_complete_name"));
        c.Course = TextAt(covers, r, S("course_all_name"));
        c.Slot = TextAt(covers, r, S("weekly_name")) + TextAt(covers, r, S("section_period_name"));
        orders.Covers << c;
    }
    return true;
}

// The swap lines of orders with a day from `from` to `to` (an invalid `to`:
// no last day). The days come from the calendar, never from typed text.
QString SwapSpanWhere(const QDate &from, const QDate &to)
{
    // Two spans overlap when each starts no later than the other ends. An order from 05-06 to
    // 05-10 is found for 05-08 to 05-12, because 05-10 >= 05-08 and 05-06 <= 05-12. `from` must be
    // a valid day; only `to` may be left open.
    QString where = QStringLiteral(" to_time >= '%1' ").arg(DayText(from));
    if (to.isValid())
        where += QStringLiteral(" and from_time <= '%1' ").arg(DayText(to));
    return where;
}

} // namespace

bool LoadDatedOrders(TRemoteApi &api, const QDate &from, const QDate &to, const QList<int> &lessons,
                     TDatedOrders &orders)
{
    QString swapWhere = SwapSpanWhere(from, to);
    // A substitution has a single day, so that one column is held against both ends of the span.
    QString coverWhere = QStringLiteral(" takeover_time >= '%1' ").arg(DayText(from));
    if (to.isValid())
        coverWhere += QStringLiteral(" and takeover_time <= '%1' ").arg(DayText(to));
    // A swap counts when either of its two lessons is asked for. An empty `lessons` adds nothing
    // and leaves the day span as the only condition.
    swapWhere += LessonCondition({S("src_class_hours_id"), S("dest_class_hours_id")}, lessons);
    coverWhere += LessonCondition({S("class_hours_id")}, lessons);
    return QueryOrderLines(api, swapWhere, coverWhere, orders);
}

bool LoadDatedSwaps(TRemoteApi &api, const QDate &from, const QDate &to, TDatedOrders &orders)
{
    // The condition 1=0 matches no row, so the shared function can still run its two queries while
    // Covers stays empty.
    return QueryOrderLines(api, SwapSpanWhere(from, to), QStringLiteral(" 1=0 "), orders);
}

bool LoadOrdersById(TRemoteApi &api, const QList<int> &swapOrders, const QList<int> &coverOrders,
                    TDatedOrders &orders)
{
    // An empty id list has to mean no lines, not a missing condition that would let every line
    // through. Swap and substitution orders are numbered in separate lists, so either may be empty
    // while the other is loaded.
    auto where = [](const QList<int> &ids) {
        return ids.isEmpty() ? QStringLiteral(" 1=0 ")
                             : QStringLiteral(" order_id in (%1) ").arg(IdList(ids));
    };
    return QueryOrderLines(api, where(swapOrders), where(coverOrders), orders);
}
