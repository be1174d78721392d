#pragma once
// The stored substitution lines of a date span, their deletion by order,
// and the master and detail tables of the summary and the notices.
#include <QDate>
#include <QList>
#include <QString>

class TQMemTable;
class TRemoteApi;

// The span of a period choice: 0 "月份" none (false), 1 "本年", 2..13 the
// months 1..12 of the year of today.
bool TakeoverPeriodSpan(int choice, const QDate &today, QDate &from, QDate &to);

// Lines whose day lies in the span, both days included; a non-empty
// teacher condition on "teacher_id" lists a line when the replaced or the
// substitute teacher matches it.
QString TakeoverLineFilter(const QDate &from, const QDate &to, const QString &teacherCondition);

// The lines into out (with the class, grade and department names of the
// lesson's class), "checked" 0. False (out untouched) when a query failed.
bool LoadTakeoverLines(TRemoteApi &api, const QString &filter, TQMemTable &out, QString &msg,
                       bool showErrors = true);

// The distinct orders of the ticked rows, in row order.
QList<int> CheckedTakeoverOrders(const TQMemTable &lines);
// One batch deleting the orders and their lines; the answer of the batch.
qint64 DeleteTakeoverOrders(TRemoteApi &api, const QList<int> &orders);

// Summary: one master row (id 1, the span), one detail row per line.
void BuildTakeoverSummaryTables(const TQMemTable &lines, const QDate &from, const QDate &to,
                                TQMemTable &master, TQMemTable &detail);
// Notices: one master row per substitute and order (its date, reason and
// remark), numbered from 1; the detail rows carry their master's number.
void BuildTakeoverNoticeTables(const TQMemTable &lines, TQMemTable &master, TQMemTable &detail);
