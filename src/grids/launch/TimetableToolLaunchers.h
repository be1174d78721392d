#pragma once
// Launchers of the timetable tool dialogs: clearing fixed and scheduled
// rows, class lock states, turning fixed lessons into timetable rows and
// back, and placing ticked class courses as fixed lessons. Each creates
// its dialog by class name, sets it up, runs it modally and answers true
// when it closed with OK (the dialog has then done and committed its
// work); a dialog not built yet answers "该功能尚未完成" and false.

// Deletes the course.timetable rows of a schedule type (1 fixed by hand,
// 2 scheduled) for the ticked classes.
bool ShowClearClassFixedDialog(int scheduleType);
// The same for the lessons of the ticked teachers.
bool ShowClearTeacherFixedDialog(int scheduleType);
// Stores the lock state of the ticked classes.
bool ShowClassLockStateDialog();
// Writes the fixed lessons of the ticked teachers as timetable rows.
bool ShowMakeTeacherFixedTimetableDialog();
// Writes the timetable rows of the ticked classes as fixed, locked rows.
bool ShowMakeClassFixedDialog();
// Writes the fixed rows of the ticked classes as timetable rows.
bool ShowMakeClassFixedTimetableDialog();
// Places the ticked class courses as fixed lessons at the chosen slot.
bool ShowBatchAddCourseHoursDialog();
