#pragma once
// The checks of a written week, one rule kind each, over the school as read
// back. Those whose rules live in their own tables read them here too.
#include "core/audit/WrittenCheck.h"
#include "core/audit/WrittenSchool.h"

#include <QStringList>

#include <initializer_list>
#include <map>
#include <unordered_map>

namespace written
{

// The audit's key of a violation: its kind and the ids it stands on, a cell
// as "d<day>p<period>", ids sorted and joined by commas.
QString AuditKey(const char *kind, std::initializer_list<QString> parts);
QString CellKey(const TCell &cell);
QString IdsKey(std::vector<int> ids);

// Cells of a lesson of one kind of period, in the order of the week.
std::vector<TCell> CellsOfType(const TSchool &s, const std::vector<TCell> &cells, int type);
// Whole blocks among sorted cells: each run of cells that follow one another
// holds as many blocks as its length allows.
int WholeBlocks(const TSchool &s, const std::vector<TCell> &sorted, int length, bool acrossBreaks);

// The week's own rules: they need nothing beyond the lessons and the rows.
void CheckClashes(const TSchool &s, TWrittenReport &report);
void CheckPlan(const TSchool &s, TWrittenReport &report);
void CheckBlocks(const TSchool &s, const TRunRules &rules, TWrittenReport &report);
void CheckDailyCap(const TSchool &s, TWrittenReport &report);
// The most periods of a kind the lesson may take on one day.
int DailyCapOf(const TSchool &s, const TLesson &l);
// With mayWait, a member missing from its partners' cell counts only once the
// week holds it in as many periods of the kind as its plan: then it stands
// elsewhere; short of them, it is not yet scheduled.
void CheckMerged(const TSchool &s, TWrittenReport &report, bool mayWait = false);
// The week holds the lesson in every period of the kind (0..kTypes-1) its
// plan gives it, rows off the calendar included as the plan counts them.
bool PlanFilled(const TSchool &s, int lesson, int kind);
void CheckPlaces(const TSchool &s, TWrittenReport &report);

// The cells closed to the whole school (全校禁排, also a public course's
// cell), to a class (班级禁排), or to a lesson by a rule of the lesson, its
// course, class teacher, teacher, teacher group or place. Each closed cell
// of the week keeps the last rule read that closes it, for the text.
struct TForbiddenCells {
    struct TRuleName {
        int Kind = 0;
        QString Name;
    };
    TGrid Grid;
    std::vector<TRuleName> Rules;
    // Per cell of the grid: 1 + the rule closing it, 0 while open.
    std::vector<int> School;
    std::unordered_map<int, std::vector<int>> ByClass, ByLesson;

    // How far a cell is closed to a lesson of a class: by the school or the
    // class, by a rule of the lesson, or not.
    enum class TClosed { Open, ToClass, ToLesson };
    TClosed Closed(int classId, int lesson, const TCell &cell) const;
    bool Open(int classId, int lesson, const TCell &cell) const
    {
        return Closed(classId, lesson, cell) == TClosed::Open;
    }
    QStringList Why(const TRow &r) const;
    // The same in the program's words: "这一节是教师禁排（张三禁排）".
    QStringList WhySaid(const TRow &r) const;
};

// Reads the cells closed by the active 禁排 rules the run loads.
bool ReadForbidden(TUniConnection &con, const TSchool &s, const TRunRules &rules, TForbiddenCells &out,
                   QString &msg);
// Two lines of one teacher meet unless one runs in odd weeks and the other
// in even ones.
bool LinesMeet(const TLine &a, const TLine &b);

// The checks over the closed cells and the lessons fixed by hand.
void CheckForbidden(const TSchool &s, const TForbiddenCells &forbidden, TWrittenReport &report);
// With mayWait, a fixed cell left empty counts only once the week holds the
// lesson in as many cells of that kind as its plan: then it stands elsewhere.
void CheckFixed(const TSchool &s, TWrittenReport &report, bool mayWait = false);
// A lesson fixed by hand keeps its other periods wherever its class has room.
void CheckFixedShort(const TSchool &s, const TForbiddenCells &forbidden, TWrittenReport &report);
// A day on which a lesson that has days enough open to its units holds
// more than one of them.
struct TClumpDay {
    int Lesson = 0; // a merged group's first member stands for the group
    int Type = 0;
    int Day = 0;
    int Extra = 0; // units beyond the first
    int Units = 0, OpenDays = 0;
    std::vector<TCell> Cells; // the lesson's cells of the type that day
};
std::vector<TClumpDay> FindClumps(const TSchool &s, const TForbiddenCells &closed, const TRunRules &rules);
// A lesson's units (blocks and single periods) stand on days of their own
// wherever it has days enough open to it.
void CheckClumps(const TSchool &s, const TForbiddenCells &closed, const TRunRules &rules,
                 TWrittenReport &report);
// The rules of their own tables; false with the database's text when a read
// fails.
bool CheckMutex(TUniConnection &con, const TSchool &s, TWrittenReport &report, QString &msg);
bool CheckLimits(TUniConnection &con, const TSchool &s, TWrittenReport &report, QString &msg);

} // namespace written
