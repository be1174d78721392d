#pragma once
// The shape of an exam table: session counts per part of the day, the row
// each part takes, the row labels and the filter of the session catalogue.
#include <QString>

struct TExamCounts {
    int Morning = 1;
    int Afternoon = 0;
    int Evening = 0;
    int Total() const { return Morning + Afternoon + Evening; }
};

// Parts of the day as stored in time_type.
enum TExamPart { epNone = 0, epMorning = 1, epAfternoon = 2, epEvening = 3 };

// First and last table row (rows count from 1 below the date row) of a part;
// False when the part has no session.
bool ExamPartRows(const TExamCounts &counts, int part, int &first, int &last);
// The part a session row belongs to, epNone outside the sessions.
int ExamPartOfRow(const TExamCounts &counts, int row);
// "上午", "下午", "晚上".
QString ExamPartName(int part);
// One character per line, for the narrow label column.
QString VerticalText(const QString &text);
// "第%d场" with the row number; numbering runs on across the parts.
QString ExamSessionLabel(int row);
// The where text of the sessions shown, in table-row order.
QString ExamSessionWhere(const TExamCounts &counts);
// The cell text of an exam item: code, line break, "start~end".
QString ExamCellText(const QString &code, const QString &startTime, const QString &endTime);
