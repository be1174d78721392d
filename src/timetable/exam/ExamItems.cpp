/*
 * Reads, checks and stores the exam item of one cell, which is picked out by schedule, grade,
 * session and day. FindExamItem and SaveExamItem take their condition from the same ExamItemWhere,
 * so an item goes back to the cell it was read from. SaveExamItem does no checks of its own;
 * ExamItemRefusals has to be asked before it, with the code FindExamItem read as oldCode.
 */
#include "timetable/exam/ExamItems.h"

#include "core/data/MemRowReaders.h"
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"

#include <QRegularExpression>
#include <QTime>

namespace
{
// ExamSchedules.cpp holds the same model name in a constant of its own; both have to change
// together.
const QString kItem = QStringLiteral("course.exam.grade.schedule");
} // namespace

QString ExamItemWhere(const TExamItemKey &key)
{
    return QStringLiteral("order_id =%1 ").arg(key.ScheduleId) +
           QStringLiteral(" and grade_id =%1 ").arg(key.GradeId) +
           QStringLiteral(" and exam_session_id =%1 ").arg(key.SessionId) +
           QStringLiteral(" and exam_day =%1 ").arg(key.Day);
}

bool FindExamItem(TRemoteApi &api, const TExamItemKey &key, TExamItem &item)
{
    // The reset comes before the read, so a False answer leaves a blank item with this key, Id 0
    // and both times 00:00 rather than an earlier cell's values.
    item = TExamItem();
    item.Key = key;
    api.ClearQuery();
    api.AddQueryWhere(ExamItemWhere(key));
    api.AddQueryModel(kItem);
    api.AddQueryFields(
        QStringLiteral("id,code,exam_day,exam_session_id,exam_session_name,start_time,end_time") +
        QStringLiteral(",responsible_invigilator_id,responsible_invigilator_name") +
        QStringLiteral(",preparatory_invigilator_id,preparatory_invigilator_name") +
        QStringLiteral(",review_interval,is_schedule"));
    TQMemTable t;
    QString msg;
    if (!api.Query({&t}, msg, false) || t.RecordCount() == 0)
        return false;
    item.Id = IntAt(t, 0, "id");
    item.Code = TextAt(t, 0, "code");
    item.StartTime = TextAt(t, 0, "start_time");
    item.EndTime = TextAt(t, 0, "end_time");
    item.ResponsibleId = IntAt(t, 0, "responsible_invigilator_id");
    item.ResponsibleName = TextAt(t, 0, "responsible_invigilator_name");
    item.PreparatoryId = IntAt(t, 0, "preparatory_invigilator_id");
    item.PreparatoryName = TextAt(t, 0, "preparatory_invigilator_name");
    return true;
}

bool IsExamTime(const QString &text)
{
    // The pattern demands two digits on each side, so 8:30 is refused; QTime then refuses 24:00,
    // which has the right shape but is no time of day.
    static const QRegularExpression shape(QStringLiteral("^\\d\\d:\\d\\d$"));
    return shape.match(text).hasMatch() && QTime::fromString(text, QStringLiteral("HH:mm")).isValid();
}

QString ExamItemRefusals(TRemoteApi &api, const TExamItem &item, const QString &oldCode)
{
    QString text;
    if (item.Code.trimmed().isEmpty()) {
        text += BulletLine(QString::fromUtf8("请输入场次编号"));
    } else {
        QString msg;
        if (api.ValueExists(kItem, QStringLiteral("code"), item.Code, msg, oldCode))
            text += BulletLine(QString::fromUtf8("场次编号[%1]已存在，请重新输入").arg(item.Code));
    }
    for (const QString &t : {item.StartTime, item.EndTime})
        if (!IsExamTime(t)) {
            text += BulletLine(QString::fromUtf8("时间[%1]格式应为HH:MM，请重新输入").arg(t));
            // Stops at the first bad time, so two bad ones still give a single line.
            break;
        }
    return text;
}

bool SaveExamItem(TRemoteApi &api, const TExamItem &item)
{
    api.ResetRequest();
    api.DefaultModel = kItem;
    api.AddGroup(kItem);
    // The cell's key, not item.Id, decides which stored item is meant.
    api.AddCheck(ExamItemWhere(item.Key), true);
    api.SetDataInt(QStringLiteral("order_id"), item.Key.ScheduleId);
    api.SetDataInt(QStringLiteral("grade_id"), item.Key.GradeId);
    api.SetDataInt(QStringLiteral("exam_session_id"), item.Key.SessionId);
    api.SetDataInt(QStringLiteral("exam_day"), item.Key.Day);
    api.SetDataString(QStringLiteral("code"), item.Code);
    api.SetDataString(QStringLiteral("start_time"), item.StartTime);
    api.SetDataString(QStringLiteral("end_time"), item.EndTime);
    // Only the ids of the invigilators are written; their names are filled in by FindExamItem.
    api.SetDataInt(QStringLiteral("responsible_invigilator_id"), item.ResponsibleId);
    api.SetDataInt(QStringLiteral("preparatory_invigilator_id"), item.PreparatoryId);
    api.SetDataInt(QStringLiteral("review_interval"), 0);
    api.SetDataInt(QStringLiteral("is_schedule"), 0);
    QString msg;
    return api.Execute(msg, true, true) > 0;
}
