/*
 * Steps a slot-rule grid back and forth through its changes, writing each step to the database
 * before the undo stack moves. Step does the work for both directions: it compares the command's
 * records with the cells and the stored rows, asks the kind's checks, writes, and then moves the
 * stack, which calls the command's Restore to update the grid. A mismatch empties the history; a
 * refused or failed step leaves it as it was.
 */
#include "grids/course/CourseGridUnRedo.h"

#include "grids/course/CourseCellData.h"
#include "grids/course/CourseGrid.h"

namespace
{

// Marks only: the ids name the slot, the time type is the layout's. An
// own exclusion mark is its value alone: a toggle names it "互斥", a reload
// of the stored rows leaves it unnamed.
bool SameMarks(const TCourseGridData &a, const TCourseGridData &b)
{
    // The name is ignored only when both sides carry the own exclusion type; with one own and one
    // foreign mark the names are compared, and the types differ anyway.
    const bool ownMutex = a.mutex_type == CourseMark::OwnMutex && b.mutex_type == CourseMark::OwnMutex;
    return a.disable_name == b.disable_name && a.disable_type == b.disable_type &&
           a.is_schedule == b.is_schedule && (ownMutex || a.mutex_name == b.mutex_name) &&
           a.mutex_type == b.mutex_type && a.is_mutex == b.is_mutex;
}

QString StaleText(bool undo)
{
    return undo ? QStringLiteral("【%1】已在其他窗口修改，不能撤销，操作被取消")
                : QStringLiteral("【%1】已在其他窗口修改，不能恢复，操作被取消");
}

} // namespace

TCourseGridCommand::TCourseGridCommand(TCourseGrid &grid, QList<TCourseGridData> before,
                                       QList<TCourseGridData> after, const QString &text)
    : QUndoCommand(text), FGrid(grid), FBefore(std::move(before)), FAfter(std::move(after))
{
}

void TCourseGridCommand::undo()
{
    Restore(true);
}

void TCourseGridCommand::redo()
{
    // The change was made and written before the push.
    if (FFirstRedo) {
        // QUndoStack::push() calls redo() at once; this call is the one to swallow, later ones
        // restore.
        FFirstRedo = false;
        return;
    }
    Restore(false);
}

TToggleMarkCommand::TToggleMarkCommand(TCourseGrid &grid, const TCourseGridData &before,
                                       const TCourseGridData &after)
    : TCourseGridCommand(grid, {before}, {after}, QStringLiteral("标记"))
{
}

void TToggleMarkCommand::Restore(bool undo)
{
    FGrid.RestoreCell(undo ? FBefore.first() : FAfter.first());
}

TMoveMarkCommand::TMoveMarkCommand(TCourseGrid &grid, const TCourseGridData &sourceBefore,
                                   const TCourseGridData &destBefore, const TCourseGridData &sourceAfter,
                                   const TCourseGridData &destAfter)
    : TCourseGridCommand(grid, {sourceBefore, destBefore}, {sourceAfter, destAfter}, QStringLiteral("移动"))
{
}

void TMoveMarkCommand::Restore(bool undo)
{
    // Index 0 is the source and index 1 the destination in both lists, in either direction; Step
    // relies on the same order.
    const QList<TCourseGridData> &recs = undo ? FBefore : FAfter;
    FGrid.RestoreMove(recs.at(0), recs.at(1), undo);
}

TCourseGridUnRedo::TCourseGridUnRedo(TCourseGrid &grid) : FGrid(grid) {}

void TCourseGridUnRedo::PushToggle(const TCourseGridData &before, const TCourseGridData &after)
{
    // The stack owns the command from here on, and pushing drops the commands that could still be
    // redone.
    FStack.push(new TToggleMarkCommand(FGrid, before, after));
}

void TCourseGridUnRedo::PushMove(const TCourseGridData &sourceBefore, const TCourseGridData &destBefore,
                                 const TCourseGridData &sourceAfter, const TCourseGridData &destAfter)
{
    FStack.push(new TMoveMarkCommand(FGrid, sourceBefore, destBefore, sourceAfter, destAfter));
}

bool TCourseGridUnRedo::Undo(QString &message)
{
    return Step(true, message);
}

bool TCourseGridUnRedo::Redo(QString &message)
{
    return Step(false, message);
}

bool TCourseGridUnRedo::Step(bool undo, QString &message)
{
    message.clear();
    FRefused = TCourseGridData();
    if (undo ? !FStack.canUndo() : !FStack.canRedo())
        return false;
    // index() is the position of the next command to redo, so the one to undo sits just before it:
    // with three commands done, index() is 3 and undo takes command 2.
    const auto *cmd =
        static_cast<const TCourseGridCommand *>(FStack.command(undo ? FStack.index() - 1 : FStack.index()));
    // What the command left in the cells, and what it puts back.
    const QList<TCourseGridData> &left = undo ? cmd->After() : cmd->Before();
    const QList<TCourseGridData> &target = undo ? cmd->Before() : cmd->After();
    TCourseCellData &cells = FGrid.GetCellData();
    // The record and caption are taken before the stack is cleared: clearing deletes the command,
    // and with it the lists that cmd, left and target refer to. Callers must therefore return
    // straight away.
    auto stale = [&](const TCourseGridData &rec) {
        FRefused = rec;
        message = StaleText(undo).arg(cells.CellCaption(rec.section_period_id, rec.weekly_id));
        // Nothing older can be trusted either.
        FStack.clear();
        return false;
    };
    for (const TCourseGridData &rec : left) {
        TCourseGridData now;
        if (!cells.GetCellByKey(rec.section_period_id, rec.weekly_id, now) || !SameMarks(now, rec))
            return stale(rec);
    }
    // Stays -1 if the check names no record; qBound then picks the first one. The list holds one
    // or two records, so the upper bound is 0 or 1.
    int differing = -1;
    if (!FGrid.StoredCellsMatchFor(left, differing))
        return stale(left.value(qBound(0, differing, int(left.size()) - 1)));

    // The kind's own refusals, as for a change made by hand.
    if (cmd->ClickMoveType() == 2) {
        TCellIndex from, to;
        // An undo moves the mark back, so it starts at the old destination, index 1, and ends at
        // the old source, index 0.
        const TCourseGridData &src = left.at(undo ? 1 : 0), &dst = left.at(undo ? 0 : 1);
        if (cells.IdsToIndexes(src.section_period_id, src.weekly_id, from.periodIndex, from.weekdayIndex) &&
            cells.IdsToIndexes(dst.section_period_id, dst.weekly_id, to.periodIndex, to.weekdayIndex)) {
            bool allowed = true;
            // CheckMove answers true when the move is refused and puts the reason into message.
            if (cells.CheckMove(from, to, allowed, message)) {
                FRefused = dst;
                return false;
            }
        }
    } else if ((cells.KindCode() == CourseGridKind::DisableFixed ||
                cells.KindCode() == CourseGridKind::Mutex) &&
               TCourseCellData::IsSchoolMarked(left.first())) {
        FRefused = left.first();
        message = left.first().is_schedule == 1
                      ? QStringLiteral("全校设置禁排，操作被取消")
                      : QStringLiteral("全校设置固排【%1】，操作被取消").arg(left.first().disable_name);
        return false;
    }
    // The checks may have left a text behind; a failed write must return with an empty message.
    message.clear();
    // Written before the stack moves: if the write fails, the stack and the cells still agree and
    // the step can be tried again.
    if (!FGrid.WriteCells(target, 3, cmd->ClickMoveType()))
        return false;
    if (undo)
        FStack.undo();
    else
        FStack.redo();
    return true;
}
