#include "timetable/orders/AdjustOrderWrite.h"

#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

QString CheckAdjustOrder(int lineCount, const QDate &from, const QDate &to, const QDate &today)
{
    QString text;
    if (lineCount <= 0)
        text += BulletLine(S("至少要有一条调课明细行,操作被取消"));
    if (!from.isValid() || from < today.addDays(-1))
        text += BulletLine(S("调课开始日期不能小于当前日期,操作被取消"));
    if (!to.isValid() || (from.isValid() && from > to))
        text += BulletLine(S("调课结束日期不能小于开始日期,操作被取消"));
    return text;
}

qint64 SaveAdjustOrder(TRemoteApi &api, const QList<TSwapLine> &lines, const QDate &from, const QDate &to,
                       const QString &remark, QString &msg, bool showErrors)
{
    api.ResetRequest();
    api.AddGroup(S("course.timetable.adjust.order"), S("one2many"));
    api.AddInsert();
    api.SetDataString(S("name"), QString());
    api.SetDataString(S("from_time"), from.toString(S("yyyy-MM-dd")));
    api.SetDataString(S("to_time"), to.toString(S("yyyy-MM-dd")));
    api.SetDataInt(S("reg_operator_id"), 0);
    api.SetDataString(S("remark"), remark);
    api.AddSubGroup(S("course.timetable.adjust.line"), S("order_id"));
    for (const TSwapLine &l : lines) {
        api.AddSubRecordInsert();
        api.SetSubRecordInt(S("src_class_id"), l.SrcClassId);
        api.SetSubRecordInt(S("src_teacher_id"), l.SrcTeacherId);
        api.SetSubRecordInt(S("src_section_period_id"), l.SrcPeriodId);
        api.SetSubRecordInt(S("src_weekly_id"), l.SrcWeeklyId);
        api.SetSubRecordInt(S("src_class_hours_id"), l.SrcLesson);
        api.SetSubRecordInt(S("dest_class_id"), l.DestClassId);
        api.SetSubRecordInt(S("dest_teacher_id"), l.DestTeacherId);
        api.SetSubRecordInt(S("dest_section_period_id"), l.DestPeriodId);
        api.SetSubRecordInt(S("dest_weekly_id"), l.DestWeeklyId);
        api.SetSubRecordInt(S("dest_class_hours_id"), l.DestLesson);
    }
    const qint64 id = api.Execute(msg, true, showErrors, false);
    return id > 0 ? id : 0;
}
