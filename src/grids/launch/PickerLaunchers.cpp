#include "grids/launch/PickerLaunchers.h"

#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "grids/launch/LaunchSetup.h"
#include "shell/baseforms/BaseForm.h"
#include "shell/registry/ViewRegistry.h"

#include <QDialog>

#include <memory>
#include <optional>

namespace
{

// Create, load, tick, run modally, read back, free; true on OK.
bool RunPicker(const char *formClass, TQMemTable &currentRows, TQMemTable &result,
               std::optional<bool> oneLessonPerClass = std::nullopt)
{
    const QString name = QString::fromLatin1(formClass);
    if (!HasViewClass(name)) {
        ShowMessageBox(QStringLiteral("该功能尚未完成"));
        return false;
    }
    std::unique_ptr<QWidget> form(CreateViewForm(name, 0));
    auto *dialog = qobject_cast<QDialog *>(form.get());
    auto *picker = dynamic_cast<TTickPickerSetup *>(form.get());
    if (!dialog || !picker) {
        ShowMessageBox(QStringLiteral("该功能尚未完成"));
        return false;
    }
    if (auto *base = qobject_cast<TBaseForm *>(dialog))
        base->EnsureCreated();
    picker->LoadTree();
    if (oneLessonPerClass)
        picker->SetOneLessonPerClass(*oneLessonPerClass);
    picker->CheckFromRows(currentRows);
    if (dialog->exec() != QDialog::Accepted)
        return false;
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
