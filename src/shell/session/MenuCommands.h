#pragma once
// The menu commands (menu items and tiles of show type 2) and the small
// launchers that open a dialog modally, many of them also called by views.
class QWidget;
class TQMemTable;

// Runs the command of a menu id; any other id does nothing.
void RunMenuCommand(int id);
// The main window's exit for 100089 (closes without asking); set by it.
void SetMainWindowCloser(void (*closer)());
// The one-key import for 100112, plugged in by the school-data library
// (which stands above the shell); unset, the command does nothing.
void SetOneKeyImportCommand(void (*run)());

// Shows a dialog of the registered class modally and frees it; the answer
// is true when it closed with OK. A class not built yet shows
// "该功能尚未完成" and answers false. refresh: the active view reloads
// afterwards, whatever the answer.
bool ShowClassModal(const char *formClass, bool refresh);

bool ShowCourseList();
bool ShowPublicCourseList();
bool ShowTeacherList();
bool ShowTeacherGroupList();
bool ShowClassList();
bool ShowDepartmentList();
bool ShowGradeList();
bool ShowPlaceList();
bool ShowClassMergeList();
bool ShowCrossClassConsecutiveList();
bool ShowSchoolSettings();
bool ShowEditPassword();
bool ShowAbout();
bool ShowTeacherWeekdayMutexList();
bool ShowCourseWeekdayMutexList();
bool ShowPlaceWeekdayMutexList();
bool ShowTeacherLimitList();
bool ShowClassHoursLimitList();
bool ShowTeachingPlan();
bool ShowLocalSettings();
bool ShowInitData();
bool ShowSectionTimeSetting();
bool ShowClassBreakTime();
bool ShowSnapshots();
// The dialogs that clear the scheduled lessons of ticked classes or of
// ticked teachers; true when rows were deleted (callers then reload).
bool ShowClearClassTimetableDialog();
bool ShowClearTeacherTimetableDialog();

// Rename a weekday or edit a period from a grid header: the dataset moves
// to recordNumber (1-based) and its row is edited in the weekday or period
// dialog; true when that closed with OK. False for an empty dataset.
bool EditWeekday(int recordNumber, TQMemTable *dataset);
bool EditSectionPeriod(int recordNumber, TQMemTable *dataset);

void OpenTemplateFolder();
void OpenPlanTemplate();
// 109902 shows the help viewer (ShowHelpReader, shell/help).
