#pragma once
// Exam items: one grade's exam in one session of one day of a schedule,
// found and saved by those four values; the item number is unique.
#include <QString>

class TRemoteApi;

struct TExamItemKey {
    int ScheduleId = 0;
    int GradeId = 0;
    int Day = 0; // 1 = the schedule's first day
    int SessionId = 0;
};

struct TExamItem {
    TExamItemKey Key;
    int Id = 0; // 0 when the cell has no item yet
    QString Code;
    QString StartTime = QStringLiteral("00:00");
    QString EndTime = QStringLiteral("00:00");
    int ResponsibleId = 0;
    QString ResponsibleName;
    int PreparatoryId = 0;
    QString PreparatoryName;
};

// The where text matching the item of a cell.
QString ExamItemWhere(const TExamItemKey &key);
// Fills item when the cell has one (True); False when none or the read failed.
bool FindExamItem(TRemoteApi &api, const TExamItemKey &key, TExamItem &item);
// "HH:MM" with a real time of day.
bool IsExamTime(const QString &text);
// The refusal lines of a save, empty when it may go ahead. oldCode: the
// stored code of the item edited (it does not count as a duplicate).
QString ExamItemRefusals(TRemoteApi &api, const TExamItem &item, const QString &oldCode);
// Inserts the item or updates the cell's existing one; False on failure
// (shown).
bool SaveExamItem(TRemoteApi &api, const TExamItem &item);
