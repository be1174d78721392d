#pragma once
// The swaps of one temporary swap order while it is being composed: one row
// per swap of lesson A (dragged) with lesson B (where it was dropped), the
// check that no lesson is swapped twice in one order, and the re-placing of
// the listed swaps on a freshly loaded working timetable.
#include <QList>
#include <QString>

#include <memory>

class TQMemTable;
class TScheduleCellData;
class TScheduleCore;

struct TSwapLine {
    int SrcClassId = 0, SrcTeacherId = 0, SrcPeriodId = 0, SrcWeeklyId = 0, SrcLesson = 0;
    int DestClassId = 0, DestTeacherId = 0, DestPeriodId = 0, DestWeeklyId = 0, DestLesson = 0;
    QString SrcCourseName, SrcTeacherName, SrcClassName, SrcSlot;
    QString DestCourseName, DestTeacherName, DestClassName, DestSlot;

    // The same swap: both lessons at the same slots.
    bool SameSwap(const TSwapLine &other) const;
    // "【班级】课程 位置<==>课程 位置", as messages name a swap.
    QString Label() const;
};

class TSwapList
{
public:
    TSwapList();
    ~TSwapList();
    TSwapList(const TSwapList &) = delete;
    TSwapList &operator=(const TSwapList &) = delete;

    // The list's rows (closed and empty until the first swap).
    TQMemTable &Table() const { return *FTable; }
    int Count() const;
    QList<TSwapLine> Lines() const;

    // Fills the line from the working timetable's rule store; false when
    // any of the classes, class records, lesson records or teacher sets of
    // the two lessons is unknown (a drop on an empty cell among them).
    static bool Describe(const TScheduleCore &core, const TScheduleCellData &cells, int srcPeriodId,
                         int srcWeeklyId, int srcLesson, int destPeriodId, int destWeeklyId, int destLesson,
                         TSwapLine &line);
    // Empty when the swap may join the list; else the refusal: lesson A (or
    // B) is already in the list, as either lesson, at either of the slots.
    QString ChainRefusal(const TSwapLine &line) const;

    void Append(const TSwapLine &line);
    // Removes the first row of the same swap; false when none.
    bool Remove(const TSwapLine &line);
    // Removes the ticked rows; the count removed. An emptied list closes.
    int RemoveChecked();
    void Clear();

    // Puts the listed swaps on the working timetable in list order, each with
    // the placing checks; a swap whose lessons are no longer where it found
    // them, or that the checks refuse, leaves the list. Labels of those gone.
    QStringList Reapply(TScheduleCore &core);

private:
    void Define();
    TSwapLine LineAt(int row) const;

    std::unique_ptr<TQMemTable> FTable;
};
