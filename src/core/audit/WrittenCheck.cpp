/*
 * Checks a week of lessons, as read from the database, against its plan and its rules, and gathers
 * what breaks them into one report. CheckWrittenWeek fills a TSchool, then passes it to one check
 * after another, and they add their violations to the same TWrittenReport. A failed read leaves
 * its text in Error, and a final sort groups the findings by rule. The clash, plan, merged and
 * place checks also give a finding a key built from ids, a translated sentence, the highest row id
 * involved and its classes; the block and daily cap checks give only an amount and a text.
 */
#include "core/audit/WrittenCheck.h"

#include "core/audit/WrittenChecks.h"
#include "core/lang/LangText.h"

#include <QStringList>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <utility>

namespace written
{

const char *RuleName(TRule rule)
{
    // The switch has no default, so a compiler that warns of unhandled enumerators can point out a
    // rule added without a name.
    switch (rule) {
    case TRule::Forbidden:
        return "forbidden";
    case TRule::DailyCap:
        return "overcap";
    case TRule::Clash:
        return "clash";
    case TRule::Block:
        return "blocks";
    case TRule::Merged:
        return "merged";
    case TRule::Place:
        return "place";
    case TRule::Fixed:
        return "fixed";
    case TRule::Mutex:
        return "mutex";
    case TRule::Limit:
        return "limit";
    case TRule::Extra:
        return "extra";
    case TRule::FixedShort:
        return "fixedshort";
    case TRule::Clump:
        return "clumps";
    }
    return "?";
}

int TWrittenReport::Count(TRule rule) const
{
    // Sums amounts, not entries: one clash of three lessons in a class's cell has amount 2 and
    // adds 2 here.
    int n = 0;
    for (const TViolation &v : Violations)
        if (v.Rule == rule)
            n += v.Amount;
    return n;
}

bool TWrittenReport::Clean() const
{
    // Clumps alone leave a week clean. A failed read does not, even with no violations listed,
    // because some checks may not have run.
    return Error.isEmpty() && std::all_of(Violations.begin(), Violations.end(),
                                          [](const TViolation &v) { return v.Rule == TRule::Clump; });
}

QString TWrittenReport::Counts() const
{
    // Walks the rule numbers from 0, so the enumerators must run without gaps up to kRuleCount. A
    // rule whose check was switched off reads 0, just like one that found nothing.
    QStringList parts;
    for (int r = 0; r < kRuleCount; ++r)
        parts << QStringLiteral("%1 %2").arg(QLatin1String(RuleName(TRule(r)))).arg(Count(TRule(r)));
    return parts.join(QLatin1Char(' '));
}

QString TWrittenReport::Text() const
{
    QString text;
    if (!Error.isEmpty())
        text += QStringLiteral("read failed: %1\n").arg(Error);
    // Giving both arguments in one call fills the markers in a single pass, so a percent sign and
    // digit inside a violation's text stay as they are.
    for (const TViolation &v : Violations)
        text += QStringLiteral("%1: %2\n").arg(QLatin1String(RuleName(v.Rule)), v.Text);
    return text;
}

// When the first read fails, the report has an error and no findings. A later failure keeps what
// was found before it, so a caller must look at Error before taking a short list for the whole
// result.
TWrittenReport CheckWrittenWeek(TUniConnection &con, const TRunRules &rules)
{
    TWrittenReport report;
    TSchool s;
    QString msg;
    if (!s.Read(con, msg)) {
        report.Error = msg;
        return report;
    }
    // This must come before the checks: CheckPlan and PlanFilled both count the rows in OffGrid,
    // and emptying it here leaves those rows out of both.
    if (!rules.OffCalendar)
        s.OffGrid.clear();
    CheckPlan(s, report);
    CheckClashes(s, report);
    CheckBlocks(s, rules, report);
    CheckDailyCap(s, report);
    CheckMerged(s, report, rules.StoredWeek);
    CheckPlaces(s, report);
    if (rules.Fixed)
        CheckFixed(s, report, rules.StoredWeek);
    // The checks below wait for this read. If it fails, the mutex and limit checks are skipped
    // too, and the report carries its message.
    TForbiddenCells forbidden;
    if (!ReadForbidden(con, s, rules, forbidden, msg)) {
        report.Error = msg;
    } else {
        CheckForbidden(s, forbidden, report);
        if (rules.Fixed)
            CheckFixedShort(s, forbidden, report);
        if (!rules.DailyDuplicate)
            CheckClumps(s, forbidden, rules, report);
        // The short circuit stops at the first failure: when CheckMutex fails, CheckLimits does
        // not run, so msg still holds the text of the failure that is reported.
        if ((rules.Mutex && !CheckMutex(con, s, report, msg)) ||
            (rules.Limits && !CheckLimits(con, s, report, msg)))
            report.Error = msg;
    }
    // Being stable, the sort keeps the order in which the checks found the violations of one rule.
    // The order of the enumerators sets the order of the rules in Text.
    std::stable_sort(report.Violations.begin(), report.Violations.end(),
                     [](const TViolation &a, const TViolation &b) { return a.Rule < b.Rule; });
    return report;
}

// ---- the week's own rules ------------------------------------------------------

namespace
{

// Two lines of one teacher meet unless one runs in odd weeks and the other
// in even ones.
bool WeeksMeet(int a, int b)
{
    // Week 0 is every week, 1 the odd ones and 2 the even ones: 0 meets 2, and 1 meets 1, but 1
    // does not meet 2.
    return a == 0 || b == 0 || a == b;
}

// who names the lesson or group; it is asked only for a broken block's text.
template <class FWho>
void AddBrokenBlocks(const TSchool &s, const FWho &who, const std::vector<TCell> &lessonCells, int type,
                     const TBlocks &want, bool acrossBreaks, TWrittenReport &report)
{
    // A block of one period cannot be broken, so only lengths from 2 up are checked.
    if (want.Count <= 0 || want.Length <= 1)
        return;
    // WholeBlocks compares neighbours in the list, so the cells must first be narrowed to one kind
    // and put in order of day and period.
    const std::vector<TCell> cells = CellsOfType(s, lessonCells, type);
    const int whole = WholeBlocks(s, cells, want.Length, acrossBreaks);
    if (whole >= want.Count)
        return;
    QStringList where;
    for (const TCell &c : cells)
        where << s.CellName(c);
    // The amount is the number of blocks missing: with 3 wanted and 1 whole it is 2. Whole blocks
    // beyond the wanted number are not reported here.
    report.Violations.push_back({TRule::Block, want.Count - whole,
                                 QStringLiteral("%1: %2 of %3 blocks of %4 whole (%5)")
                                     .arg(who())
                                     .arg(whole)
                                     .arg(want.Count)
                                     .arg(want.Length)
                                     .arg(where.join(QStringLiteral(", ")))});
}

QString Who(const TLesson &l)
{
    return QStringLiteral("%1 %2 %3").arg(l.ClassName, l.Course, l.Teachers);
}

// The cells where every member of a group stands.
std::vector<TCell> CommonCells(const TSchool &s, const TGroup &g)
{
    // Starts from the first member's cells and strikes out those another member lacks: cells A, B
    // against B, C leave B. The group must have at least one member, and its members must be among
    // the lessons, or at() throws.
    std::vector<TCell> common = s.Lessons.at(g.Members.front()).Cells;
    for (int m : g.Members) {
        const std::vector<TCell> &own = s.Lessons.at(m).Cells;
        std::erase_if(common,
                      [&own](const TCell &c) { return std::find(own.begin(), own.end(), c) == own.end(); });
    }
    return common;
}

} // namespace

std::vector<TCell> CellsOfType(const TSchool &s, const std::vector<TCell> &cells, int type)
{
    // Carries the period's place in the day beside the cell, so that sorting needs no further
    // lookups in the grid.
    struct TKeyed {
        int Day, Order;
        TCell Cell;
    };
    std::vector<TKeyed> keyed;
    // PeriodAt gives a negative index for a period the grid does not have. The test for that must
    // stand before the index is used, and such cells are dropped.
    for (const TCell &c : cells)
        if (const int at = s.Grid.PeriodAt(c.Period); at >= 0 && s.Grid.PeriodType[size_t(at)] == type)
            keyed.push_back({c.Day, s.Grid.PeriodOrder[size_t(at)], c});
    // Sorts by the period's order, not its id, since ids need not follow the course of the day.
    std::sort(keyed.begin(), keyed.end(), [](const TKeyed &a, const TKeyed &b) {
        return std::pair(a.Day, a.Order) < std::pair(b.Day, b.Order);
    });
    std::vector<TCell> out;
    out.reserve(keyed.size());
    for (const TKeyed &k : keyed)
        out.push_back(k.Cell);
    return out;
}

int WholeBlocks(const TSchool &s, const std::vector<TCell> &sorted, int length, bool acrossBreaks)
{
    // Expects cells in the order CellsOfType gives. Blocks are counted greedily from the start of
    // each run of joined periods, and no period serves two blocks.
    int whole = 0, run = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
        const bool joins = i > 0 && sorted[i].Day == sorted[i - 1].Day &&
                           s.Joins(sorted[i - 1].Period, sorted[i].Period, acrossBreaks);
        // With length 2, four joined periods take run through 1, 2, 1, 2 and give two blocks,
        // since run falls back to 0 after each whole one. A fifth period would start a third block
        // and leave it unfinished.
        run = joins ? run + 1 : 1;
        if (run == length) {
            ++whole;
            run = 0;
        }
    }
    return whole;
}

// A class holds one lesson a cell, its own; a teacher teaches one lesson a
// cell, a merged group counting as one and odd and even weeks apart.
void CheckClashes(const TSchool &s, TWrittenReport &report)
{
    // One entry for each line of a lesson at each cell it stands in. Unit tells which entries
    // count as the same teaching.
    struct TTaught {
        int Teacher;
        TCell Cell;
        int Unit, Week, Lesson, Class;
        qint64 Row;
    };
    std::vector<TTaught> taught;
    for (const TRow &r : s.Rows) {
        auto it = s.Lessons.find(r.Lesson);
        if (it == s.Lessons.end())
            continue;
        // A row in the wrong class is reported and still goes on to the teacher check below,
        // because its teachers are booked at that cell all the same.
        if (it->second.Class != r.Class) {
            TViolation v{
                TRule::Clash, 1,
                QStringLiteral("%1 stands in class %2's cell").arg(s.Where(r.Lesson, r.Cell)).arg(r.Class)};
            // The word "of" keeps this key apart from that of several lessons in one cell. Class
            // 12, day 1, period 3 and lesson 45 give "clash|12|d1p3|of|45".
            v.Key = AuditKey("clash", {QString::number(r.Class), CellKey(r.Cell), QStringLiteral("of"),
                                       QString::number(r.Lesson)});
            v.Said = GetLangText(QStringLiteral("%1 %2：排的是%3，不是本班的课"))
                         .arg(s.ClassText(r.Class), s.CellText(r.Cell), s.LessonText(r.Lesson));
            v.Row = r.Id;
            v.Classes = {r.Class, it->second.Class};
            report.Violations.push_back(std::move(v));
        }
        // Members of a merged group share the negated group id, so their common teacher does not
        // clash with himself. The sign keeps group 7 apart from lesson 7, given that ids are
        // positive.
        const int unit = it->second.Group ? -it->second.Group : r.Lesson;
        for (const TLine &line : it->second.Lines)
            taught.push_back({line.Teacher, r.Cell, unit, line.Week, r.Lesson, r.Class, r.Id});
    }
    // The rows stand by class and cell: a class's cell is one run of them.
    auto sameCell = [&s](size_t a, size_t b) {
        return s.Rows[a].Class == s.Rows[b].Class && s.Rows[a].Cell == s.Rows[b].Cell;
    };
    // Relies on the order of s.Rows: rows of one class and cell that were not adjacent would be
    // judged as separate cells. The inner loop takes in at least row i, so j moves on each time.
    for (size_t i = 0, j; i < s.Rows.size(); i = j) {
        int lessons = 0;
        std::vector<int> ids;
        QStringList courses;
        qint64 row = 0;
        for (j = i; j < s.Rows.size() && sameCell(i, j); ++j) {
            row = std::max(row, s.Rows[j].Id);
            // Looks back only within the current run, so a lesson with several rows in the cell
            // counts once: lessons 5, 5, 8 make two lessons and an amount of 1. Odd and even weeks
            // play no part here.
            if (std::none_of(s.Rows.begin() + long(i), s.Rows.begin() + long(j),
                             [&](const TRow &r) { return r.Lesson == s.Rows[j].Lesson; })) {
                ++lessons;
                ids.push_back(s.Rows[j].Lesson);
                auto l = s.Lessons.find(s.Rows[j].Lesson);
                courses << (l == s.Lessons.end() ? s.LessonText(s.Rows[j].Lesson) : l->second.Course);
            }
        }
        if (lessons <= 1)
            continue;
        const TRow &r = s.Rows[i];
        TViolation v{TRule::Clash, lessons - 1,
                     QStringLiteral("class %1 holds %2 lessons at %3")
                         .arg(r.Class)
                         .arg(lessons)
                         .arg(s.CellName(r.Cell))};
        v.Key = AuditKey("clash", {QString::number(r.Class), CellKey(r.Cell), IdsKey(ids)});
        v.Said = GetLangText(QStringLiteral("%1 %2：同时排了%3"))
                     .arg(s.ClassText(r.Class), s.CellText(r.Cell), courses.join(QStringLiteral("、")));
        v.Row = row;
        v.Classes = {r.Class};
        report.Violations.push_back(std::move(v));
    }
    // Brings the entries of one teacher at one cell together, which the loop below needs to find
    // them as one run.
    std::stable_sort(taught.begin(), taught.end(), [](const TTaught &a, const TTaught &b) {
        return std::tie(a.Teacher, a.Cell) < std::tie(b.Teacher, b.Cell);
    });
    for (size_t i = 0, end; i < taught.size(); i = end) {
        for (end = i; end < taught.size() && taught[end].Teacher == taught[i].Teacher &&
                      taught[end].Cell == taught[i].Cell;
             ++end) {
        }
        // Compares each pair in the run, so three separate lessons of one teacher that all meet
        // give three violations, each with its own key.
        for (size_t a = i; a < end; ++a)
            for (size_t b = a + 1; b < end; ++b) {
                const TTaught &x = taught[a], &y = taught[b];
                // Entries of one unit are one teaching, such as two lines of a lesson or two
                // members of a group.
                if (x.Unit == y.Unit || !WeeksMeet(x.Week, y.Week))
                    continue;
                TViolation v{TRule::Clash, 1,
                             QStringLiteral("teacher %1 teaches two lessons at once: %2 and %3")
                                 .arg(x.Teacher)
                                 .arg(s.Where(x.Lesson, x.Cell), s.Where(y.Lesson, x.Cell))};
                // Each side by its lesson and the week of its line, the
                // smaller first: the pair is one key whichever is read first.
                QString sides[2] = {QStringLiteral("%1w%2").arg(x.Lesson).arg(x.Week),
                                    QStringLiteral("%1w%2").arg(y.Lesson).arg(y.Week)};
                if (std::pair(y.Lesson, y.Week) < std::pair(x.Lesson, x.Week))
                    std::swap(sides[0], sides[1]);
                // Lesson 9 in every week and lesson 4 in odd weeks, for teacher 3 on day 1 at
                // period 2, give "clash|t3|d1p2|4w1|9w0". The "t" keeps a teacher's id from being
                // read as a class's.
                v.Key = AuditKey("clash",
                                 {QStringLiteral("t%1").arg(x.Teacher), CellKey(x.Cell), sides[0], sides[1]});
                // Both sides can belong to one class, and then the sentence names the other
                // lesson, as repeating the class would not tell them apart.
                v.Said = GetLangText(QStringLiteral("%1：教师%2同时在%3上课"))
                             .arg(s.LessonCellText(x.Lesson, x.Cell), s.TeacherText(x.Teacher),
                                  y.Class == x.Class ? s.LessonText(y.Lesson) : s.ClassText(y.Class));
                v.Row = std::max(x.Row, y.Row);
                v.Classes = {x.Class, y.Class};
                report.Violations.push_back(std::move(v));
            }
    }
}

// Each lesson stands in as many periods of each kind as it plans, no more;
// its rows on a day or period the calendar dropped count too, since they
// come back with it.
void CheckPlan(const TSchool &s, TWrittenReport &report)
{
    // Stays empty when the caller has cleared OffGrid. Rows whose period has no former kind are
    // left out.
    std::map<std::pair<int, int>, int> offGrid; // (lesson, kind) → rows
    for (const TRow &r : s.OffGrid)
        if (const int t = s.FormerTypeOf(r.Cell.Period); t >= 0)
            ++offGrid[{r.Lesson, t}];
    for (const auto &[id, l] : s.Lessons)
        for (int t = 0; t < kTypes; ++t) {
            const int onGrid = int(std::count_if(
                l.Cells.begin(), l.Cells.end(), [&s, t](const TCell &c) { return s.TypeOf(c.Period) == t; }));
            report.Planned += l.Planned[t];
            // Capped at the plan, so that a surplus in one lesson cannot hide a shortfall in
            // another: 5 placed of 4 planned adds 4. Rows off the grid add nothing to this total.
            report.Placed += std::min(onGrid, l.Planned[t]);
            auto off = offGrid.find({id, t});
            // With 4 planned, 4 on the grid and 1 off it, 5 are placed and the amount is 1. Too
            // few periods is no violation here; it shows only as Placed below Planned.
            const int placed = onGrid + (off == offGrid.end() ? 0 : off->second);
            if (placed <= l.Planned[t])
                continue;
            TViolation v{TRule::Extra, placed - l.Planned[t],
                         QStringLiteral("%1: %2 periods placed, %3 planned")
                             .arg(Who(l))
                             .arg(placed)
                             .arg(l.Planned[t])};
            // Both counts are part of the key, so the finding gets a new key when the surplus or
            // the plan changes.
            v.Key = AuditKey("extra", {QString::number(id), QString::number(t), QString::number(placed),
                                       QString::number(l.Planned[t])});
            // Indexed by kind, so the names must stand in the order of the kind numbers.
            static const char *const kinds[kTypes] = {"早读", "正课", "晚修"};
            v.Said = GetLangText(QStringLiteral("%1：%2每周%3节，课表中排了%4节"))
                         .arg(s.LessonText(id), GetLangText(QString::fromUtf8(kinds[t])))
                         .arg(l.Planned[t])
                         .arg(placed);
            // Finds the highest row id among the rows counted above. A row on the grid is judged
            // by its period's present kind, one off the grid by its former kind, the same way as
            // in the counts.
            for (const std::vector<TRow> *rows : {&s.Rows, &s.OffGrid})
                for (const TRow &r : *rows)
                    if (r.Lesson == id &&
                        (rows == &s.Rows ? s.TypeOf(r.Cell.Period) : s.FormerTypeOf(r.Cell.Period)) == t)
                        v.Row = std::max(v.Row, r.Id);
            v.Classes = {l.Class};
            report.Violations.push_back(std::move(v));
        }
}

// A block (连堂) stands whole: its periods follow one another on one day
// within one part of the day (across the lunch break only when the run
// allows it). A lesson keeps its own blocks; a merged group its group's, in
// the cells all its members share.
void CheckBlocks(const TSchool &s, const TRunRules &rules, TWrittenReport &report)
{
    // Lessons in a group are passed over here, as the group's blocks are checked once for all its
    // members below.
    for (const auto &[id, l] : s.Lessons)
        if (!l.Group)
            for (int t = 0; t < kTypes; ++t)
                AddBrokenBlocks(
                    s, [&l] { return Who(l); }, l.Cells, t, l.Blocks[t], rules.BlocksAcrossBreaks, report);
    for (const auto &[id, g] : s.Groups) {
        // A block that one member does not fully attend is not whole, even if the others hold all
        // its periods.
        const std::vector<TCell> common = CommonCells(s, g);
        auto who = [&s, &g, id = id] {
            return QStringLiteral("merged group %1 (%2)").arg(id).arg(Who(s.Lessons.at(g.Members[0])));
        };
        for (int t = 0; t < kTypes; ++t)
            AddBrokenBlocks(s, who, common, t, g.Blocks[t], rules.BlocksAcrossBreaks, report);
    }
}

// A lesson takes at most two periods of a kind on one day, or its longest
// block where that is longer.
int DailyCapOf(const TSchool &s, const TLesson &l)
{
    // There is one cap for all kinds: a block of 4 in one kind allows 4 periods a day in the
    // others too. A block length with a count of 0 does not raise it.
    int cap = 2;
    for (int t = 0; t < kTypes; ++t) {
        if (l.Blocks[t].Count > 0)
            cap = std::max(cap, l.Blocks[t].Length);
        if (l.Group && s.Groups.at(l.Group).Blocks[t].Count > 0)
            cap = std::max(cap, s.Groups.at(l.Group).Blocks[t].Length);
    }
    return cap;
}

void CheckDailyCap(const TSchool &s, TWrittenReport &report)
{
    for (const auto &[id, l] : s.Lessons) {
        const int cap = DailyCapOf(s, l);
        std::vector<std::pair<std::pair<int, int>, int>> perDay; // (day, kind) → periods
        for (const TCell &c : l.Cells) {
            // Kinds are counted apart, so two periods of one kind and two of another on the same
            // day both stay within a cap of 2.
            const std::pair key(c.Day, s.TypeOf(c.Period));
            auto it =
                std::find_if(perDay.begin(), perDay.end(), [&key](const auto &e) { return e.first == key; });
            if (it == perDay.end())
                perDay.push_back({key, 1});
            else
                ++it->second;
        }
        // Sorted so that a lesson's violations come out by day and then by kind, whatever the
        // order of its cells.
        std::sort(perDay.begin(), perDay.end());
        for (const auto &[key, n] : perDay)
            if (n > cap)
                report.Violations.push_back(
                    {TRule::DailyCap, n - cap,
                     QStringLiteral("%1: %2 periods on %3, at most %4")
                         .arg(Who(l))
                         .arg(n)
                         .arg(s.Days.count(key.first) ? s.Days.at(key.first) : QString::number(key.first))
                         .arg(cap)});
    }
}

// Members of a merged group stand in the same cells: a cell where some but
// not all of them stand is one violation.
bool PlanFilled(const TSchool &s, int lesson, int kind)
{
    // Tells whether a lesson has no periods of this kind left to place. An unknown lesson or a
    // kind out of range gives false, and the range test must come before Planned is indexed.
    auto it = s.Lessons.find(lesson);
    if (it == s.Lessons.end() || kind < 0 || kind >= kTypes)
        return false;
    int placed = int(std::count_if(it->second.Cells.begin(), it->second.Cells.end(),
                                   [&s, kind](const TCell &c) { return s.TypeOf(c.Period) == kind; }));
    // Rows off the grid count as placed, as they do in CheckPlan.
    for (const TRow &r : s.OffGrid)
        if (r.Lesson == lesson && s.FormerTypeOf(r.Cell.Period) == kind)
            ++placed;
    return placed >= it->second.Planned[kind];
}

void CheckMerged(const TSchool &s, TWrittenReport &report, bool mayWait)
{
    for (const auto &[id, g] : s.Groups) {
        // Lists, for each cell, the members standing there, but only in kinds the group must
        // share. Periods of other kinds may differ between members.
        std::map<TCell, std::vector<int>> present;
        for (int m : g.Members)
            for (const TCell &c : s.Lessons.at(m).Cells)
                if (const int t = s.TypeOf(c.Period); t >= 0 && g.Required[t] > 0)
                    present[c].push_back(m);
        for (const auto &[cell, members] : present) {
            if (members.size() == g.Members.size())
                continue;
            const int kind = s.TypeOf(cell.Period);
            // For a stored week, a gap is passed over while each absent member still has periods
            // of this kind to place, since it may yet be put here. If lesson 9 is absent with 4 of
            // 5 placed, nothing is reported; with 5 of 5 placed elsewhere, the gap is a violation.
            if (mayWait && std::all_of(g.Members.begin(), g.Members.end(), [&](int m) {
                    return std::find(members.begin(), members.end(), m) != members.end() ||
                           !PlanFilled(s, m, kind);
                }))
                continue;
            QStringList missing, missingSaid;
            std::vector<int> classes;
            // The class is noted before the members present are skipped, so the finding involves
            // the classes of the whole group, not just the missing ones.
            for (int m : g.Members) {
                classes.push_back(s.Lessons.at(m).Class);
                if (std::find(members.begin(), members.end(), m) != members.end())
                    continue;
                missing << s.Lessons.at(m).ClassName;
                missingSaid << s.ClassText(s.Lessons.at(m).Class);
            }
            TViolation v{TRule::Merged, 1,
                         QStringLiteral("%1 without %2 of its merged group %3")
                             .arg(s.Where(members.front(), cell), missing.join(QLatin1Char(',')))
                             .arg(id)};
            // The key lists the members present, so it changes when another member joins or leaves
            // the cell.
            v.Key = AuditKey("merged", {QString::number(id), CellKey(cell), IdsKey(members)});
            v.Said =
                GetLangText(QStringLiteral("%1：合班上课的%2不在这一节"))
                    .arg(s.LessonCellText(members.front(), cell), missingSaid.join(QStringLiteral("、")));
            for (const TRow &r : s.Rows)
                if (r.Cell == cell && std::find(members.begin(), members.end(), r.Lesson) != members.end())
                    v.Row = std::max(v.Row, r.Id);
            v.Classes = classes;
            report.Violations.push_back(std::move(v));
        }
    }
}

// A place with a capacity holds at most that many classes at once; classes
// of odd weeks and of even weeks do not meet.
void CheckPlaces(const TSchool &s, TWrittenReport &report)
{
    // Sets, so that a class with several lines in the same place at one cell is counted once.
    struct THeld {
        std::set<int> Odd, Even, All;
        std::vector<std::pair<int, int>> Lessons; // class, lesson
        qint64 Row = 0;
    };
    std::map<std::pair<int, TCell>, THeld> held;
    for (const TRow &r : s.Rows) {
        auto it = s.Lessons.find(r.Lesson);
        if (it == s.Lessons.end())
            continue;
        for (const TLine &line : it->second.Lines) {
            if (line.Place <= 0)
                continue;
            THeld &h = held[{line.Place, r.Cell}];
            // A line of week 0 enters both sets. With a capacity of 1, class 3 in odd weeks and
            // class 5 in even ones fit, as each set holds one; class 8 in every week makes both
            // sets 2, which is too many.
            if (line.Week != 2)
                h.Odd.insert(r.Class);
            if (line.Week != 1)
                h.Even.insert(r.Class);
            h.All.insert(r.Class);
            if (std::find(h.Lessons.begin(), h.Lessons.end(), std::pair(r.Class, r.Lesson)) ==
                h.Lessons.end())
                h.Lessons.push_back({r.Class, r.Lesson});
            h.Row = std::max(h.Row, r.Id);
        }
    }
    for (const auto &[key, h] : held) {
        auto cap = s.Capacity.find(key.first);
        const int most = int(std::max(h.Odd.size(), h.Even.size()));
        // A place with no capacity, or one of 0 or less, has no limit. The amount below is 1
        // however far the limit is exceeded.
        if (cap == s.Capacity.end() || cap->second <= 0 || most <= cap->second)
            continue;
        TViolation v{TRule::Place, 1,
                     QStringLiteral("place %1 holds %2 classes at %3, at most %4")
                         .arg(s.PlaceNames.at(key.first))
                         .arg(most)
                         .arg(s.CellName(key.second))
                         .arg(cap->second)};
        std::vector<int> lessons;
        QStringList names;
        for (const auto &[classId, lesson] : h.Lessons) {
            lessons.push_back(lesson);
            names << s.LessonText(lesson);
        }
        v.Key = AuditKey("place", {QString::number(key.first), CellKey(key.second), IdsKey(lessons)});
        v.Said = GetLangText(QStringLiteral("%1 %2：场地只能容纳%3个班，排了%4"))
                     .arg(s.PlaceNames.at(key.first), s.CellText(key.second))
                     .arg(cap->second)
                     .arg(names.join(QStringLiteral("、")));
        v.Row = h.Row;
        // Takes the classes of both kinds of week, even when only one kind is too full.
        v.Classes.assign(h.All.begin(), h.All.end());
        report.Violations.push_back(std::move(v));
    }
}

QString CellKey(const TCell &cell)
{
    // The letters keep the two numbers apart: day 2, period 14 gives "d2p14", and day 21, period 4
    // gives "d21p4".
    return QStringLiteral("d%1p%2").arg(cell.Day).arg(cell.Period);
}

QString IdsKey(std::vector<int> ids)
{
    // Sorts its own copy, so the caller's list keeps its order and the same ids always give the
    // same text: 9, 4 and 4, 9 both become "4,9".
    std::sort(ids.begin(), ids.end());
    QStringList parts;
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

QString AuditKey(const char *kind, std::initializer_list<QString> parts)
{
    // The order of the parts matters, and a part must not contain the separator. The keys built
    // here use ids, counts and fixed words rather than names, so renaming a class or teacher
    // leaves them unchanged.
    QString key = QLatin1String(kind);
    for (const QString &p : parts)
        key += QLatin1Char('|') + p;
    return key;
}

} // namespace written
