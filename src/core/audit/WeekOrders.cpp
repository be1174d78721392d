/*
 * Checks the dated orders, swaps and substitutions, against the stored week. ReadDatedLines loads
 * the lines that end today or later, and CheckDatedLines cuts the time from today on into
 * stretches of days under the same swaps. For each stretch the swaps are laid over the stored week
 * in line order, which shows lines whose lesson is no longer where they say; then each date is
 * checked for its substitutions and for teachers booked twice. Findings are collected by key, so
 * one that shows on several dates is given once.
 */
#include "core/audit/WeekOrders.h"

#include "core/audit/WrittenChecks.h"
#include "core/audit/WrittenSql.h"
#include "core/lang/LangText.h"

#include <QByteArray>
#include <QStringList>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace written
{

// Folds a weekly id onto 1 to 7, the range of QDate::dayOfWeek: 3 stays 3, and 10 gives (10 - 1) %
// 7 + 1 = 3. Zero and negative ids give 0, which equals no date's weekday.
int DayOfWeekOf(int weeklyId)
{
    return weeklyId > 0 ? (weeklyId - 1) % 7 + 1 : 0;
}

namespace
{

// Only the first ten characters count, so a time of day after the date is ignored. Text that is no
// such date gives an invalid QDate, which the checks below test for or never match.
QDate DayOf(const QString &text)
{
    return QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
}

QString DayText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

bool ReadDatedLines(TUniConnection &con, const QDate &today, TDatedLines &out, QString &msg)
{
    out = TDatedLines();
    // The day is ours, written as the orders store theirs.
    const QByteArray day = DayText(today).toLatin1();
    // Dates are compared as text, which works because year, month and day stand in falling order
    // with fixed widths. A to_time of today with a time after it is longer than the bare day and
    // so still compares as not before it. The sorting matters too: swaps are applied in the order
    // they are read.
    const QByteArray swaps =
        "select o.from_time, o.to_time, l.src_class_id, l.src_class_hours_id, l.src_weekly_id, "
        "l.src_section_period_id, l.dest_class_hours_id, l.dest_weekly_id, l.dest_section_period_id "
        "from course_timetable_adjust_line l join course_timetable_adjust_order o on o.id=l.order_id "
        "where o.to_time >= '" +
        day + "' order by l.order_id, l.id";
    // The left join keeps a substitution whose lesson row is gone; its class then reads as 0
    // instead of the line dropping out unseen.
    const QByteArray covers =
        "select o.takeover_time, coalesce(h.class_id, 0), l.class_hours_id, l.weekly_id, "
        "l.section_period_id, l.src_teacher_id, l.dest_teacher_id from course_timetable_takeover_line l "
        "join course_timetable_takeover_order o on o.id=l.order_id "
        "left join course_class_hours h on h.id=l.class_hours_id where o.takeover_time >= '" +
        day + "' order by l.order_id, l.id";
    // The second query runs only when the first succeeded. After a failure `out` may hold part of
    // the lines, so it is of use only when this returns true.
    return Each(con, swaps.constData(), msg,
                [&out](const TColumns &r) {
                    // Both lessons come before both cells here, which is why column 6 is read
                    // ahead of columns 4 and 5.
                    out.Swaps.push_back({DayOf(r.Text(0)), DayOf(r.Text(1)), r.Int(2), r.Int(3), r.Int(6),
                                         TCell{r.Int(4), r.Int(5)}, TCell{r.Int(7), r.Int(8)}});
                }) &&
           Each(con, covers.constData(), msg, [&out](const TColumns &r) {
               out.Covers.push_back(
                   {DayOf(r.Text(0)), r.Int(1), r.Int(2), TCell{r.Int(3), r.Int(4)}, r.Int(5), r.Int(6)});
           });
}

namespace
{

using TClassCell = std::pair<int, TCell>;

// The week of one date as its orders leave it: the stored rows with the
// swaps of the date put on them.
class TDatedWeek
{
public:
    explicit TDatedWeek(const TSchool &s)
    {
        for (const TRow &r : s.Rows) {
            FBase[{r.Class, r.Cell}].push_back(r.Lesson);
            FAtCell[r.Cell].push_back(r);
        }
    }

    // Back to the stored week.
    void Reset() { FOver.clear(); }
    // The class holds Dest in Src's cell and Src in Dest's.
    void Apply(const TSwapLine &l)
    {
        // An override replaces all the class holds in the cell. With lesson 5 in Src and 9 in
        // Dest, Src now gives {9} and Dest {5}. A lesson of 0 stores an empty list, which is not
        // the same as no entry: At() then answers that the cell is free instead of falling back to
        // the stored week.
        FOver[{l.Class, l.Src}] = l.DestLesson > 0 ? std::vector<int>{l.DestLesson} : std::vector<int>{};
        FOver[{l.Class, l.Dest}] = l.SrcLesson > 0 ? std::vector<int>{l.SrcLesson} : std::vector<int>{};
    }
    const std::vector<int> &At(int classId, const TCell &cell) const
    {
        // Returned by reference when nothing is stored, so it has to outlive the call. The other
        // references point into the maps: use them before the next Apply or Reset.
        static const std::vector<int> none;
        auto over = FOver.find({classId, cell});
        if (over != FOver.end())
            return over->second;
        auto base = FBase.find({classId, cell});
        return base == FBase.end() ? none : base->second;
    }
    bool Moved(int classId, const TCell &cell) const { return FOver.count({classId, cell}) > 0; }
    // The classes the cell holds a lesson of on the date (some perhaps
    // none any more), and the cells the swaps changed.
    std::set<int> ClassesAt(const TCell &cell) const
    {
        // Both sources are needed: a swap can bring a lesson into a cell where the class has no
        // stored row. Callers still ask At() what the class really holds.
        std::set<int> out;
        if (auto it = FAtCell.find(cell); it != FAtCell.end())
            for (const TRow &r : it->second)
                out.insert(r.Class);
        for (const auto &[key, lessons] : FOver)
            if (key.second == cell)
                out.insert(key.first);
        return out;
    }
    std::vector<TClassCell> MovedCells() const
    {
        std::vector<TClassCell> out;
        for (const auto &[key, lessons] : FOver)
            out.push_back(key);
        return out;
    }
    // The stored row of the lesson at the cell, 0 when none.
    qint64 RowOf(int lesson, const TCell &cell) const
    {
        // Looks at stored rows only, whatever swaps are applied. Of several rows with the lesson
        // in the cell the highest id wins, so the answer does not hang on the order of the rows.
        qint64 row = 0;
        if (auto it = FAtCell.find(cell); it != FAtCell.end())
            for (const TRow &r : it->second)
                if (r.Lesson == lesson)
                    row = std::max(row, r.Id);
        return row;
    }

private:
    std::map<TClassCell, std::vector<int>> FBase, FOver;
    std::map<TCell, std::vector<TRow>> FAtCell;
};

QString SwapText(const TSchool &s, const TSwapLine &l)
{
    // A lesson of 0 or less is a free period; an id the school data does not know is shown by its
    // number, so the text can still be built.
    auto side = [&s](int lesson, const TCell &cell) {
        auto it = s.Lessons.find(lesson);
        const QString course = lesson <= 0             ? GetLangText(QStringLiteral("空堂"))
                               : it == s.Lessons.end() ? GetLangText(QStringLiteral("课时%1")).arg(lesson)
                                                       : it->second.Course;
        return course + QLatin1Char(' ') + s.CellText(cell);
    };
    return GetLangText(QStringLiteral("临时调课 %1~%2 %3 %4 ⇄ %5"))
        .arg(DayText(l.From), DayText(l.To), s.ClassText(l.Class), side(l.SrcLesson, l.Src),
             side(l.DestLesson, l.Dest));
}

QString CoverText(const TSchool &s, const TCoverLine &c)
{
    return GetLangText(QStringLiteral("临时代课 %1 %2"))
        .arg(DayText(c.Day), s.LessonCellText(c.Lesson, c.Cell));
}

QString HeldText(const TSchool &s, const std::vector<int> &lessons)
{
    if (lessons.empty())
        return GetLangText(QStringLiteral("空着"));
    QStringList names;
    for (int l : lessons) {
        auto it = s.Lessons.find(l);
        names << (it == s.Lessons.end() ? s.LessonText(l) : it->second.Course);
    }
    return GetLangText(QStringLiteral("排的是%1")).arg(names.join(QStringLiteral("、")));
}

// A teacher at a cell on a date, and what books them there.
struct TBooking {
    int Teacher = 0;
    // Bookings of one Unit do not clash with each other. Week 0 meets every week; other values
    // meet only their equal.
    int Unit = 0, Lesson = 0, Class = 0, Week = 0;
    int Swap = -1, Cover = -1; // the order line that puts them there, -1 for the stored week
};

class TOrderChecks
{
public:
    // The school data and the lines are held by reference and must outlive this object, while the
    // week index is built from the stored rows once and reused for every stretch.
    TOrderChecks(const TSchool &s, const TDatedLines &lines, const QDate &today)
        : s(s), lines(lines), today(today), week(s)
    {
    }

    std::vector<TOrderFinding> Run()
    {
        CheckSpans();
        // The swaps that apply change only where a span begins or ends, a
        // substitution only on its day: between two such days the week is
        // the same, each weekday read on its first date there.
        std::set<QDate> bounds{today};
        // The last day on which a line still has effect; the walk over the bounds ends there.
        QDate last = today;
        for (const TSwapLine &l : lines.Swaps)
            if (l.From.isValid() && l.To.isValid()) {
                // A swap already under way counts from today. One that runs from day 2 to day 5,
                // with today as day 0, gives the bounds 0, 2 and 6: the stretches are days 0 to 1
                // and 2 to 5, and bound 6 lies past the last day.
                bounds.insert(std::max(l.From, today));
                bounds.insert(l.To.addDays(1));
                last = std::max(last, l.To);
            }
        for (const TCoverLine &c : lines.Covers)
            if (c.Day.isValid()) {
                bounds.insert(c.Day);
                bounds.insert(c.Day.addDays(1));
                last = std::max(last, c.Day);
            }
        for (auto it = bounds.begin(); it != bounds.end() && *it <= last; ++it) {
            const QDate from = *it;
            const QDate next = std::next(it) == bounds.end() ? last.addDays(1) : *std::next(it);
            // Seven days show each weekday once; later weeks of the same stretch would only repeat
            // the same keys.
            CheckStretch(from, std::min(next, from.addDays(7)));
        }
        std::vector<TOrderFinding> out;
        // The map hands the findings out sorted by key. They are moved out of it, so Run is good
        // for one call.
        for (auto &[key, f] : found)
            out.push_back(std::move(f));
        return out;
    }

private:
    void Add(TWeekFindingKind kind, const QString &key, const QString &text, qint64 row,
             std::vector<int> classes)
    {
        // The first date that shows it names it.
        if (found.count(key))
            return;
        TOrderFinding f;
        f.Finding = {kind, key, text, row};
        f.Classes = std::move(classes);
        found.emplace(key, std::move(f));
    }

    // Built from what the line says and not from its row id, so the key survives the line being
    // stored again under another id. Two lines that say the same share one key.
    static QString SwapKey(const TSwapLine &l)
    {
        return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
            .arg(DayText(l.From), DayText(l.To))
            .arg(l.Class)
            .arg(l.SrcLesson)
            .arg(CellKey(l.Src))
            .arg(l.DestLesson)
            .arg(CellKey(l.Dest));
    }

    // A swap changes the days of its span that are its two weekdays: both
    // must be there, or that week the class loses one lesson and has the
    // other twice.
    void CheckSpans()
    {
        for (const TSwapLine &l : lines.Swaps) {
            // A line with an unreadable date or a reversed span applies on no day, so there is no
            // span to check.
            if (!l.From.isValid() || !l.To.isValid() || l.From > l.To)
                continue;
            std::set<int> held;
            // Stops once all seven weekdays are seen, so a span of months costs seven steps. A
            // span from Monday to Wednesday holds {1, 2, 3}: a swap between weekdays 2 and 5 then
            // lacks 5.
            for (QDate d = l.From; d <= l.To && held.size() < 7; d = d.addDays(1))
                held.insert(d.dayOfWeek());
            QStringList missing;
            for (const TCell &c : {l.Src, l.Dest}) {
                const int dow = DayOfWeekOf(c.Day);
                const QString name = s.AllDays.count(c.Day)
                                         ? s.AllDays.at(c.Day)
                                         : GetLangText(QStringLiteral("工作日%1")).arg(c.Day);
                // When both cells lie on the same missing day, it is named once.
                if (!held.count(dow) && !missing.contains(name))
                    missing << name;
            }
            if (missing.isEmpty())
                continue;
            Add(TWeekFindingKind::OrderSpan, AuditKey("orderspan", {SwapKey(l)}),
                GetLangText(QStringLiteral("%1：调课日期中没有%2，这一周的课会少一节、多一节"))
                    .arg(SwapText(s, l), missing.join(QStringLiteral("、"))),
                week.RowOf(l.SrcLesson, l.Src), {l.Class});
        }
    }

    // The days from `from` up to `end` (a week at most) share their swaps.
    void CheckStretch(const QDate &from, const QDate &end)
    {
        // Each stretch starts from the stored week, or swaps that ended earlier would still be in
        // force.
        week.Reset();
        std::vector<int> applied;
        for (int i = 0; i < int(lines.Swaps.size()); ++i) {
            const TSwapLine &l = lines.Swaps[size_t(i)];
            // Testing the first day is enough: every span start and every day after a span end is
            // a bound, so a swap that covers this day covers the whole stretch.
            if (!l.From.isValid() || !l.To.isValid() || !(l.From <= from && from <= l.To))
                continue;
            // Each line finds its lessons where the lines before it left them.
            const TCell *cells[] = {&l.Src, &l.Dest};
            const int lessons[] = {l.SrcLesson, l.DestLesson};
            for (int side = 0; side < 2; ++side) {
                const std::vector<int> &held = week.At(l.Class, *cells[side]);
                // A side with a lesson needs it among those held; a side without one needs the
                // cell to be empty, since anything there would be overwritten by the swap.
                const bool there = lessons[side] > 0
                                       ? std::find(held.begin(), held.end(), lessons[side]) != held.end()
                                       : held.empty();
                if (there)
                    continue;
                Add(TWeekFindingKind::OrderStale,
                    AuditKey("orderstale", {QStringLiteral("swap"), SwapKey(l)}),
                    GetLangText(QStringLiteral("%1：%2 %3现在%4"))
                        .arg(SwapText(s, l), s.ClassText(l.Class), s.CellText(*cells[side]),
                             HeldText(s, held)),
                    week.RowOf(lessons[side], *cells[side]), {l.Class});
                // Both sides would give the same key, so the first one that fails speaks for the
                // line.
                break;
            }
            // A stale line is applied as well, so that the lines after it and the bookings are
            // judged with every order in force. Overrides are kept by cell, and a cell carries its
            // day, so one pass serves all dates of the stretch.
            week.Apply(l);
            applied.push_back(i);
        }
        for (QDate d = from; d < end; d = d.addDays(1))
            CheckDate(d, applied);
    }

    void CheckDate(const QDate &date, const std::vector<int> &swaps)
    {
        std::vector<int> covers;
        for (int i = 0; i < int(lines.Covers.size()); ++i)
            if (lines.Covers[size_t(i)].Day == date)
                covers.push_back(i);
        // Substitutions are looked up after the swaps: where a swap has put lesson 9 in place of
        // 5, a substitution for 5 in that cell is stale and one for 9 is not.
        for (int i : covers) {
            const TCoverLine &c = lines.Covers[size_t(i)];
            const std::vector<int> &held = week.At(c.Class, c.Cell);
            if (std::find(held.begin(), held.end(), c.Lesson) != held.end())
                continue;
            Add(TWeekFindingKind::OrderStale,
                AuditKey("orderstale",
                         {QStringLiteral("cover"), DayText(c.Day), QString::number(c.Lesson), CellKey(c.Cell),
                          QString::number(c.SrcTeacher), QString::number(c.DestTeacher)}),
                GetLangText(QStringLiteral("%1：%2 %3现在%4"))
                    .arg(CoverText(s, c), s.ClassText(c.Class), s.CellText(c.Cell), HeldText(s, held)),
                0, {c.Class});
        }
        // The cells an order puts a teacher in that day.
        std::set<TCell> cells;
        // The overrides cover all the weekdays of the stretch, so only the cells that fall on this
        // date's weekday are taken. Cells no order touches are not looked at.
        for (const TClassCell &moved : week.MovedCells())
            if (DayOfWeekOf(moved.second.Day) == date.dayOfWeek())
                cells.insert(moved.second);
        for (int i : covers)
            if (lines.Covers[size_t(i)].DestTeacher > 0)
                cells.insert(lines.Covers[size_t(i)].Cell);
        for (const TCell &cell : cells)
            CheckBookings(date, cell, covers, swaps);
    }

    // The swap of the date that put the class's lesson in the cell.
    int SwapAt(const std::vector<int> &swaps, int classId, const TCell &cell) const
    {
        // When several swaps touch the cell, the last one applied wrote what it holds now. The
        // indexes come in the order of applying, so the last match is that one.
        int last = -1;
        for (int i : swaps) {
            const TSwapLine &l = lines.Swaps[size_t(i)];
            if (l.Class == classId && (l.Src == cell || l.Dest == cell))
                last = i;
        }
        return last;
    }

    void CheckBookings(const QDate &date, const TCell &cell, const std::vector<int> &covers,
                       const std::vector<int> &swaps)
    {
        std::vector<TBooking> booked;
        for (int classId : week.ClassesAt(cell)) {
            const int swap = week.Moved(classId, cell) ? SwapAt(swaps, classId, cell) : -1;
            for (int lesson : week.At(classId, cell)) {
                auto it = s.Lessons.find(lesson);
                // An unknown lesson has no teachers to book.
                if (it == s.Lessons.end())
                    continue;
                for (const TLine &line : it->second.Lines) {
                    // A substitute takes the replaced teacher's place.
                    const bool replaced = std::any_of(covers.begin(), covers.end(), [&](int i) {
                        // Only a line that names a substitute frees the teacher; with DestTeacher
                        // at 0 the replaced teacher stays booked.
                        const TCoverLine &c = lines.Covers[size_t(i)];
                        return c.Lesson == lesson && c.Cell == cell && c.DestTeacher > 0 &&
                               c.SrcTeacher == line.Teacher;
                    });
                    if (!replaced)
                        booked.push_back(
                            {line.Teacher, s.UnitOf(lesson), lesson, classId, line.Week, swap, -1});
                }
            }
        }
        // Substitutes are booked from the order itself, even if its lesson is no longer in the
        // cell, and with week 0, so they meet lessons of any week.
        for (int i : covers) {
            const TCoverLine &c = lines.Covers[size_t(i)];
            if (c.Cell == cell && c.DestTeacher > 0)
                booked.push_back({c.DestTeacher, s.UnitOf(c.Lesson), c.Lesson, c.Class, 0, -1, i});
        }
        // Sorting brings the bookings of one teacher together, so the inner loop below can stop at
        // the next teacher. Being stable, it keeps the order of collection within a teacher, and
        // with it the wording of the findings.
        std::stable_sort(booked.begin(), booked.end(),
                         [](const TBooking &a, const TBooking &b) { return a.Teacher < b.Teacher; });
        for (size_t a = 0; a < booked.size(); ++a)
            for (size_t b = a + 1; b < booked.size() && booked[b].Teacher == booked[a].Teacher; ++b) {
                const TBooking &x = booked[a], &y = booked[b];
                // Two lessons that both stand as stored are no matter of the dated orders, so at
                // least one of the pair must come from an order.
                const bool byOrder = x.Swap >= 0 || x.Cover >= 0 || y.Swap >= 0 || y.Cover >= 0;
                // Weeks 1 and 2 never meet, while 0 and 2 do.
                const bool meet = x.Week == 0 || y.Week == 0 || x.Week == y.Week;
                if (!byOrder || !meet || x.Unit == y.Unit)
                    continue;
                // The smaller id goes first in the key, so the pair has one key whichever of the
                // two was booked first.
                const int low = std::min(x.Lesson, y.Lesson), high = std::max(x.Lesson, y.Lesson);
                // One of the two is by an order, as tested above, so the chosen booking has a
                // valid index in Cover or else in Swap.
                const TBooking &order = x.Swap >= 0 || x.Cover >= 0 ? x : y;
                const QString by = order.Cover >= 0 ? CoverText(s, lines.Covers[size_t(order.Cover)])
                                                    : SwapText(s, lines.Swaps[size_t(order.Swap)]);
                // The key leaves out the date, so the same double booking on later dates adds
                // nothing. The row is 0 when neither lesson is stored in this cell, as when both
                // were brought there by orders.
                Add(TWeekFindingKind::OrderTeacher,
                    AuditKey("orderteacher", {QStringLiteral("t%1").arg(x.Teacher), CellKey(cell),
                                              QString::number(low), QString::number(high)}),
                    GetLangText(QStringLiteral("%1 %2：教师%3同时在%4和%5上课（%6）"))
                        .arg(DayText(date), s.CellText(cell), s.TeacherText(x.Teacher),
                             s.LessonText(x.Lesson), s.LessonText(y.Lesson), by),
                    std::max(week.RowOf(x.Lesson, cell), week.RowOf(y.Lesson, cell)), {x.Class, y.Class});
            }
    }

    const TSchool &s;
    const TDatedLines &lines;
    const QDate today;
    TDatedWeek week;
    // By key: it drops repeats and gives the findings their order.
    std::map<QString, TOrderFinding> found;
};

} // namespace

std::vector<TOrderFinding> CheckDatedLines(const TSchool &s, const TDatedLines &lines, const QDate &today)
{
    // Without orders there is nothing to check, and the index over all stored rows is not built.
    if (lines.Swaps.empty() && lines.Covers.empty())
        return {};
    return TOrderChecks(s, lines, today).Run();
}

} // namespace written
