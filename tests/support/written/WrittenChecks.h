#pragma once
// The checks of a written week, one rule kind each, over the school as read
// back. Those whose rules live in their own tables read them here too.
#include "support/written/WrittenCheck.h"
#include "support/written/WrittenSchool.h"

namespace written
{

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
void CheckMerged(const TSchool &s, TWrittenReport &report);
void CheckPlaces(const TSchool &s, TWrittenReport &report);

// The rules of their own tables; false with the database's text when a read
// fails.
bool CheckForbidden(TUniConnection &con, const TSchool &s, const TRunRules &rules, TWrittenReport &report,
                    QString &msg);
void CheckFixed(const TSchool &s, TWrittenReport &report);
// A lesson fixed by hand keeps its other periods wherever its class has room.
bool CheckFixedShort(TUniConnection &con, const TSchool &s, const TRunRules &rules, TWrittenReport &report,
                     QString &msg);
// A lesson's units (blocks and single periods) stand on days of their own
// wherever it has days enough open to it.
bool CheckClumps(TUniConnection &con, const TSchool &s, const TRunRules &rules, TWrittenReport &report,
                 QString &msg);
bool CheckMutex(TUniConnection &con, const TSchool &s, TWrittenReport &report, QString &msg);
bool CheckLimits(TUniConnection &con, const TSchool &s, TWrittenReport &report, QString &msg);

} // namespace written
