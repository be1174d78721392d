/*
 * Opens the timetable tool dialogs, each through RunToolDialog with a setup step that passes the
 * schedule type where one is needed and then loads the rows.
 */
#include "grids/launch/TimetableToolLaunchers.h"

#include "grids/launch/LaunchSetup.h"
#include "grids/launch/ToolDialogLaunchers.h"

bool ShowClearClassFixedDialog(int scheduleType)
{
    return RunToolDialog("Tfrmselclearclassfixed", [&](TToolDialogSetup &d) {
        // The type is set before LoadRows, so that it is already known when the rows are listed.
        d.SetScheduleType(scheduleType);
        d.LoadRows();
    });
}

bool ShowClearTeacherFixedDialog(int scheduleType)
{
    return RunToolDialog("Tfrmselclearteacherfixed", [&](TToolDialogSetup &d) {
        d.SetScheduleType(scheduleType);
        d.LoadRows();
    });
}

bool ShowClassLockStateDialog()
{
    return RunToolDialog("Tfrmsettingclasslockstate", [](TToolDialogSetup &d) { d.LoadRows(); });
}

bool ShowMakeTeacherFixedTimetableDialog()
{
    return RunToolDialog("Tfrmmaketeacherfixedtimetable", [](TToolDialogSetup &d) { d.LoadRows(); });
}

bool ShowMakeClassFixedDialog()
{
    return RunToolDialog("Tfrmmakeclassfixed", [](TToolDialogSetup &d) { d.LoadRows(); });
}

bool ShowMakeClassFixedTimetableDialog()
{
    return RunToolDialog("Tfrmmakeclassfixedtimetable", [](TToolDialogSetup &d) { d.LoadRows(); });
}

bool ShowBatchAddCourseHoursDialog()
{
    // Nothing is set up and LoadRows is not called, yet the form must still implement
    // TToolDialogSetup or CreateLaunchDialog rejects it.
    return RunToolDialog("Tfrmbatchaddcoursehours", [](TToolDialogSetup &) {});
}
