/*
 * Builds the conditions, the confirmation text and the delete batch that order queries need, with
 * the model names passed in by the caller. CheckedOrders collects the ids, OrdersDeleteQuestion
 * words the question, and DeleteOrdersWithLines removes orders and lines, using OrderIdsCondition
 * for both.
 */
#include "timetable/orders/OrderQueryShared.h"

#include "core/data/FieldTypes.h"
#include "core/data/MemRowReaders.h"
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "coursedata/DatedOrders.h"

#include <QStringList>

QString OrderIdsCondition(const char *column, const QList<int> &orders)
{
    QStringList parts;
    // The blanks around each part keep the joining "or" apart: ids 4 and 9 on "id" give " id = 4
    // or id = 9 ".
    for (int id : orders)
        parts << QStringLiteral(" %1 = %2 ").arg(QString::fromLatin1(column)).arg(id);
    return parts.join(QStringLiteral("or"));
}

QList<int> CheckedOrders(const TQMemTable &lines)
{
    QList<int> orders;
    for (int r = 0; lines.Active() && r < lines.RecordCount(); ++r) {
        const int order = IntAt(lines, r, "order_id");
        if (IntAt(lines, r, "checked") == 1 && order > 0 && !orders.contains(order))
            orders << order;
    }
    return orders;
}

QString OrdersDeleteQuestion(const QString &kind, qsizetype orderCount, const TDatedOrders &lines)
{
    const QStringList described = lines.Describe();
    QString text =
        QStringLiteral("将删除以下%1张%2（共%3行）：\r\n").arg(orderCount).arg(kind).arg(described.size());
    for (const QString &line : described)
        text += BulletLine(line);
    return text + QStringLiteral("是否继续?");
}

qint64 DeleteOrdersWithLines(TRemoteApi &api, const QString &orderModel, const QString &lineModel,
                             const QList<int> &orders, QString &msg, bool showErrors)
{
    // Must come before the batch is built, because an empty list would yield an empty delete
    // condition.
    if (orders.isEmpty())
        return 0;
    api.ResetRequest();
    api.AddGroup(orderModel);
    api.AddDelete(OrderIdsCondition("id", orders), true, QStringLiteral("id"));
    api.AddGroup(lineModel);
    api.AddDelete(OrderIdsCondition("order_id", orders), true, QStringLiteral("id"));
    return api.Execute(msg, true, showErrors);
}

QString EitherTeacherCondition(const QString &teacherCondition)
{
    const QString c = teacherCondition.trimmed();
    if (c.isEmpty())
        return QString();
    QString src = c, dest = c;
    // Each copy has every "teacher_id" renamed, so "teacher_id = 5" becomes " and (src_teacher_id
    // = 5 or dest_teacher_id = 5) ".
    src.replace(QStringLiteral("teacher_id"), QStringLiteral("src_teacher_id"));
    dest.replace(QStringLiteral("teacher_id"), QStringLiteral("dest_teacher_id"));
    return QStringLiteral(" and (%1 or %2) ").arg(src, dest);
}

void DefineSpanMaster(TQMemTable &master, const QDate &from, const QDate &to)
{
    // Dropping the old fields first lets the same table be defined again for another span.
    master.Close();
    master.ClearFields();
    master.AddField(QStringLiteral("id"), ftInteger);
    for (const char *f : {"from_time", "to_time", "remark"})
        master.AddField(QString::fromLatin1(f), ftWideString, 32);
    master.Open();
    master.AppendRecord({1, from.toString(QStringLiteral("yyyy-MM-dd")),
                         to.toString(QStringLiteral("yyyy-MM-dd")), QString()});
}
