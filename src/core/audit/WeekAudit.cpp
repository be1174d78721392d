// The audit of the stored week: the written-week checker's reading of the
// file and its rules that a school holds at every write (clashes, places,
// the plan, closed cells, merged classes, fixed lessons), and the dated
// orders of days to come, each finding under a key of the rows it stands on.
#include "core/audit/WeekAudit.h"

#include "core/audit/WeekOrders.h"
#include "core/audit/WrittenChecks.h"
#include "core/db/UniConnection.h"

#include <QDate>

#include <algorithm>

using namespace written;

const QStringList &WeekTables()
{
    static const QStringList tables = {
        // the week and the plan it stands on
        QStringLiteral("course_timetable"),
        QStringLiteral("course_class_hours"),
        QStringLiteral("course_class_hours_line"),
        QStringLiteral("course_class_merge"),
        QStringLiteral("course_class_merge_line"),
        // capacities, teacher groups, class teachers
        QStringLiteral("course_place"),
        QStringLiteral("course_teacher"),
        QStringLiteral("school_class"),
        // the calendar
        QStringLiteral("school_section_period"),
        QStringLiteral("school_section_weekly"),
        QStringLiteral("res_config"),
        // forbidden cells (禁排)
        QStringLiteral("course_disable"),
        QStringLiteral("course_disable_object"),
        QStringLiteral("course_disable_line"),
        // dated orders
        QStringLiteral("course_timetable_adjust_order"),
        QStringLiteral("course_timetable_adjust_line"),
        QStringLiteral("course_timetable_takeover_order"),
        QStringLiteral("course_timetable_takeover_line"),
    };
    return tables;
}

namespace
{

TWeekFindingKind KindOf(TRule rule)
{
    switch (rule) {
    case TRule::Place:
        return TWeekFindingKind::Place;
    case TRule::Extra:
        return TWeekFindingKind::Extra;
    case TRule::Forbidden:
        return TWeekFindingKind::Closed;
    case TRule::Merged:
        return TWeekFindingKind::Merged;
    case TRule::Fixed:
        return TWeekFindingKind::Fixed;
    default:
        return TWeekFindingKind::Clash;
    }
}

// A finding of no class (a lesson gone, a row whose class is 0) belongs to
// every scope: no write's classes would name it otherwise.
bool InScope(const TWeekScope &scope, const std::vector<int> &classes)
{
    return scope.Whole || classes.empty() || std::any_of(classes.begin(), classes.end(), [&scope](int c) {
               return c <= 0 || scope.Classes.contains(c);
           });
}

} // namespace

QString ClosedCellKey(int classId, int weeklyId, int periodId, int lesson)
{
    return AuditKey("closed",
                    {QString::number(classId), CellKey({weeklyId, periodId}), QString::number(lesson)});
}

QString FixedCellKey(int classId, int weeklyId, int periodId, int lesson)
{
    return AuditKey("fixed",
                    {QString::number(classId), CellKey({weeklyId, periodId}), QString::number(lesson)});
}

bool AuditWeek(TUniConnection &con, const TWeekScope &scope, TWeekFindings &out, QString &msg)
{
    out.clear();
    if (scope.IsEmpty())
        return true;
    // One reading of the file: no other thread writes between its reads.
    TUniConnection::Guard hold(con);
    const QDate today = QDate::currentDate();
    TDatedLines lines;
    if (!ReadDatedLines(con, today, lines, msg))
        return false;
    TReadScope part;
    if (!scope.Whole) {
        part.Classes.insert(scope.Classes.begin(), scope.Classes.end());
        for (const TCoverLine &c : lines.Covers)
            if (c.DestTeacher > 0)
                part.DatedTeachers.insert({c.Lesson, c.DestTeacher});
    }
    TSchool s;
    if (!s.Read(con, msg, scope.Whole ? nullptr : &part))
        return false;
    TWrittenReport report;
    CheckPlan(s, report);
    CheckClashes(s, report);
    CheckMerged(s, report, true);
    CheckPlaces(s, report);
    CheckFixed(s, report, true);
    TForbiddenCells forbidden;
    if (!ReadForbidden(con, s, TRunRules(), forbidden, msg))
        return false;
    CheckForbidden(s, forbidden, report);
    for (TViolation &v : report.Violations)
        if (InScope(scope, v.Classes))
            out.push_back({KindOf(v.Rule), std::move(v.Key), std::move(v.Said), v.Row});
    for (TOrderFinding &f : CheckDatedLines(s, lines, today))
        if (InScope(scope, f.Classes))
            out.push_back(std::move(f.Finding));
    std::stable_sort(out.begin(), out.end(),
                     [](const TWeekFinding &a, const TWeekFinding &b) { return a.Key < b.Key; });
    return true;
}
