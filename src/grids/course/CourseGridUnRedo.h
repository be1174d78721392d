#pragma once
// History of a slot-rule grid over the live database. Each accepted change
// is one command on a QUndoStack; it was checked and written before it was
// pushed, so its first redo() changes nothing. Undo and redo are writes of
// their own: they re-run the checks, first make sure neither the cells in
// memory nor the stored rows of those slots were changed since (else the
// whole history is dropped), write, and only then step the stack, whose
// undo()/redo() put the records back into the cell store.
#include "grids/course/CourseGridData.h"

#include <QList>
#include <QString>
#include <QUndoCommand>
#include <QUndoStack>

class TCourseGrid;

// One history entry: the slots it touched with their records before and
// after the change (each record carries its own ids).
class TCourseGridCommand : public QUndoCommand
{
public:
    TCourseGridCommand(TCourseGrid &grid, QList<TCourseGridData> before, QList<TCourseGridData> after,
                       const QString &text);

    // 1 one cell, 2 a move between two cells.
    virtual int ClickMoveType() const = 0;
    // The records the cells hold once this command is undone (or redone).
    const QList<TCourseGridData> &Before() const { return FBefore; }
    const QList<TCourseGridData> &After() const { return FAfter; }

    void undo() override;
    void redo() override;

protected:
    // Stores the records and places the cursor; undo tells which way.
    virtual void Restore(bool undo) = 0;

    TCourseGrid &FGrid;
    QList<TCourseGridData> FBefore;
    QList<TCourseGridData> FAfter;

private:
    bool FFirstRedo = true;
};

// A mark set or cleared in one cell.
class TToggleMarkCommand : public TCourseGridCommand
{
public:
    TToggleMarkCommand(TCourseGrid &grid, const TCourseGridData &before, const TCourseGridData &after);
    int ClickMoveType() const override { return 1; }

protected:
    void Restore(bool undo) override;
};

// A mark moved from a source cell to a destination cell (the two records
// swapped their marks). Undo leaves the cursor on the source, redo on the
// destination.
class TMoveMarkCommand : public TCourseGridCommand
{
public:
    TMoveMarkCommand(TCourseGrid &grid, const TCourseGridData &sourceBefore,
                     const TCourseGridData &destBefore, const TCourseGridData &sourceAfter,
                     const TCourseGridData &destAfter);
    int ClickMoveType() const override { return 2; }

protected:
    void Restore(bool undo) override;
};

class TCourseGridUnRedo
{
public:
    explicit TCourseGridUnRedo(TCourseGrid &grid);

    // Records a change already checked and written.
    void PushToggle(const TCourseGridData &before, const TCourseGridData &after);
    void PushMove(const TCourseGridData &sourceBefore, const TCourseGridData &destBefore,
                  const TCourseGridData &sourceAfter, const TCourseGridData &destAfter);

    // False when nothing was done: an empty stack (message empty), a stale
    // history (message = the refusal; the history is then empty), a refusal
    // of the kind's checks (message = the reason) or a failed write (the
    // grid showed the message; message empty). The history stays but for
    // a stale one.
    bool Undo(QString &message);
    bool Redo(QString &message);

    // The slot the last refusal is about (both ids 0 when none).
    const TCourseGridData &RefusedCell() const { return FRefused; }

    bool CanUndo() const { return FStack.canUndo(); }
    bool CanRedo() const { return FStack.canRedo(); }
    void Clear() { FStack.clear(); }
    QUndoStack &Stack() { return FStack; }
    const QUndoStack &Stack() const { return FStack; }

private:
    bool Step(bool undo, QString &message);

    TCourseGrid &FGrid;
    QUndoStack FStack;
    TCourseGridData FRefused;
};
