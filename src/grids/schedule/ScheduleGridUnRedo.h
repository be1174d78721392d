#pragma once
// History of a timetable grid over the working timetable and the live rows.
// Each accepted change is one command on a QUndoStack, pushed after it was
// checked, made and written, so its first redo() changes nothing. Undo and
// redo are changes of their own: they first make sure the class's values at
// the command's slots, in the working timetable and (fixed lessons and the
// scheduled timetable) in the stored rows, are what the command left (else
// the whole history is dropped); then they run the same routine as the hand
// change, after its checks, write, and only then step the stack.
#include "grids/schedule/ScheduleGrid.h"

#include <QList>
#include <QString>
#include <QUndoCommand>
#include <QUndoStack>

class TScheduleGridCommand : public QUndoCommand
{
public:
    TScheduleGridCommand(int classId, QList<TScheduleSlot> slotList, QList<int> before, QList<int> after,
                         const QString &text);

    int ClassId() const { return FClassId; }
    const QList<TScheduleSlot> &Slots() const { return FSlots; }
    // The class's values at the slots before and after the change.
    const QList<int> &Before() const { return FBefore; }
    const QList<int> &After() const { return FAfter; }

    // Runs the change back (undo) or again (redo) through the grid's
    // routines with their checks and writes it; false with the refusal
    // (empty when the write failed: the data layer showed its message).
    virtual bool Apply(TScheduleGrid &grid, bool undo, QString &message) = 0;
    // Where the cursor goes after the step.
    virtual TScheduleSlot CursorSlot(bool undo) const = 0;

    // The work is done by Apply before the stack steps.
    void undo() override {}
    void redo() override {}

protected:
    int FClassId;
    QList<TScheduleSlot> FSlots;
    QList<int> FBefore;
    QList<int> FAfter;
};

// The chosen lesson put into a cell or taken out of it.
class TPlaceLessonCommand : public TScheduleGridCommand
{
public:
    TPlaceLessonCommand(int classId, int lesson, const TScheduleSlot &slot, int before, int after);
    bool Apply(TScheduleGrid &grid, bool undo, QString &message) override;
    TScheduleSlot CursorSlot(bool) const override { return FSlots.first(); }

private:
    int FLesson;
};

// The lessons of two cells of one class exchanged; undo exchanges them
// back (cursor on the source), redo again (cursor on the destination).
class TSwapLessonsCommand : public TScheduleGridCommand
{
public:
    TSwapLessonsCommand(int classId, const TScheduleSlot &source, const TScheduleSlot &dest,
                        QList<int> before, QList<int> after);
    bool Apply(TScheduleGrid &grid, bool undo, QString &message) override;
    TScheduleSlot CursorSlot(bool undo) const override { return undo ? FSlots.at(0) : FSlots.at(1); }
};

class TScheduleGridUnRedo
{
public:
    explicit TScheduleGridUnRedo(TScheduleGrid &grid);

    // Records a change already checked, made and written; a new change
    // empties the redo side.
    void Push(TScheduleGridCommand *command);

    // False when nothing was done: an empty stack (message empty), a stale
    // history (message = the refusal; the history is then empty), a refusal
    // of the checks (message = the reason) or a failed write (message empty).
    bool Undo(QString &message);
    bool Redo(QString &message);
    // The slot the last refusal is about (ids 0 when none).
    const TScheduleSlot &RefusedSlot() const { return FRefused; }

    bool CanUndo() const { return FStack.canUndo(); }
    bool CanRedo() const { return FStack.canRedo(); }
    void Clear() { FStack.clear(); }
    QUndoStack &Stack() { return FStack; }

private:
    bool Step(bool undo, QString &message);

    TScheduleGrid &FGrid;
    QUndoStack FStack;
    TScheduleSlot FRefused;
};
