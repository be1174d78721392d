#pragma once
// The audit of the stored week: what a school would not accept in the weekly
// timetable and in the dated orders of days to come, read from the project
// file by SQL. Every write that touches the week is judged by it just before
// its commit (the week gate), so that no road can store a week it names.
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

class TUniConnection;

// The rows a transaction wrote, by table: row ids of the tables in
// WeekTables().
using TChangedRows = QMap<QString, QSet<qint64>>;

// The part of the week an audit looks at: classes, or all of it.
struct TWeekScope {
    bool Whole = false;
    QSet<int> Classes; // school_class ids

    bool IsEmpty() const { return !Whole && Classes.isEmpty(); }
    void Add(const TWeekScope &other)
    {
        Whole = Whole || other.Whole;
        Classes.unite(other.Classes);
    }
};

enum class TWeekFindingKind {
    Clash,        // a class or a teacher in two lessons at once (a merged group once)
    Place,        // a place holding more classes at once than its capacity
    Extra,        // a lesson with more periods in the week than its plan
    Closed,       // a lesson on a cell closed to it: the calendar, or a forbidden cell
    Merged,       // members of a merged class apart
    Fixed,        // a lesson fixed by hand off its cell
    OrderStale,   // a swap or substitution naming a lesson no longer where it says
    OrderTeacher, // a dated order that books a teacher twice at one period of a date
    OrderSpan,    // a swap whose weekdays do not both fall in its date span
};

struct TWeekFinding {
    TWeekFindingKind Kind = TWeekFindingKind::Clash;
    // Names the rows it stands on; two audits of the same rows give the same
    // key. The gate compares and approves findings by it.
    QString Key;
    // What the user reads: the class, course, teacher, day and period.
    QString Text;
    // The course_timetable row it stands on, 0 when none.
    qint64 Row = 0;
};
using TWeekFindings = QList<TWeekFinding>;

// The tables whose rows the week depends on.
const QStringList &WeekTables();

// Adds to the scope the classes that the rows stand for in the file as it is
// now (a row missing now is skipped: the gate reads the file before the
// transaction too). False with the database's text when a read fails.
bool AddRowsToScope(TUniConnection &con, const TChangedRows &rows, TWeekScope &scope, QString &msg);

// The keys under which the audit names a lesson standing on a cell closed
// to it, and a lesson fixed by hand off its cell. A road that knows the user
// chose so (a run keeping a period fixed by hand against a rule, or placing
// elsewhere one the week cannot hold where it was fixed, and naming it)
// approves the finding by them.
QString ClosedCellKey(int classId, int weeklyId, int periodId, int lesson);
QString FixedCellKey(int classId, int weeklyId, int periodId, int lesson);

// Every finding of the stored week that involves a class of the scope,
// sorted by key. False with the database's text when a read fails.
bool AuditWeek(TUniConnection &con, const TWeekScope &scope, TWeekFindings &out, QString &msg);
