/*
 * Checks a new swap order and stores it. The three checks return bullet lines of refusal text,
 * empty when nothing stands against the order, and go from cheap to thorough: the order's dates,
 * the weekdays in its span, then the timetable of each day. SaveAdjustOrder calls none of them, so
 * its caller has to run them first; it sends the order with its lines and deals with what the
 * server refuses, asking the user where a refusal may be overridden.
 */
#include "timetable/orders/AdjustOrderWrite.h"

#include "core/audit/WeekGateDocument.h"
#include "core/client/DBClient.h"
#include "core/client/WeekQuestion.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"

#include <QStringList>

#include <algorithm>
#include <tuple>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

// Collects all refusals instead of stopping at the first, so the user sees them together.
QString CheckAdjustOrder(int lineCount, const QDate &from, const QDate &to, const QDate &today)
{
    QString text;
    if (lineCount <= 0)
        text += BulletLine(S("至少要有一条调课明细行,操作被取消"));
    if (!from.isValid() || from < today.addDays(-1))
        text += BulletLine(S("调课开始日期不能小于当前日期,操作被取消"));
    // The order of the dates is compared only when the start is valid; an invalid start has
    // already been reported above.
    if (!to.isValid() || (from.isValid() && from > to))
        text += BulletLine(S("调课结束日期不能小于开始日期,操作被取消"));
    return text;
}

QString SwapWeekdayRefusals(const QList<TSwapLine> &lines, const QDate &from, const QDate &to)
{
    // The weekdays the span holds; a week or more holds them all.
    QList<int> held;
    // Stops after seven days, so a long span costs no more than a week. Wednesday to Friday gives
    // 3, 4, 5. Invalid or reversed dates give nothing, and the function then refuses nothing,
    // leaving such dates to CheckAdjustOrder.
    for (QDate d = from; d.isValid() && to.isValid() && d <= to && held.size() < 7; d = d.addDays(1))
        held << d.dayOfWeek();
    if (held.isEmpty() || held.size() == 7)
        return QString();
    // A span from Saturday to Monday is gathered as 6, 7, 1; sorting lists the names from Monday
    // on.
    std::sort(held.begin(), held.end());
    QStringList names;
    for (int dow : held)
        names << DayOfWeekName(dow);
    const QString span = from.toString(S("yyyy-MM-dd")) + QLatin1Char('~') + to.toString(S("yyyy-MM-dd"));
    QString text;
    for (int i = 0; i < lines.size(); ++i) {
        const TSwapLine &l = lines.at(i);
        // A swap with neither lesson on a day of the span changes no day.
        if (held.contains(DayOfWeekOf(l.SrcWeeklyId)) || held.contains(DayOfWeekOf(l.DestWeeklyId)))
            continue;
        // The texts are filled in by a single arg call, so a percent sign inside a label is not
        // taken for a placeholder.
        text += BulletLine(S("第%1行%2：调课日期%3是%4，只能调%4的课,操作被取消")
                               .arg(i + 1)
                               .arg(l.Label(), span, names.join(S("、"))));
    }
    return text;
}

// Takes each day in three passes: find the lines whose lessons still stand where they say and have
// no cover, apply all of those to the day, then look for teachers booked twice. A line refused in
// the first pass is neither applied nor checked further for that day.
QString SwapDayRefusals(const TDatedTimetables &days, const QList<TSwapLine> &lines, const QDate &from,
                        const QDate &to)
{
    QString text;
    for (const QDate &d : days.OrderDays(from, to)) {
        const QString dayText = d.toString(S("yyyy-MM-dd"));
        TDayTimetable day = days.Day(d);
        QList<TSwapLine> fitting;
        for (const TSwapLine &l : lines) {
            // Compared before any line of this order is applied, so a mismatch comes from the
            // day's timetable and not from a neighbouring line.
            if (day.LessonAt(l.SrcClassId, l.SrcPeriodId, l.SrcWeeklyId) != l.SrcLesson ||
                day.LessonAt(l.DestClassId, l.DestPeriodId, l.DestWeeklyId) != l.DestLesson) {
                text += BulletLine(
                    S("【%1】%2：该日已有调课调动了这两节课，不能调课,操作被取消").arg(dayText, l.Label()));
                continue;
            }
            const QList<TLessonAt> cells{{l.SrcLesson, l.SrcPeriodId, l.SrcWeeklyId},
                                         {l.DestLesson, l.DestPeriodId, l.DestWeeklyId}};
            const QList<TOrderCover> covers = TDatedOrders{{}, day.Covers()}.Touching(cells).Covers;
            for (const TOrderCover &c : covers)
                text += BulletLine(S("【%1】%2：%3 %4已有代课（%5代%6），不能调课,操作被取消")
                                       .arg(dayText, l.Label(), c.ClassName + c.Course, c.Slot,
                                            c.DestTeacherName, c.SrcTeacherName));
            if (covers.isEmpty())
                fitting << l;
        }
        // All fitting lines are applied before bookings are read. If one line moves a teacher into
        // a slot and another moves the same teacher's lesson out of it, the slot is already free
        // when it is checked.
        for (const TSwapLine &l : fitting) {
            TOrderSwap s;
            s.ClassId = l.SrcClassId;
            s.SrcLesson = l.SrcLesson;
            s.SrcPeriodId = l.SrcPeriodId;
            s.SrcWeeklyId = l.SrcWeeklyId;
            s.DestLesson = l.DestLesson;
            s.DestPeriodId = l.DestPeriodId;
            s.DestWeeklyId = l.DestWeeklyId;
            day.ApplySwap(s);
        }
        // Each lesson in its new slot: the day's orders must not book its teachers there elsewhere.
        for (const TSwapLine &l : fitting)
            for (const auto &[lesson, period, weekday, slot] :
                 {std::tuple{l.SrcLesson, l.DestPeriodId, l.DestWeeklyId, l.DestSlot},
                  std::tuple{l.DestLesson, l.SrcPeriodId, l.SrcWeeklyId, l.SrcSlot}})
                for (int teacher : day.LessonTeachers(lesson))
                    for (const TDayBooking &b : day.BookingsAt(period, weekday)) {
                        // Skips empty teacher ids, other teachers and bookings that no order made.
                        // A booking in the swap's own class that is not a cover is skipped as
                        // well, since that is where the moved lesson itself now stands.
                        if (teacher <= 0 || b.TeacherId != teacher || !b.ByOrder ||
                            (b.Cover < 0 && b.ClassId == l.SrcClassId))
                            continue;
                        const QString what =
                            (b.Cover >= 0 ? S("代课") : QString()) + day.LessonName(b.Lesson);
                        text += BulletLine(S("【%1】【%2】%3已有课（%4），不能调课,操作被取消")
                                               .arg(dayText, day.TeacherName(teacher), slot, what));
                        // One clash per teacher and moved lesson is enough.
                        break;
                    }
    }
    return text;
}

// Returns the new order's id, or 0 when nothing was stored. A zero with an empty msg can mean that
// the user answered no.
qint64 SaveAdjustOrder(TRemoteApi &api, const QList<TSwapLine> &lines, const QDate &from, const QDate &to,
                       const QString &remark, QString &msg, bool showErrors)
{
    api.ResetRequest();
    api.AddGroup(S("course.timetable.adjust.order"), S("one2many"));
    api.AddInsert();
    api.SetDataString(S("name"), QString());
    api.SetDataString(S("from_time"), from.toString(S("yyyy-MM-dd")));
    api.SetDataString(S("to_time"), to.toString(S("yyyy-MM-dd")));
    api.SetDataInt(S("reg_operator_id"), 0);
    api.SetDataString(S("remark"), remark);
    // Lines are tied to their order through order_id, so none is set in the records below.
    api.AddSubGroup(S("course.timetable.adjust.line"), S("order_id"));
    for (const TSwapLine &l : lines) {
        api.AddSubRecordInsert();
        api.SetSubRecordInt(S("src_class_id"), l.SrcClassId);
        api.SetSubRecordInt(S("src_teacher_id"), l.SrcTeacherId);
        api.SetSubRecordInt(S("src_section_period_id"), l.SrcPeriodId);
        api.SetSubRecordInt(S("src_weekly_id"), l.SrcWeeklyId);
        api.SetSubRecordInt(S("src_class_hours_id"), l.SrcLesson);
        api.SetSubRecordInt(S("dest_class_id"), l.DestClassId);
        api.SetSubRecordInt(S("dest_teacher_id"), l.DestTeacherId);
        api.SetSubRecordInt(S("dest_section_period_id"), l.DestPeriodId);
        api.SetSubRecordInt(S("dest_weekly_id"), l.DestWeeklyId);
        api.SetSubRecordInt(S("dest_class_hours_id"), l.DestLesson);
    }
    api.Request.SetInteger(S("connectapi"), api.ConnectApi);
    TWeekFindings refused;
    qint64 id = DBCommandWeek(api.Request, msg, refused);
    if (id <= 0 && !refused.isEmpty()) {
        // A line naming a lesson that is no longer where it says would take
        // the lesson from its class on the day: never stored, whatever the
        // answer. What else the order adds is asked about.
        TWeekFindings stale;
        for (const TWeekFinding &f : std::as_const(refused))
            if (f.Kind == TWeekFindingKind::OrderStale)
                stale << f;
        if (!stale.isEmpty()) {
            msg = GetLangText(S("以下调课所调的课已不在课表中原来的位置，调课未保存，请删除后重新调课：\n")) +
                  WeekFindingLines(stale);
        } else {
            switch (AskWeekQuestion(refused)) {
            case TWeekAnswer::Yes:
                SetWeekApproved(api.Request, WeekFindingKeys(refused));
                // The same request is sent again with the approved findings added, so the order
                // need not be rebuilt. DBCommand receives showErrors itself, and returning here
                // avoids a second message below.
                return std::max<qint64>(DBCommand(api.Request, msg, true, showErrors, false), 0);
            case TWeekAnswer::No:
                // Declining is the user's own choice, so the text is cleared and no error appears.
                // When the question could not be asked, the text stays and is shown.
                msg.clear();
                break;
            case TWeekAnswer::Unasked:
                break;
            }
        }
    }
    if (id <= 0 && showErrors && !msg.isEmpty())
        ShowDatabaseError(msg);
    return id > 0 ? id : 0;
}
