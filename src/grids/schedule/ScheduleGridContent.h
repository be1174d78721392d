#pragma once
// The status line under a class's or a teacher's timetable: the hour counts
// as text and the picture kind that sums them up. The loads, the candidate
// marking and the status writes themselves are TScheduleGrid's, in
// ScheduleGridContent.cpp.
#include <QString>

struct TScheduleStatus {
    // SchedulePicture: 0 empty, 1 pass, 2 hours left, 3 hours left that
    // cannot all be placed (or more placed than planned).
    int Kind = 0;
    QString Text;
    // What the picture says, for its hover hint.
    QString Hint;
    bool operator==(const TScheduleStatus &) const = default;
};

// total: weekly hours of the class; usable: cells not forbidden; placed:
// cells holding a lesson.
TScheduleStatus ClassStatus(int total, int usable, int placed);
// total: planned hours; placed: lessons placed; occupied: slots taken;
// homeless: periods left that the teacher's free cells cannot take.
TScheduleStatus TeacherStatus(int total, int placed, int occupied, int homeless = 0);

// Blocks (连堂) that do not stand whole leave the status unfinished, as the
// run's report counts them: their count joins the text, and a finished
// marker turns to hours left.
void NoteBrokenBlocks(TScheduleStatus &status, int missingBlocks);
