#pragma once
// The dated orders of days to come (临时调课 swaps, 临时代课 substitutions)
// against the stored week: a line naming a lesson no longer where it says,
// an order booking a teacher twice at one period of a date, a swap whose
// two weekdays do not both fall in its span. Read by plain SQL like the
// rest of the audit; the timetable views read the same orders through the
// data API (coursedata/DatedOrders).
#include "core/audit/WeekAudit.h"
#include "core/audit/WrittenSchool.h"

#include <QDate>

#include <vector>

namespace written
{

// One swap line with its order's span: from `From` to `To` the class has
// lesson Src in Dest's cell and Dest in Src's (Dest 0: a free period).
struct TSwapLine {
    QDate From, To;
    int Class = 0;
    int SrcLesson = 0, DestLesson = 0;
    TCell Src, Dest;
};

// One substitution line: on `Day` the substitute teaches the lesson at the
// cell in place of the replaced teacher (DestTeacher 0: none chosen yet).
struct TCoverLine {
    QDate Day;
    int Class = 0; // the lesson's class in the plan
    int Lesson = 0;
    TCell Cell;
    int SrcTeacher = 0, DestTeacher = 0;
};

struct TDatedLines {
    std::vector<TSwapLine> Swaps;   // in order and line order
    std::vector<TCoverLine> Covers; // in order and line order
};

// The lines of the swaps whose span ends today or later and of the
// substitutions of today or later. False with the database's text when a
// read fails.
bool ReadDatedLines(TUniConnection &con, const QDate &today, TDatedLines &out, QString &msg);

// A finding of the orders and the classes it involves.
struct TOrderFinding {
    TWeekFinding Finding;
    std::vector<int> Classes;
};

// The findings of the lines over the week as read (all of it, or the part
// a scope takes in, which holds every lesson of the teachers they book).
std::vector<TOrderFinding> CheckDatedLines(const TSchool &s, const TDatedLines &lines, const QDate &today);

// The day of the week (1 Monday … 7 Sunday) a weekday row stands for: ids
// 1-7 the ordinary week, the "大周" days after them seven by seven.
int DayOfWeekOf(int weeklyId);

} // namespace written
