/*
 * Toggles a slot's mark and moves marks between slots in the cell store. Each edit first passes a
 * refusal test, so a refused one leaves the store as it was, with a message where there is
 * something to tell the user. CheckMove runs the move test alone, and MoveCell repeats it before
 * swapping. The records handed back let the caller save the change or put the slots back.
 */
#include "grids/course/CourseCellData.h"

// True stops the toggle, with the reason in the message. Kinds outside the cases pass here, but
// ApplyToggle turns them down without a message.
bool TCourseCellData::ToggleRefused(const TCourseGridData &rec, QString &message) const
{
    message.clear();
    switch (m_kind) {
    case CourseGridKind::SchoolPlan: {
        const int brush = BrushInt(QStringLiteral("disable_fixed_type"));
        const QString course = BrushString(QStringLiteral("course_name"));
        // A ban and a fixed course cannot replace each other directly. Brush 1 on a slot at 1
        // passes, as does a course brush on a slot holding a course, because ApplyToggle then
        // clears the slot.
        if (brush == 1 && IsCourseMark(rec.is_schedule))
            message = QStringLiteral("当前是公共课程，请选择公共课程修改，当前操作被取消");
        if (IsCourseMark(brush) && rec.is_schedule == 1)
            message = QStringLiteral("当前是禁排，请选择公共课程修改，当前操作被取消");
        if (IsCourseMark(brush) && rec.is_schedule == 0 && course.isEmpty())
            message = QStringLiteral("公共课程不能为空，操作被取消");
        return !message.isEmpty();
    }
    case CourseGridKind::DisableFixed:
    case CourseGridKind::Mutex:
        if (!IsSchoolMarked(rec))
            return false;
        if (rec.is_schedule == 1)
            message = QStringLiteral("全校设置禁排，操作被取消");
        else
            message = QStringLiteral("全校设置固排【%1】，操作被取消").arg(rec.disable_name);
        return true;
    default:
        return false;
    }
}

bool TCourseCellData::ApplyToggle(TCourseGridData &rec) const
{
    switch (m_kind) {
    case CourseGridKind::SchoolPlan:
    case CourseGridKind::DisableFixed: {
        const int brush = BrushInt(m_kind == CourseGridKind::SchoolPlan ? QStringLiteral("disable_fixed_type")
                                                                        : QStringLiteral("disable_type"));
        // No mark chosen: nothing to record.
        if (brush <= 0)
            return false;
        // Set even when the toggle clears the slot: an emptied record has is_schedule 0 but still
        // carries this code.
        rec.disable_type = CourseMark::Own;
        if (brush == 1) {
            if (rec.is_schedule == 1) {
                rec.disable_name.clear();
                rec.is_schedule = 0;
            } else {
                rec.disable_name = QStringLiteral("禁排");
                rec.is_schedule = 1;
            }
        } else if (rec.is_schedule < 2) {
            // A slot at 0 or 1 takes the brush, while one at 2 or more is emptied whichever course
            // it held: brush 5 turns 0 into 5, but both 5 and 7 into 0.
            rec.disable_name = BrushString(QStringLiteral("course_name"));
            rec.is_schedule = brush;
        } else {
            rec.disable_name.clear();
            rec.is_schedule = 0;
        }
        return true;
    }
    case CourseGridKind::Mutex:
        rec.mutex_type = CourseMark::OwnMutex;
        if (rec.is_mutex == 1) {
            rec.mutex_name.clear();
            rec.is_mutex = 0;
        } else {
            rec.mutex_name = QStringLiteral("互斥");
            rec.is_mutex = 1;
        }
        return true;
    default:
        return false;
    }
}

bool TCourseCellData::ToggleCell(int weekdayIndex, int periodIndex, QString &message, TCourseGridData &after,
                                 TCourseGridData &before, int &sectionPeriodId)
{
    message.clear();
    TCourseGridData rec;
    if (!GetCellByIndex(weekdayIndex, periodIndex, rec))
        return false;
    if (ToggleRefused(rec, message))
        return false;
    TCourseGridData original = rec;
    if (!ApplyToggle(rec))
        return false;
    StoreCell(rec.section_period_id, rec.weekly_id, rec);
    after = rec;
    before = original;
    // Putting this record back restores the old mark and name but keeps the type codes the toggle
    // gave.
    before.disable_type = after.disable_type;
    before.mutex_type = after.mutex_type;
    sectionPeriodId = rec.section_period_id;
    return true;
}

bool TCourseCellData::MoveRefused(const TCourseGridData &source, const TCourseGridData &destination,
                                  QString &message) const
{
    message.clear();
    // An empty cell has nothing to move; taking its type codes onto a marked
    // destination would lose that mark.
    const bool sourceMarked = m_kind == CourseGridKind::Mutex ? source.is_mutex > 0 : source.is_schedule > 0;
    // A school-marked source goes on to the switch, where DisableFixed and Mutex refuse it with a
    // message; other unmarked sources are refused silently.
    if (!sourceMarked && !IsSchoolMarked(source))
        return true;
    const QString place = CellCaption(destination.section_period_id, destination.weekly_id);
    switch (m_kind) {
    case CourseGridKind::SchoolPlan:
        if (destination.is_schedule == 1) {
            message = QStringLiteral("【%1】已设置【禁排】，不能移动到该位置中").arg(place);
        } else if (IsCourseMark(destination.is_schedule)) {
            const QString name = destination.disable_name.isEmpty() ? CourseName(destination.is_schedule)
                                                                    : destination.disable_name;
            message = QStringLiteral("【%1】已设置固排【%2】，不能移动到该位置中").arg(place, name);
        }
        return !message.isEmpty();
    case CourseGridKind::DisableFixed:
    case CourseGridKind::Mutex:
        // A school-wide mark is not the edited object's to move away.
        if (IsSchoolMarked(source))
            return ToggleRefused(source, message);
        if (IsSchoolMarked(destination)) {
            message =
                QStringLiteral("【%1】已设置【%2】,不能移动到该位置中").arg(place, destination.disable_name);
            return true;
        }
        // A destination with the object's own mark is accepted, since MoveCell swaps the two slots
        // and overwrites neither mark.
        return false;
    default:
        return false;
    }
}

// Returns true for a refusal, the opposite of allowed. Without a source record it returns false
// and leaves allowed as passed in, so the caller must set it beforehand.
bool TCourseCellData::CheckMove(const TCellIndex &source, const TCellIndex &destination, bool &allowed,
                                QString &message)
{
    message.clear();
    TCourseGridData from;
    if (!GetCellByIndex(source, from))
        return false;
    TCourseGridData to;
    // A break or a place outside the grid holds no slot to move to.
    const bool refused = !GetCellByIndex(destination, to) || MoveRefused(from, to, message);
    allowed = !refused;
    return refused;
}

bool TCourseCellData::MoveCell(const TCellIndex &source, const TCellIndex &destination,
                               TCourseGridData &sourceBefore, TCourseGridData &destinationBefore,
                               TSlotIds &sourceIds, TSlotIds &destinationIds)
{
    TCourseGridData from;
    TCourseGridData to;
    if (!GetCellByIndex(source, from) || !GetCellByIndex(destination, to))
        return false;
    if (from.section_period_id == to.section_period_id && from.weekly_id == to.weekly_id)
        return false;
    QString message;
    if (MoveRefused(from, to, message))
        return false;
    sourceIds = TSlotIds{from.section_period_id, from.weekly_id};
    destinationIds = TSlotIds{to.section_period_id, to.weekly_id};
    sourceBefore = from;
    // Both slots end with the source's type codes, as the swap then exchanges equal values: a
    // source at 1 moved onto a 0 becomes 0 but keeps its codes. destinationBefore is copied after
    // this step, to carry the codes, and before the swap, to hold the old mark.
    to.disable_type = from.disable_type;
    to.mutex_type = from.mutex_type;
    destinationBefore = to;
    SwapCellRecords(from, to);
    // The swap leaves the ids alone, so each slot is stored under its own key with the other's
    // marks.
    StoreCell(from.section_period_id, from.weekly_id, from);
    StoreCell(to.section_period_id, to.weekly_id, to);
    return true;
}
