/*
 * Runs the tick-tree pickers through one shared routine, RunPicker; the public functions only
 * choose the form class and, for class hours, the one-lesson rule. The picker is reached through
 * TTickPickerSetup alone, so a form that does not implement it is turned away before any row is
 * touched.
 */
#include "grids/launch/PickerLaunchers.h"

#include "core/remote/RemoteApi.h"
#include "grids/launch/LaunchSetup.h"
#include "grids/launch/ToolDialogLaunchers.h"

#include <QDialog>

#include <memory>
#include <optional>

namespace
{

// Create, load, tick, run modally, read back, free; true on OK.
bool RunPicker(const char *formClass, TQMemTable &currentRows, TQMemTable &result,
               std::optional<bool> oneLessonPerClass = std::nullopt)
{
    std::unique_ptr<QDialog> dialog = CreateLaunchDialog(
        formClass, [](QWidget *w) { return dynamic_cast<TTickPickerSetup *>(w) != nullptr; });
    if (!dialog)
        return false;
    // TTickPickerSetup is no base of QDialog, so this cross-cast needs dynamic_cast; the check
    // above has already shown that it succeeds.
    auto *picker = dynamic_cast<TTickPickerSetup *>(dialog.get());
    picker->LoadTree();
    // An unset option means the picker has no such rule and is not called; an explicit false is
    // still passed on.
    if (oneLessonPerClass)
        picker->SetOneLessonPerClass(*oneLessonPerClass);
    // Ticking needs the nodes that LoadTree creates, so it comes after it.
    picker->CheckFromRows(currentRows);
    if (dialog->exec() != QDialog::Accepted)
        return false;
    // The chosen list lives in the picker's own data object and must be fetched before the dialog
    // is freed.
    picker->ResultApi().GetResultStream(picker->ResultKey(), &result);
    return true;
}

} // namespace

bool PickManyClasses(TQMemTable &currentRows, TQMemTable &result)
{
    return RunPicker("Tfrmselcheckedclass", currentRows, result);
}

bool PickManyClassHours(TQMemTable &currentRows, TQMemTable &result, bool oneLessonPerClass)
{
    return RunPicker("Tfrmselcheckedclasshours", currentRows, result, oneLessonPerClass);
}

bool PickManyClassTeachers(TQMemTable &currentRows, TQMemTable &result)
{
    return RunPicker("Tfrmselcheckedclassteacher", currentRows, result);
}

bool PickManyTeachers(TQMemTable &currentRows, TQMemTable &result)
{
    return RunPicker("Tfrmselcheckedteacher", currentRows, result);
}

bool PickManyPlaces(TQMemTable &currentRows, TQMemTable &result)
{
    return RunPicker("Tfrmselcheckedplace", currentRows, result);
}

bool PickManyCourses(TQMemTable &currentRows, TQMemTable &result)
{
    return RunPicker("Tfrmselcheckedcourse", currentRows, result);
}

bool PickManyTeacherGroups(TQMemTable &currentRows, TQMemTable &result)
{
    return RunPicker("Tfrmselcheckedteachergroup", currentRows, result);
}
