#pragma once
// The reads of the scheduler: the where texts and column lists of every table
// it loads, the batch fetch of one load, and the list openers that the
// timetable, rule and adjustment views share. A where text is everything
// after WHERE and may end with its own ORDER BY.
#include "core/data/QMemTable.h"

class TRemoteApi;

#include <QList>
#include <QString>
#include <QStringList>

// One query: model, where text, column list.
struct TSchedulerQuery {
    QString Model;
    QString Where;
    QString Fields;
};

void BuildPeriodQuery(QString &where, QString &fields);
// Reads the project setting "asweektype".
void BuildWeekdayQuery(QString &where, QString &fields);
// The same with the week type given ("weekly", "weekend", anything else: all).
void BuildWeekdayQueryFor(const QString &weekType, QString &where, QString &fields);
void BuildClassQuery(QString &where, QString &fields);
void BuildTeacherQuery(QString &where, QString &fields);
void BuildPlaceQuery(QString &where, QString &fields);
void BuildClassHoursLineQuery(QString &where, QString &fields);
// One row per lesson of those lines: its class, texts, hours and blocks.
void BuildLessonQuery(QString &where, QString &fields);
// The rule builders append " and <condition>": the condition is required.
void BuildDisableQuery(const QString &condition, QString &where, QString &fields);
void BuildDisableObjectQuery(const QString &condition, QString &where, QString &fields);
void BuildDisableLineQuery(const QString &condition, QString &where, QString &fields);
void BuildMutexQuery(const QString &condition, QString &where, QString &fields);
void BuildMutexObjectQuery(const QString &condition, QString &where, QString &fields);
void BuildMutexLineQuery(const QString &condition, QString &where, QString &fields);
void BuildLimitQuery(const QString &condition, QString &where, QString &fields);
void BuildLimitObjectQuery(const QString &condition, QString &where, QString &fields);
void BuildLimitLineQuery(const QString &condition, QString &where, QString &fields);
void BuildMergeQuery(QString &where, QString &fields);
void BuildMergeLineQuery(QString &where, QString &fields);
void BuildCrossClassQuery(QString &where, QString &fields);
void BuildCrossClassLineQuery(QString &where, QString &fields);
// " and (<condition>)" only when the condition is not empty.
void BuildTimetableQuery(const QString &condition, QString &where, QString &fields);
// The plan check's reads (models "course.class.hours.1", "course.disable.line.2").
void BuildClassHoursQuery(QString &where, QString &fields);
void BuildCheckDisableLineQuery(QString &where, QString &fields);

// The twenty-one tables of one load, in the order of the batch.
struct TScheduleTables {
    TQMemTable Periods, Weekdays, Classes, Teachers, Places, ClassHoursLines, Lessons;
    TQMemTable Disables, DisableObjects, DisableLines;
    TQMemTable Mutexes, MutexObjects, MutexLines;
    TQMemTable Limits, LimitObjects, LimitLines;
    TQMemTable Merges, MergeLines, CrossClasses, CrossClassLines;
    TQMemTable Timetable;

    QList<TQMemTable *> All();
};

// The twenty-one queries of one load, periods first, timetable last.
QList<TSchedulerQuery> ScheduleQueries(const QString &timetableCondition, const QString &limitCondition,
                                       const QString &mutexCondition, const QString &disableCondition);

// Sends the queries as one batch through the api's query lists (SQL display
// off, errors shown); table i receives query i. Open tables are closed first.
bool RunSchedulerQueries(TRemoteApi &api, const QList<TSchedulerQuery> &queries,
                         const QList<TQMemTable *> &tables, QString &msg, bool showErrors = true);

bool FetchScheduleTables(TRemoteApi &api, TScheduleTables &tables, const QString &timetableCondition,
                         const QString &limitCondition, const QString &mutexCondition,
                         const QString &disableCondition, QString *msg = nullptr);

bool OpenTeachers(TRemoteApi &api, TQMemTable &table);
bool OpenPeriodsAndWeekdays(TRemoteApi &api, TQMemTable &periods, TQMemTable &weekdays);
bool OpenClassHoursSummary(TRemoteApi &api, TQMemTable &table, const QString &condition);
bool OpenClassHoursLines(TRemoteApi &api, TQMemTable &table, const QString &condition);

// img_state of every row with a key above 0: 3 when the class or teacher
// ("class_id" / "teacher_id") is locked, else 1. The current row is kept.
void MarkLockedRows(TQMemTable &table, const QString &keyField, int connectApi = 1);
// Sets is_locked of the classes or teachers of every row, in one batch.
bool SetLockState(TRemoteApi &api, TQMemTable &table, int state, const QString &keyField);
// " and dept_id =%d and grade_id =%d and class_id =%d" of the current row.
void BuildClassNodeFilter(TQMemTable &table, QString &filter);
// " and teacher_group_id =%d and teacher_id =%d" of the current row.
void BuildTeacherNodeFilter(TQMemTable &table, QString &filter);
// SetLockState on the rows of the tree table under the current row's node.
bool SetLockStateByTreeNode(TRemoteApi &api, TQMemTable &treeTable, int state, const QString &keyField);
// counts: fields "time_type" and "count" (integers), open.
void CountPeriodsByTimeType(TQMemTable &periods, TQMemTable &counts);

// The plausibility check of the teaching plan: consecutive settings that
// leave a negative number of single periods, and classes whose planned hours
// exceed their free slots. Shows the problems (or "没发现任何问题") in the
// message window; True when problems were found.
bool CheckClassHoursData(TRemoteApi &api);
// The problem lines of the check, without showing them; False when the
// reads failed.
bool CollectClassHoursProblems(TRemoteApi &api, QStringList &lines);
// Shows the lines the check collected (or "没发现任何问题") in the message
// window; True when there were any.
bool ShowClassHoursProblems(const QStringList &lines);
