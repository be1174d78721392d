#pragma once
// Exam schedules: the checks and writes of one schedule, the exam items a
// smaller schedule leaves outside its days and sessions, the delete of
// schedules with their items, and the list read of the schedule view.
#include "timetable/exam/ExamLayout.h"

#include <QDate>
#include <QList>
#include <QString>

class TQMemTable;
class TRemoteApi;

struct TExamSchedule {
    int Id = 0; // 0: a new schedule
    QString Name;
    QDate StartDate;
    QDate EndDate;
    int Days = 3;
    TExamCounts Counts{2, 1, 0};
    bool Active = false;
};

// Dates are stored as "yyyy-MM-dd"; anything else gives an invalid date.
QDate ParseExamDate(const QString &text);
QString ExamDateText(const QDate &date);

// The refusal lines of a save (bullet lines), empty when it may go ahead.
// oldName: the stored name of the schedule edited (it does not count as a
// duplicate).
QString ExamScheduleRefusals(TRemoteApi &api, const TExamSchedule &s, const QString &oldName);

// Ids of the schedule's items whose day or session lies outside the given
// days and counts (the items a smaller schedule would orphan).
bool ExamItemsOutside(TRemoteApi &api, int scheduleId, int days, const TExamCounts &counts, QList<int> &ids,
                      QString &msg);
// Ids of every item of the schedules.
bool ExamItemsOf(TRemoteApi &api, const QList<int> &scheduleIds, QList<int> &ids, QString &msg);

// Inserts (Id 0) or updates the schedule and deletes the dropped items in
// the same batch. Answers the schedule's id, 0 on failure (shown).
int SaveExamSchedule(TRemoteApi &api, const TExamSchedule &s, const QList<int> &droppedItems);
// Deletes the schedules with their items in one batch.
bool DeleteExamSchedules(TRemoteApi &api, const QList<int> &scheduleIds);

// The schedule list: id, name, dates, exam_type, days, the three counts,
// sessions (their sum), active, checked (0).
bool LoadExamSchedules(TRemoteApi &api, TQMemTable &list, QString &msg);

// The item view's tree: each active schedule (newest first) with the
// departments below it and their grades below those; ids from 1001.
// firstGradeRow: 0-based row of the first schedule's first grade, -1 when
// none.
bool BuildExamTree(TRemoteApi &api, TQMemTable &tree, int &firstGradeRow, QString &msg);
