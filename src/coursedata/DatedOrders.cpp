#include "coursedata/DatedOrders.h"

#include "core/client/DBClient.h"
#include "core/data/MemRowReaders.h"
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"

#include <QSet>
#include <QStringList>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

QString DayText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

QDate DayOf(const QString &text)
{
    return QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
}

// "1,2,3": the ids as an SQL list.
QString IdList(const QList<int> &ids)
{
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
    return QStringLiteral(" and (%1)").arg(parts.join(QStringLiteral(" or ")));
}

bool Names(const TLessonAt &cell, int lesson, int periodId, int weeklyId)
{
    return cell.Lesson == lesson && cell.PeriodId == periodId && cell.WeeklyId == weeklyId;
}

bool At(const TLessonAt &cell, int periodId, int weeklyId)
{
    return cell.PeriodId == periodId && cell.WeeklyId == weeklyId;
}

// One side of a swap: `put` is given at the slot where `expected` stands.
struct TSwapSide {
    int Put, Expected, PeriodId, WeeklyId;
};

// A swap line meets a lesson put into one of its slots when its class holds
// another lesson there than the swap expects, or when the lesson the swap
// gives there shares a teacher with it.
bool SwapMeets(const TOrderSwap &s, const TLessonAt &a, const TLessonTeachers &lessons)
{
    const TSwapSide sides[] = {{s.SrcLesson, s.DestLesson, s.DestPeriodId, s.DestWeeklyId},
                               {s.DestLesson, s.SrcLesson, s.SrcPeriodId, s.SrcWeeklyId}};
    for (const TSwapSide &side : sides) {
        if (!At(a, side.PeriodId, side.WeeklyId))
            continue;
        if (lessons.Classes.value(a.Lesson) == s.ClassId) {
            if (qMax(0, side.Expected) != a.Lesson)
                return true;
        } else if (side.Put > 0 && side.Put != a.Lesson && lessons.ShareTeacher(side.Put, a.Lesson)) {
            return true;
        }
    }
    return false;
}

QString OrderLines(const TDatedOrders &orders)
{
    QString text;
    for (const QString &line : orders.Describe())
        text += BulletLine(line);
    return text;
}

} // namespace

TDatedOrders TDatedOrders::Touching(const QList<TLessonAt> &cells) const
{
    TDatedOrders out;
    for (const TOrderSwap &s : Swaps)
        for (const TLessonAt &c : cells)
            if (Names(c, s.SrcLesson, s.SrcPeriodId, s.SrcWeeklyId) ||
                Names(c, s.DestLesson, s.DestPeriodId, s.DestWeeklyId)) {
                out.Swaps << s;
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

bool TLessonTeachers::ShareTeacher(int lessonA, int lessonB) const
{
    const QList<int> b = Teachers.value(lessonB);
    for (int t : Teachers.value(lessonA))
        if (t > 0 && b.contains(t))
            return true;
    return false;
}

TDatedOrders TDatedOrders::Meeting(const QList<TLessonAt> &arriving, const TLessonTeachers &lessons) const
{
    TDatedOrders out;
    for (const TOrderSwap &s : Swaps)
        for (const TLessonAt &a : arriving)
            if (a.Lesson > 0 && SwapMeets(s, a, lessons)) {
                out.Swaps << s;
                break;
            }
    for (const TOrderCover &v : Covers)
        for (const TLessonAt &a : arriving)
            if (a.Lesson > 0 && a.Lesson != v.Lesson && At(a, v.PeriodId, v.WeeklyId) &&
                v.DestTeacherId > 0 && lessons.Teachers.value(a.Lesson).contains(v.DestTeacherId)) {
                out.Covers << v;
                break;
            }
    return out;
}

TDatedOrders TDatedOrders::Without(const TDatedOrders &other) const
{
    QSet<qint64> swaps, covers;
    for (const TOrderSwap &s : other.Swaps)
        swaps.insert(s.LineId);
    for (const TOrderCover &c : other.Covers)
        covers.insert(c.LineId);
    TDatedOrders out;
    for (const TOrderSwap &s : Swaps)
        if (!swaps.contains(s.LineId))
            out.Swaps << s;
    for (const TOrderCover &c : Covers)
        if (!covers.contains(c.LineId))
            out.Covers << c;
    return out;
}

QStringList TDatedOrders::Describe() const
{
    QStringList lines;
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
    orders = TDatedOrders();
    api.ClearQuery();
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
    QString coverWhere = QStringLiteral(" takeover_time >= '%1' ").arg(DayText(from));
    if (to.isValid())
        coverWhere += QStringLiteral(" and takeover_time <= '%1' ").arg(DayText(to));
    swapWhere += LessonCondition({S("src_class_hours_id"), S("dest_class_hours_id")}, lessons);
    coverWhere += LessonCondition({S("class_hours_id")}, lessons);
    return QueryOrderLines(api, swapWhere, coverWhere, orders);
}

bool LoadDatedSwaps(TRemoteApi &api, const QDate &from, const QDate &to, TDatedOrders &orders)
{
    return QueryOrderLines(api, SwapSpanWhere(from, to), QStringLiteral(" 1=0 "), orders);
}

bool LoadOrdersById(TRemoteApi &api, const QList<int> &swapOrders, const QList<int> &coverOrders,
                    TDatedOrders &orders)
{
    auto where = [](const QList<int> &ids) {
        return ids.isEmpty() ? QStringLiteral(" 1=0 ")
                             : QStringLiteral(" order_id in (%1) ").arg(IdList(ids));
    };
    return QueryOrderLines(api, where(swapOrders), where(coverOrders), orders);
}

bool ConfirmOrdersStay(const TDatedOrders &orders, const QString &lead)
{
    if (orders.IsEmpty())
        return true;
    return ConfirmOrdersInWay(TOrdersInWay{orders, {}}, lead);
}

bool LoadWeekCells(TRemoteApi &api, const QList<int> &classes, TWeekCells &cells)
{
    cells.clear();
    QString where = S("schedule_type = 2 and class_hours_id > 0");
    if (!classes.isEmpty())
        where += QStringLiteral(" and class_id in (%1)").arg(IdList(classes));
    TQMemTable rows;
    QString msg;
    DBGetData(rows, S("course.timetable"), where, S("class_id,section_period_id,weekly_id,class_hours_id"),
              msg, true, api.ConnectApi);
    if (!msg.isEmpty())
        return false;
    for (int r = 0; r < rows.RecordCount(); ++r)
        cells.insert(TWeekCell{IntAt(rows, r, S("class_id")), IntAt(rows, r, S("section_period_id")),
                               IntAt(rows, r, S("weekly_id"))},
                     IntAt(rows, r, S("class_hours_id")));
    return true;
}

void WeekChanges(const TWeekCells &before, const TWeekCells &after, QList<TLessonAt> &leaving,
                 QList<TLessonAt> &arriving)
{
    leaving.clear();
    arriving.clear();
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (it.value() > 0 && after.value(it.key()) != it.value())
            leaving << TLessonAt{it.value(), it.key().PeriodId, it.key().WeeklyId};
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (it.value() > 0 && before.value(it.key()) != it.value())
            arriving << TLessonAt{it.value(), it.key().PeriodId, it.key().WeeklyId};
}

namespace
{

// False when a read failed (the data layer showed why).
bool LoadLessonTeachers(TRemoteApi &api, const QList<int> &lessons, TLessonTeachers &out)
{
    out = TLessonTeachers();
    if (lessons.isEmpty())
        return true;
    // The plan rows and their lines in one request.
    const QString ids = IdList(lessons);
    api.ClearQuery();
    api.AddQueryWhere(QStringLiteral("id in (%1)").arg(ids));
    api.AddQueryModel(S("course.class.hours"));
    api.AddQueryFields(S("id,class_id"));
    api.AddQueryWhere(QStringLiteral("order_id in (%1)").arg(ids));
    api.AddQueryModel(S("course.class.hours.line"));
    api.AddQueryFields(S("order_id,teacher_id"));
    TQMemTable plan, lines;
    QString msg;
    if (!api.Query({&plan, &lines}, msg, true))
        return false;
    for (int r = 0; r < plan.RecordCount(); ++r)
        out.Classes.insert(IntAt(plan, r, S("id")), IntAt(plan, r, S("class_id")));
    for (int r = 0; r < lines.RecordCount(); ++r) {
        const int teacher = IntAt(lines, r, S("teacher_id"));
        QList<int> &teachers = out.Teachers[IntAt(lines, r, S("order_id"))];
        if (teacher > 0 && !teachers.contains(teacher))
            teachers << teacher;
    }
    return true;
}

} // namespace

bool FindOrdersInWay(TRemoteApi &api, const QList<TLessonAt> &leaving, const QList<TLessonAt> &arriving,
                     TOrdersInWay &found)
{
    found = TOrdersInWay();
    QList<int> lessons;
    for (const TLessonAt &c : leaving + arriving)
        if (c.Lesson > 0 && !lessons.contains(c.Lesson))
            lessons << c.Lesson;
    if (lessons.isEmpty())
        return true;
    // A lesson put in meets orders of other lessons: then every order counts.
    TDatedOrders orders;
    if (!LoadDatedOrders(api, QDate::currentDate(), QDate(), arriving.isEmpty() ? lessons : QList<int>(),
                         orders))
        return false;
    found.Left = orders.Touching(leaving);
    if (arriving.isEmpty() || orders.IsEmpty())
        return true;
    for (const TOrderSwap &s : orders.Swaps)
        for (int lesson : {s.SrcLesson, s.DestLesson})
            if (lesson > 0 && !lessons.contains(lesson))
                lessons << lesson;
    TLessonTeachers teachers;
    if (!LoadLessonTeachers(api, lessons, teachers))
        return false;
    found.Met = orders.Meeting(arriving, teachers).Without(found.Left);
    return true;
}

bool ConfirmOrdersInWay(const TOrdersInWay &found, const QString &lead)
{
    if (found.IsEmpty())
        return true;
    QString text;
    if (!found.Left.IsEmpty())
        text += lead + QStringLiteral("\r\n") + OrderLines(found.Left);
    if (!found.Met.IsEmpty())
        text += S("排入的课时与以下临时调课或代课冲突，同一教师将在同一节课到两处上课：\r\n") +
                OrderLines(found.Met);
    text += S("这些单据不会随课表改变，是否继续？");
    return !ConfirmDeclined(text, 1);
}

bool ConfirmChangeKeepsOrders(TRemoteApi &api, const QList<TLessonAt> &leaving,
                              const QList<TLessonAt> &arriving, const QString &lead)
{
    TOrdersInWay found;
    return FindOrdersInWay(api, leaving, arriving, found) && ConfirmOrdersInWay(found, lead);
}

bool ConfirmLeavingKeepsOrders(TRemoteApi &api, const QList<TLessonAt> &leaving, const QString &lead)
{
    return ConfirmChangeKeepsOrders(api, leaving, {}, lead);
}

bool ConfirmClearKeepsOrders(TRemoteApi &api, const QString &rowsWhere)
{
    TQMemTable rows;
    QString msg;
    DBGetData(rows, S("course.timetable"), QStringLiteral("(%1) and class_hours_id > 0").arg(rowsWhere),
              S("section_period_id,weekly_id,class_hours_id"), msg, true, api.ConnectApi);
    if (!msg.isEmpty())
        return false;
    QList<TLessonAt> leaving;
    for (int r = 0; r < rows.RecordCount(); ++r)
        leaving << TLessonAt{IntAt(rows, r, S("class_hours_id")), IntAt(rows, r, S("section_period_id")),
                             IntAt(rows, r, S("weekly_id"))};
    return ConfirmLeavingKeepsOrders(api, leaving, S("要清除的课时已有以下临时调课或代课："));
}

bool ConfirmRunKeepsOrders(TRemoteApi &api, const QList<int> &classes, const QString &lead,
                           TDatedOrders *named)
{
    if (named)
        *named = TDatedOrders();
    if (classes.isEmpty())
        return true;
    TQMemTable rows;
    QString msg;
    DBGetData(rows, S("course.class.hours"), QStringLiteral("class_id in (%1)").arg(IdList(classes)), S("id"),
              msg, true, api.ConnectApi);
    if (!msg.isEmpty())
        return false;
    QList<int> lessons;
    for (int r = 0; r < rows.RecordCount(); ++r)
        lessons << IntAt(rows, r, S("id"));
    // Without a lesson the read below would take every order.
    TDatedOrders orders;
    if (!lessons.isEmpty() && !LoadDatedOrders(api, QDate::currentDate(), QDate(), lessons, orders))
        return false;
    if (named)
        *named = orders;
    return ConfirmOrdersStay(orders, lead);
}
