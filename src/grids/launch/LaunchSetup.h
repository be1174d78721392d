#pragma once
// What the launchers of the grids and school data need from the dialogs
// they open by class name: the dialogs (built in the layers above) derive
// from these interfaces, so the launchers set them up without linking them.
#include <QString>

class TQMemTable;
class TRemoteApi;

// The tool dialogs of the rule and timetable views: clear, copy and
// batch-add dialogs and the fixed-timetable tools.
class TToolDialogSetup
{
public:
    virtual ~TToolDialogSetup() = default;
    // The rule record the dialog works on (course.disable / course.mutex id).
    virtual void SetRuleId(int ruleId) = 0;
    // The rule kind whose groups it lists (disable_type / mutex_type).
    virtual void SetRuleKind(int ruleKind) = 0;
    // The course.timetable schedule type it deletes (1 fixed, 2 scheduled).
    virtual void SetScheduleType(int scheduleType) = 0;
    // Lists the dialog's rows: its groups, target groups, class tree or
    // teacher tree.
    virtual void LoadRows() = 0;
};

// The tick-tree pickers: the caller's rows are ticked, the choice comes
// back as a table stored under the picker's result key.
class TTickPickerSetup
{
public:
    virtual ~TTickPickerSetup() = default;
    // Loads and expands the tree.
    virtual void LoadTree() = 0;
    // At most one lesson of a class may be chosen (class-course picker).
    virtual void SetOneLessonPerClass(bool on) = 0;
    // Ticks the nodes of the caller's rows; their "id" fields receive the
    // node keys.
    virtual void CheckFromRows(TQMemTable &currentRows) = 0;
    // "asClassData", "asTeacherData", ...
    virtual QString ResultKey() const = 0;
    // The data object whose results hold the chosen list after OK.
    virtual TRemoteApi &ResultApi() = 0;
};
