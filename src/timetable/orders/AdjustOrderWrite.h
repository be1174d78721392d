#pragma once
// Storing a composed swap list as one swap order with one line per swap.
#include "timetable/orders/DatedTimetable.h"
#include "timetable/orders/SwapList.h"

#include <QDate>
#include <QList>
#include <QString>

class TRemoteApi;

// The refusals of saving, as bullet lines; empty when the order may be saved.
// The start may be yesterday at the earliest, the end not before the start.
QString CheckAdjustOrder(int lineCount, const QDate &from, const QDate &to, const QDate &today);

// Bullet lines of the swaps with neither lesson on a weekday the span holds
// (such a swap would change no day), naming those weekdays. Empty when none.
QString SwapWeekdayRefusals(const QList<TSwapLine> &lines, const QDate &from, const QDate &to);

// Bullet lines of the swaps that clash with a day of the span on which
// stored orders apply, read in that day's timetable: a lesson another order
// moved or a substitute covers, or a teacher the swap gives a slot in which
// the day's orders already book her. Empty when none.
QString SwapDayRefusals(const TDatedTimetables &days, const QList<TSwapLine> &lines, const QDate &from,
                        const QDate &to);

// One batch: the order and its lines in list order. The new order's id,
// 0 when the batch failed (msg holds the data layer's text). A line the
// week gate finds naming a lesson no longer where it says is refused with
// the list; what else the order adds to the week is asked about (是 stores
// it approving exactly that list, 否 answers 0 with an empty message).
qint64 SaveAdjustOrder(TRemoteApi &api, const QList<TSwapLine> &lines, const QDate &from, const QDate &to,
                       const QString &remark, QString &msg, bool showErrors = true);
