#pragma once
// The stored temporary swaps (临时调课) and substitutions (临时代课) as they
// bear on calendar days: the lines of the orders with a day in a span.
// Orders are only read here, never changed.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class TRemoteApi;

// One swap line with its order's span: from `From` to `To` lesson A is
// given in B's slot and B in A's, in their class.
struct TOrderSwap {
    qint64 OrderId = 0;
    qint64 LineId = 0;
    QDate From, To;
    int ClassId = 0;
    int SrcLesson = 0, SrcPeriodId = 0, SrcWeeklyId = 0;
    int DestLesson = 0, DestPeriodId = 0, DestWeeklyId = 0;
    QString ClassName, SrcCourse, DestCourse, SrcSlot, DestSlot;

    bool AppliesOn(const QDate &day) const { return From <= day && day <= To; }
};

// One substitution line: on `Day` the substitute teaches the lesson at the
// slot in place of the replaced teacher.
struct TOrderCover {
    qint64 OrderId = 0;
    qint64 LineId = 0;
    QDate Day;
    int Lesson = 0, PeriodId = 0, WeeklyId = 0;
    int SrcTeacherId = 0, DestTeacherId = 0;
    QString ClassName, Course, Slot, SrcTeacherName, DestTeacherName;
};

// A lesson at its slot.
struct TLessonAt {
    int Lesson = 0;
    int PeriodId = 0;
    int WeeklyId = 0;
};

struct TDatedOrders {
    QList<TOrderSwap> Swaps;
    QList<TOrderCover> Covers;

    bool IsEmpty() const { return Swaps.isEmpty() && Covers.isEmpty(); }
    // The lines naming one of the lessons at its slot.
    TDatedOrders Touching(const QList<TLessonAt> &cells) const;
    // One line of text per order line, as the questions name them.
    QStringList Describe() const;
};

// "临时代课 2024-05-08 初一1班 语文星期三第4节 教师1→教师3".
QString DescribeCover(const TOrderCover &cover);

// Lines of the orders with a day from `from` to `to` (an invalid `to`: no
// last day), in order and line order; with `lessons` only the lines naming
// one of them. False when the query failed (the data layer showed why).
bool LoadDatedOrders(TRemoteApi &api, const QDate &from, const QDate &to, const QList<int> &lessons,
                     TDatedOrders &orders);
// The swap lines alone of the orders with a day from `from` to `to`, in
// order and line order.
bool LoadDatedSwaps(TRemoteApi &api, const QDate &from, const QDate &to, TDatedOrders &orders);

// Every line of the swap orders and of the substitution orders given, in
// order and line order. False when the query failed (the data layer
// showed why).
bool LoadOrdersById(TRemoteApi &api, const QList<int> &swapOrders, const QList<int> &coverOrders,
                    TDatedOrders &orders);
