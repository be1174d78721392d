#pragma once
// The stored swap lines for a span of days and a teacher choice: the rows of
// the swap query view, deleting whole orders, the export rows (two per swap)
// and the master and detail tables of "调课汇总账" and "调课通知单".
#include <QDate>
#include <QList>
#include <QString>

class TQMemTable;
class TRemoteApi;

// Orders whose span overlaps from..to; teacherCondition (over "teacher_id",
// may be empty) matches either teacher of a swap.
QString AdjustLineFilter(const QDate &from, const QDate &to, const QString &teacherCondition);

// The display table's fields (closed, empty).
void DefineAdjustDisplay(TQMemTable &display);

// Looks up weekdays, periods and classes, then the lines matching the filter
// into the display table (emptied first). False with the data layer's text.
bool LoadAdjustLines(TRemoteApi &api, const QString &filter, TQMemTable &display, QString &msg);

// Orders of the ticked rows, each once, in row order.
QList<int> CheckedOrderIds(const TQMemTable &display);
// One batch deleting the orders and every line of them.
bool DeleteAdjustOrders(TRemoteApi &api, const QList<int> &orderIds, QString &msg, bool showErrors = true);

// The export descriptor's eight fields (display name, field).
QList<QPair<QString, QString>> AdjustExportFields();
// Two rows per display row, A then B, into a table with the export fields.
void FillAdjustExportRows(const TQMemTable &display, TQMemTable &out);

// "调课汇总账": one master row (id 1 and the span), two detail rows per swap.
void BuildAdjustSummary(const TQMemTable &display, const QDate &from, const QDate &to, TQMemTable &master,
                        TQMemTable &detail);
// "调课通知单": one master row per teacher, each swap's row A under A's
// teacher and row B under B's.
void BuildAdjustNotice(const TQMemTable &display, TQMemTable &master, TQMemTable &detail);
