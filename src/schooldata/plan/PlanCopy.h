#pragma once
// Copy of one class's teaching plan to other classes: every plan record of
// the source with its lines, optionally with teachers, places, weekly hours
// and consecutive counts. A target record counts as the same when class,
// course text, teacher text and place text agree (texts not copied count as
// empty); it is updated, not doubled. All in one command document.
#include <QList>
#include <QString>
#include <QStringList>

class TRemoteApi;

struct TPlanCopyOptions {
    bool Teachers = false;        // 课任教师
    bool Places = false;          // 场地
    bool Weekly = false;          // 节数: weekly_class_hours
    bool MorningWeekly = false;   // 早节数
    bool EveningWeekly = false;   // 晚节数
    bool ContinuousQty = false;   // 连堂节数: continuous_qty
    bool ContinuousCount = false; // 连堂次数: continuous_count
};

struct TPlanCopyOutcome {
    bool Ok = false;
    QStringList Refusals; // shown together; nothing written then
    QString Message;      // the data layer's text when a read or the write failed
    int RecordsAdded = 0;
    int RecordsUpdated = 0;
    int LinesAdded = 0;
};

// Copies the plan of sourceClassId to the target classes (ids of
// school.class; 0, repeats and the source itself are skipped). Refusals, in
// order: "复制班级无效", "该班级无课时，操作被取消", "至少勾选一个要复制的班级".
TPlanCopyOutcome CopyClassPlan(TRemoteApi &api, int sourceClassId, const QList<int> &targetClassIds,
                               const TPlanCopyOptions &options, bool showErrors = true);
