#pragma once
// The teaching-plan imports: turn the table read from a plan workbook (list
// or cross-tab layout) into project data. Every record the workbook names is
// matched by name in memory and created when missing; plan rows are matched
// by class and course text, lines by plan row, course and week. Every source
// row is checked before anything is written; then everything is written in
// one transaction: all or nothing.
//
// Reports go through the task runner when one is given: progress (maximum 9)
// and the stage texts; on row errors one line "第%d行：…" per error and then
// "导入授权计划数据失败". The stop flag is polled between stages and while
// the rows are written: a stop before the commit writes nothing.
#include "core/audit/WeekAudit.h"

#include <QMap>
#include <QString>
#include <QStringList>

class TRemoteApi;
class TQMemTable;
class TQwthread;

struct TPlanImportResult {
    bool Ok = false;
    bool Cancelled = false;   // stopped: nothing written
    QStringList Errors;       // "第%d行：…", by sheet row
    QString Message;          // the data layer's text when loading or writing failed
    QMap<QString, int> Added; // model -> records added
    int ClassesUpdated = 0;   // class teachers set on stored classes
    int PlanRowsUpdated = 0;
    int LinesUpdated = 0;
    // Not empty: the week gate turned the write back (the workbook changes
    // lessons of the weekly timetable into clashes with it or with orders of
    // days to come); nothing was written, Message lists what the gate found,
    // and the run that imports all the same approves these findings' keys.
    TWeekFindings Refused;
    int AddedOf(const QString &model) const { return Added.value(model); }
    // Plan rows added or changed.
    int PlanRowsChanged() const;
    // Anything written at all.
    bool Wrote() const;
};

// List layout: one row per class and course. `approvedClashes`: the
// keys of an earlier run's Refused the user said 是 to; the import writes when
// the week gate finds no more than those.
TPlanImportResult ImportTeachingPlan(TRemoteApi &api, const TQMemTable &source, TQwthread *task,
                                     const QStringList &approvedClashes = {});

// Cross-tab layout: the header row names the courses, one row per class.
TPlanImportResult ImportTeachingPlanCrossTab(TRemoteApi &api, const TQMemTable &source, TQwthread *task,
                                             const QStringList &approvedClashes = {});
