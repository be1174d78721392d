#pragma once
// The texts of the school settings dialog that follow from its inputs alone:
// the slot summary of the day plan, the term name and the input refusals.
#include <QString>

struct TPlanSummaryInput {
    int MorningReading = 0, Morning = 0, Afternoon = 0, Evening = 0, NightStudy = 0;
    int Days = 0; // ticked weekdays
    // Marked slots of the morning reading, of the regular parts, of the
    // evening self-study.
    int Marked1 = 0, Marked2 = 0, Marked3 = 0;
};

// The summary line of the grid's total row.
QString PlanSummaryText(const TPlanSummaryInput &in);

// "%d~%d学年第二学期" for spring, "%d~%d学年第一学期" for autumn.
QString TermNameFor(int year, bool spring);

// The bullet lines of the refused inputs, empty when all are given: school
// name (blanks and control characters at both ends ignored), short name and
// term name as typed, and not all of morning, afternoon and evening 0.
QString SettingsRefusals(const QString &schoolName, const QString &shortName, const QString &termName,
                         int morning, int afternoon, int evening);
