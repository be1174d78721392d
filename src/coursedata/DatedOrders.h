#pragma once
// The stored temporary swaps (临时调课) and substitutions (临时代课) as they
// bear on calendar days: the lines of the orders with a day in a span, and
// the question a change of the weekly timetable asks when it moves a lesson
// that such an order names. Orders are only read here, never changed.
#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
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

// A lesson at its slot, as a change of the timetable takes it away or puts
// it in.
struct TLessonAt {
    int Lesson = 0;
    int PeriodId = 0;
    int WeeklyId = 0;
};

// A cell of the weekly timetable, and the lessons of cells.
struct TWeekCell {
    int ClassId = 0;
    int PeriodId = 0;
    int WeeklyId = 0;
    auto operator<=>(const TWeekCell &) const = default;
};
using TWeekCells = QMap<TWeekCell, int>;

// The scheduled cells holding a lesson, of the classes (every class when
// none is given). False when the read failed (the data layer showed why).
bool LoadWeekCells(TRemoteApi &api, const QList<int> &classes, TWeekCells &cells);
// The lessons that leave their cells and those that enter cells when the
// week `before` becomes `after` (a cell missing is free).
void WeekChanges(const TWeekCells &before, const TWeekCells &after, QList<TLessonAt> &leaving,
                 QList<TLessonAt> &arriving);

// The teachers and the class of lessons, as the teaching plan has them.
struct TLessonTeachers {
    QHash<int, QList<int>> Teachers;
    QHash<int, int> Classes;
    bool ShareTeacher(int lessonA, int lessonB) const;
};

struct TDatedOrders {
    QList<TOrderSwap> Swaps;
    QList<TOrderCover> Covers;

    bool IsEmpty() const { return Swaps.isEmpty() && Covers.isEmpty(); }
    // The lines naming one of the lessons at its slot.
    TDatedOrders Touching(const QList<TLessonAt> &cells) const;
    // The lines a lesson put into a slot runs into: a substitution there
    // that books one of its teachers, a swap that gives one of its teachers
    // another lesson there, a swap of its class that holds another lesson
    // (or a free period) there.
    TDatedOrders Meeting(const QList<TLessonAt> &arriving, const TLessonTeachers &lessons) const;
    // The lines of this not in `other`.
    TDatedOrders Without(const TDatedOrders &other) const;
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

// Names the orders under the lead text and asks whether to go on; true
// when the user goes on, or when there is nothing to name.
bool ConfirmOrdersStay(const TDatedOrders &orders, const QString &lead);

// The orders from today on a change of the weekly timetable runs into: the
// lines naming a lesson where it leaves, and the lines a lesson put in meets
// (TDatedOrders::Meeting), each line once.
struct TOrdersInWay {
    TDatedOrders Left;
    TDatedOrders Met;
    bool IsEmpty() const { return Left.IsEmpty() && Met.IsEmpty(); }
};
// False when a read failed (the data layer showed why).
bool FindOrdersInWay(TRemoteApi &api, const QList<TLessonAt> &leaving, const QList<TLessonAt> &arriving,
                     TOrdersInWay &found);
// Names them, the left ones under the lead, and asks; true when there is
// nothing to name or the user goes on.
bool ConfirmOrdersInWay(const TOrdersInWay &found, const QString &lead);
// Both steps; false when declined or a read failed.
bool ConfirmChangeKeepsOrders(TRemoteApi &api, const QList<TLessonAt> &leaving,
                              const QList<TLessonAt> &arriving, const QString &lead);

// The question for lessons leaving their slots: the orders from today on
// naming one of them there. False when declined or the read failed.
bool ConfirmLeavingKeepsOrders(TRemoteApi &api, const QList<TLessonAt> &leaving, const QString &lead);
// The same for the stored lessons a clear of the course.timetable rows
// under `rowsWhere` takes out.
bool ConfirmClearKeepsOrders(TRemoteApi &api, const QString &rowsWhere);
// The question for a run that may put any lesson of the classes elsewhere:
// every order from today on naming one of their lessons, wherever it stands.
// `named`, when given, gets the orders named.
bool ConfirmRunKeepsOrders(TRemoteApi &api, const QList<int> &classes, const QString &lead,
                           TDatedOrders *named = nullptr);
