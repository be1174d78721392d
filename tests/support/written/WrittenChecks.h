#pragma once
// The checks of a written week, one rule kind each, over the school as read
// back. Those whose rules live in their own tables read them here too.
#include "support/written/WrittenCheck.h"
#include "support/written/WrittenSchool.h"

namespace written
{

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
bool CheckMutex(TUniConnection &con, const TSchool &s, TWrittenReport &report, QString &msg);
bool CheckLimits(TUniConnection &con, const TSchool &s, TWrittenReport &report, QString &msg);

} // namespace written
