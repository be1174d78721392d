/*
 * Compares planned changes with the stored timetable and reports only the clashes they would newly
 * cause. Both finders first load the week through ReadPlanWeek into a TPlanWeek, which indexes
 * lessons by id and by slot and holds the merged classes. FindPlanChangeClashes tests gained
 * teachers, gained places and cut hours, then reads the dated orders if a gained teacher lands on
 * a standing lesson. FindMergeChangeClashes looks for lesson pairs that stop being taught
 * together. PlanClashQuestion turns the findings into the text shown before saving.
 */
#include "coursedata/PlanChangeClashes.h"

#include "core/data/MemRowReaders.h"
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "coursedata/MergeChecks.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <iterator>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

using TSlot = QPair<int, int>; // section_period_id, weekly_id

// A lesson of the stored week: its class, the teachers and places of its
// lines, its slots, and the names the texts use.
struct TWeekLesson {
    int ClassId = 0;
    QString Name; // "初一(1)班 物理"
    QList<int> Teachers;
    QList<int> Places;
    // Sorted by period id and then weekday id, so the clashes of one lesson come out in a steady
    // order.
    QMap<TSlot, int> Slots; // slot -> time type
};

// 0 早读, 1 正课, 2 晚修: the plan's hour fields of a time type.
int HourIndex(int timeType)
{
    // Time type 1 maps to index 0 and 5 to index 2; every other value counts as a regular period.
    return timeType == 1 ? 0 : timeType == 5 ? 2 : 1;
}

const char *const kHourNames[3] = {"早读", "正课", "晚修"};
// The order must match HourIndex and the Hours array of a change, because all of them are read
// with the same index.
const char *const kHourFields[3] = {"morning_weekly_class_hours", "weekly_class_hours",
                                    "evening_weekly_class_hours"};

QString IdList(const QList<int> &ids)
{
    QStringList texts;
    for (int id : ids)
        texts << QString::number(id);
    return texts.join(QLatin1Char(','));
}

// The stored week and the names and figures the checks need, in one request.
struct TPlanWeek {
    QHash<int, TWeekLesson> Lessons;
    // Lists a lesson once per slot, however many rows it has there; the place count depends on
    // this.
    QHash<TSlot, QList<int>> AtSlot; // slot -> lessons there
    QHash<int, QString> Teachers, Places, Weekdays, Periods;
    QHash<int, int> Capacity;     // place -> classes it holds at once (0: no bound)
    QHash<int, QList<int>> Hours; // changed lesson -> its stored three hours
    TMergeOwners Merges;

    QString Slot(const TSlot &s) const { return Weekdays.value(s.second) + Periods.value(s.first); }
    bool TaughtTogether(int a, int b) const
    {
        // Both lookups must succeed first: value() on a missing lesson gives Id 0, so two unmerged
        // lessons would otherwise look like members of one merge.
        return Merges.contains(a) && Merges.contains(b) && Merges.value(a).Id == Merges.value(b).Id;
    }
};

bool ReadPlanWeek(TRemoteApi &api, const QList<int> &changed, TPlanWeek &w, QString &msg)
{
    // Six queries go out in one request. Their order must match the tables passed to Query below,
    // or the results land in the wrong table.
    api.ClearQuery();
    api.AddQueryWhere(S(" schedule_type =2 and class_hours_id > 0 "));
    api.AddQueryModel(S("course.timetable.1"));
    api.AddQueryFields(S("class_hours_id,class_id,section_period_id,weekly_id,time_type,teacher_id,place_id"
                         ",class_complete_name,course_all_name"));
    api.AddQueryWhere(S(" 1=1 "));
    api.AddQueryModel(S("course.teacher"));
    api.AddQueryFields(S("id,name"));
    api.AddQueryWhere(S(" 1=1 "));
    api.AddQueryModel(S("course.place"));
    api.AddQueryFields(S("id,name,class_max_count"));
    api.AddQueryWhere(S(" 1=1 "));
    api.AddQueryModel(S("school.section.weekly"));
    api.AddQueryFields(S("id,name"));
    api.AddQueryWhere(S(" 1=1 "));
    api.AddQueryModel(S("school.section.period"));
    api.AddQueryFields(S("id,name"));
    // With no changed lessons the condition matches nothing. That avoids an empty "in ()" and
    // still keeps the sixth result in its place.
    api.AddQueryWhere(changed.isEmpty() ? S(" 1=0 ") : S(" id in (%1) ").arg(IdList(changed)));
    api.AddQueryModel(S("course.class.hours"));
    api.AddQueryFields(S("id,%1,%2,%3").arg(S(kHourFields[0]), S(kHourFields[1]), S(kHourFields[2])));
    TQMemTable rows, teachers, places, weekdays, periods, hours;
    if (!api.Query({&rows, &teachers, &places, &weekdays, &periods, &hours}, msg, false))
        return false;
    for (int r = 0; r < rows.RecordCount(); ++r) {
        const int lesson = IntAt(rows, r, S("class_hours_id"));
        // A lesson can come in several rows, for instance one per teacher, so the entry is created
        // on first sight and then added to.
        TWeekLesson &l = w.Lessons[lesson];
        l.ClassId = IntAt(rows, r, S("class_id"));
        l.Name = TextAt(rows, r, S("class_complete_name")) + QLatin1Char(' ') +
                 TextAt(rows, r, S("course_all_name"));
        const TSlot slot{IntAt(rows, r, S("section_period_id")), IntAt(rows, r, S("weekly_id"))};
        // Further rows of the lesson in the same slot are skipped here; the time type of the first
        // one stands.
        if (!l.Slots.contains(slot)) {
            l.Slots.insert(slot, IntAt(rows, r, S("time_type")));
            w.AtSlot[slot] << lesson;
        }
        const int teacher = IntAt(rows, r, S("teacher_id"));
        // Ids of 0 mean no teacher, and a repeated teacher is kept once.
        if (teacher > 0 && !l.Teachers.contains(teacher))
            l.Teachers << teacher;
        const int place = IntAt(rows, r, S("place_id"));
        if (place > 0 && !l.Places.contains(place))
            l.Places << place;
    }
    for (int r = 0; r < teachers.RecordCount(); ++r)
        w.Teachers.insert(IntAt(teachers, r, S("id")), TextAt(teachers, r, S("name")));
    for (int r = 0; r < places.RecordCount(); ++r) {
        w.Places.insert(IntAt(places, r, S("id")), TextAt(places, r, S("name")));
        w.Capacity.insert(IntAt(places, r, S("id")), IntAt(places, r, S("class_max_count")));
    }
    for (int r = 0; r < weekdays.RecordCount(); ++r)
        w.Weekdays.insert(IntAt(weekdays, r, S("id")), TextAt(weekdays, r, S("name")));
    for (int r = 0; r < periods.RecordCount(); ++r)
        w.Periods.insert(IntAt(periods, r, S("id")), TextAt(periods, r, S("name")));
    // Appends the three figures in kHourFields order, so index i in Hours matches index i of a
    // change.
    for (int r = 0; r < hours.RecordCount(); ++r)
        for (const char *f : kHourFields)
            w.Hours[IntAt(hours, r, S("id"))] << IntAt(hours, r, S(f));
    // This sends its own request after clearing the query, so it can only follow once the week's
    // request is done.
    return ReadMergeOwners(api, w.Merges, msg);
}

QList<int> Gained(const QList<int> &after, const QList<int> &before)
{
    // Keeps real ids that are new, each once: after 3, 5, 5, 0 and before 3 gives just 5.
    QList<int> out;
    for (int id : after)
        if (id > 0 && !before.contains(id) && !out.contains(id))
            out << id;
    return out;
}

} // namespace

bool FindPlanChangeClashes(TRemoteApi &api, const QList<TPlanLessonChange> &changes, TPlanClashes &found,
                           QString &msg)
{
    found = TPlanClashes();
    msg.clear();
    // Points into `changes`, which stays untouched during the call. If a lesson is listed twice,
    // the last entry is the one found here.
    QHash<int, const TPlanLessonChange *> byLesson;
    for (const TPlanLessonChange &c : changes)
        if (c.Lesson > 0)
            byLesson.insert(c.Lesson, &c);
    // Without a valid lesson id there is nothing to compare, so the call succeeds without a
    // request.
    if (byLesson.isEmpty())
        return true;
    TPlanWeek w;
    if (!ReadPlanWeek(api, byLesson.keys(), w, msg))
        return false;
    // Every lesson as the changes leave it.
    auto teachersAfter = [&](int lesson) {
        // Other lessons are judged by their state after the change as well. If lessons A and B
        // swap teachers in one save, neither is reported against the teacher the other has just
        // given up.
        const TPlanLessonChange *c = byLesson.value(lesson);
        return c ? c->Teachers : w.Lessons.value(lesson).Teachers;
    };
    auto placesAfter = [&](int lesson) {
        const TPlanLessonChange *c = byLesson.value(lesson);
        return c ? c->Places : w.Lessons.value(lesson).Places;
    };

    // The slots where a lesson gains a teacher; they are matched against the dated orders at the
    // end.
    QList<TLessonAt> arriving;
    for (const TPlanLessonChange &c : changes) {
        if (!w.Lessons.contains(c.Lesson))
            continue; // not in the week: nothing stands in the way
        const TWeekLesson &l = w.Lessons.value(c.Lesson);
        // Only gains are tested, so a clash that a kept teacher or place already had is not
        // reported again.
        const QList<int> teachers = Gained(c.Teachers, l.Teachers);
        const QList<int> places = Gained(c.Places, l.Places);
        int standing[3] = {0, 0, 0};
        for (auto it = l.Slots.cbegin(); it != l.Slots.cend(); ++it) {
            const TSlot &slot = it.key();
            // Counts the standing periods by kind for the hours check after the loop.
            ++standing[HourIndex(it.value())];
            if (!teachers.isEmpty())
                arriving << TLessonAt{c.Lesson, slot.first, slot.second};
            for (int other : w.AtSlot.value(slot)) {
                // Members of the same merge are taught as one, so sharing a teacher is no clash.
                if (other == c.Lesson || w.TaughtTogether(other, c.Lesson))
                    continue;
                const TWeekLesson &o = w.Lessons.value(other);
                for (int t : teachers)
                    if (teachersAfter(other).contains(t))
                        found.Week << S("【%1】在【%2】已有【%3】，将同时在两个班上课")
                                          .arg(w.Teachers.value(t), w.Slot(slot), o.Name);
            }
            for (int p : places) {
                // A capacity of 0 means no bound and is let through by the test below.
                const int capacity = w.Capacity.value(p);
                int there = 0;
                for (int other : w.AtSlot.value(slot))
                    if (other != c.Lesson && !w.TaughtTogether(other, c.Lesson) &&
                        placesAfter(other).contains(p))
                        ++there;
                // The lesson itself adds one. With capacity 2, one other lesson gives 2 and fits,
                // while two others give 3 and are reported.
                if (capacity > 0 && there + 1 > capacity)
                    found.Week << S("【%1】在【%2】已满（容纳%3个班），【%4】放不下")
                                      .arg(w.Places.value(p), w.Slot(slot))
                                      .arg(capacity)
                                      .arg(l.Name);
            }
        }
        const QList<int> stored = w.Hours.value(c.Lesson);
        // Reported only if the hours are given, fall below what stands, and are lower than the
        // stored figure. With 5 standing, a cut from 6 to 4 is reported; with 4 stored and 4 given
        // the shortage existed before and is left out. A lesson without stored hours compares with
        // 0 and is never reported.
        for (int i = 0; i < 3; ++i)
            if (c.Hours[i] >= 0 && standing[i] > c.Hours[i] && c.Hours[i] < stored.value(i, 0))
                found.Week << S("【%1】%2已排%3节，修改后只有%4节课时")
                                  .arg(l.Name, S(kHourNames[i]))
                                  .arg(standing[i])
                                  .arg(c.Hours[i]);
    }
    // Different lessons can yield the same text, as it holds names and not ids.
    found.Week.removeDuplicates();
    // No gained teacher on a standing lesson means no order can be newly met, so the orders are
    // not read at all.
    if (arriving.isEmpty())
        return true;

    // Orders from today on that book a teacher the lesson gains where it
    // stands: those the lesson met with its old teachers do not count.
    TDatedOrders orders;
    // The week's clashes are already in `found` if this read fails, so callers must check the
    // return value before using it.
    if (!LoadDatedOrders(api, QDate::currentDate(), QDate(), {}, orders))
        return false;
    if (orders.IsEmpty())
        return true;
    // Two pictures of all lessons in the week with the same classes; only the teachers differ.
    TLessonTeachers before, after;
    for (auto it = w.Lessons.cbegin(); it != w.Lessons.cend(); ++it) {
        before.Classes.insert(it.key(), it.value().ClassId);
        before.Teachers.insert(it.key(), it.value().Teachers);
        after.Teachers.insert(it.key(), teachersAfter(it.key()));
    }
    after.Classes = before.Classes;
    // What the orders meet with the old teachers is taken out of what they meet with the new ones,
    // leaving what the change itself brings.
    found.Orders = orders.Meeting(arriving, after).Without(orders.Meeting(arriving, before));
    return true;
}

bool FindMergeChangeClashes(TRemoteApi &api, const QList<TMergeChange> &changes, TPlanClashes &found,
                            QString &msg)
{
    found = TPlanClashes();
    msg.clear();
    TPlanWeek w;
    // No lesson ids are passed because the stored hours play no part in this check.
    if (!ReadPlanWeek(api, {}, w, msg))
        return false;
    // The merged classes as the changes leave them: the members of each
    // taught together while it is active, none else.
    QSet<int> changed;
    for (const TMergeChange &change : changes)
        changed.insert(change.MergeId);
    // Starts from the stored merges and drops all members of the changed ones. They are added back
    // from the new member lists below, so a lesson taken out of its merge ends up without one.
    TMergeOwners after = w.Merges;
    // erase returns the next entry, so the iterator advances by itself only when the entry is
    // kept.
    for (auto it = after.begin(); it != after.end();)
        it = changed.contains(it.value().Id) ? after.erase(it) : std::next(it);
    // An inactive merge adds no members, which means that switching it off splits all its lessons.
    // A lesson already held by another merge stays with that one.
    for (const TMergeChange &change : changes)
        if (change.Active)
            for (int lesson : change.Lessons)
                if (!after.contains(lesson))
                    after.insert(lesson, {change.MergeId, QString()});
    auto togetherAfter = [&after](int a, int b) {
        // The same guard as in TaughtTogether: a lesson outside every merge must not match another
        // one through the default Id 0.
        return after.contains(a) && after.contains(b) && after.value(a).Id == after.value(b).Id;
    };
    for (auto it = w.AtSlot.cbegin(); it != w.AtSlot.cend(); ++it) {
        const QList<int> &there = it.value();
        // The inner index starts after the outer one, so each pair in a slot is looked at once.
        for (int i = 0; i < there.size(); ++i)
            for (int j = i + 1; j < there.size(); ++j) {
                const int a = there.at(i), b = there.at(j);
                // Only pairs merged before and apart afterwards matter. Cutting a merge of lessons
                // 10, 11 and 12 to 10 and 11 leaves the pairs 10-12 and 11-12 to test.
                if (!w.TaughtTogether(a, b) || togetherAfter(a, b))
                    continue;
                // A split pair clashes for each teacher both lessons share, as that teacher would
                // then stand in two classes at once.
                for (int t : w.Lessons.value(a).Teachers)
                    if (w.Lessons.value(b).Teachers.contains(t))
                        found.Week << S("【%1】在【%2】同时上【%3】和【%4】，拆开合班后将同时在两个班上课")
                                          .arg(w.Teachers.value(t), w.Slot(it.key()), w.Lessons.value(a).Name,
                                               w.Lessons.value(b).Name);
            }
    }
    // The slots come from a hash with no fixed order, so sorting makes the list the same from one
    // call to the next.
    found.Week.sort();
    found.Week.removeDuplicates();
    return true;
}

QString PlanClashQuestion(const TPlanClashes &found)
{
    QString text;
    // Each section appears only if it has entries.
    if (!found.Week.isEmpty()) {
        text += S("修改后的授课计划与已排课表冲突：\r\n");
        for (const QString &line : found.Week)
            text += BulletLine(line);
    }
    if (!found.Orders.IsEmpty()) {
        text += S("修改后的任课教师与以下临时调课或代课冲突，同一教师将在同一节课到两处上课：\r\n");
        for (const QString &line : found.Orders.Describe())
            text += BulletLine(line);
    }
    // The closing question is added in any case, so callers should ask only when IsEmpty() is
    // false.
    text += S("课表和这些单据不会随授课计划改变，是否继续保存？");
    return text;
}
