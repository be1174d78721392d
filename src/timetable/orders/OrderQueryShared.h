#pragma once
// What the swap and the substitution queries share: the two keep their
// orders and lines in models of their own and differ only in those names.
#include <QDate>
#include <QList>
#include <QString>

class TQMemTable;
class TRemoteApi;
struct TDatedOrders;

// " column = 1 or column = 2 …" over the orders.
QString OrderIdsCondition(const char *column, const QList<int> &orders);
// The distinct order_id of the rows whose "checked" is 1, in row order.
QList<int> CheckedOrders(const TQMemTable &lines);
// "将删除以下2张调课单（共3行）：" with a bullet line per order line, then
// "是否继续?".
QString OrdersDeleteQuestion(const QString &kind, qsizetype orderCount, const TDatedOrders &lines);
// One batch deleting the orders and every line of them; the batch's answer.
qint64 DeleteOrdersWithLines(TRemoteApi &api, const QString &orderModel, const QString &lineModel,
                             const QList<int> &orders, QString &msg, bool showErrors);
// " and (c1 or c2) ": a condition on "teacher_id" matched against the
// replaced ("src_teacher_id") or the other teacher ("dest_teacher_id");
// empty for an empty condition.
QString EitherTeacherCondition(const QString &teacherCondition);
// The summary's master table: one row, id 1, the span and an empty remark.
void DefineSpanMaster(TQMemTable &master, const QDate &from, const QDate &to);
