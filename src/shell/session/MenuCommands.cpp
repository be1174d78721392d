/*
 * Maps menu ids to actions and opens the dialogs behind them. RunMenuCommand picks a launcher;
 * most launchers pass a class name to ShowClassModal, which checks the view registry and lets
 * runModal show, free and, if asked, follow up with a reload of the active view. Weekday and
 * period edits go through editRecord instead, which fills the dialog from a dataset row first. Two
 * function pointers, set from outside, supply the main window's exit and the one-key import.
 */
#include "shell/session/MenuCommands.h"

#include "core/AppPaths.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/notice/ViewNotice.h"
#include "core/remote/RemoteApi.h"
#include "core/util/FileUtils.h"
#include "coursedata/PlanTemplates.h"
#include "shell/baseforms/BaseForm.h"
#include "shell/baseforms/frmBaseInfoV.h"
#include "shell/help/frmhelpreader.h"
#include "shell/registry/ViewRegistry.h"
#include "shell/session/Lookups.h"
#include "shell/session/ProjectFiles.h"
#include "shell/session/frmAbout.h"
#include "shell/session/frmEditPassword.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QStatusBar>

#include <memory>

namespace
{
// While this is null, closeMainWindow falls back to closing the main form as a widget.
void (*g_closer)() = nullptr;
void (*g_oneKeyImport)() = nullptr;

void notDone()
{
    ShowMessageBox(QStringLiteral("该功能尚未完成"));
}

void refreshActiveView()
{
    PostToView(QPointer<QObject>(ActiveViewHandle()), ViewCode::Reload);
}

// Takes ownership of form. A null form or one that is not a QDialog is not shown and counts as not
// accepted, yet the reload still follows when refresh is set.
bool runModal(QWidget *form, bool refresh)
{
    std::unique_ptr<QWidget> owner(form);
    bool ok = false;
    if (auto *dialog = qobject_cast<QDialog *>(form)) {
        // Only forms derived from TBaseForm have this creation step, and it has to come before
        // exec; other dialogs are shown as they are.
        if (auto *base = qobject_cast<TBaseForm *>(dialog))
            base->EnsureCreated();
        ok = dialog->exec() == QDialog::Accepted;
    }
    // The dialog is destroyed before the reload is posted, so the active view's reload does not
    // overlap with the dialog's life.
    owner.reset();
    if (refresh)
        refreshActiveView();
    return ok;
}

// An installed closer replaces the normal close. Without one, QWidget::close sends a close event,
// which the window can refuse.
void closeMainWindow()
{
    if (g_closer) {
        g_closer();
        return;
    }
    if (auto *w = qobject_cast<QWidget *>(MainForm()))
        w->close();
}
} // namespace

// Holds a single closer: a later call replaces the earlier one, and null brings back the plain
// close.
void SetMainWindowCloser(void (*closer)())
{
    g_closer = closer;
}

void SetOneKeyImportCommand(void (*run)())
{
    g_oneKeyImport = run;
}

// The registry is asked before the form is created, so an unknown class ends in the notice and not
// in a silent false. The reload is posted on that path too, to keep refresh independent of the
// outcome.
bool ShowClassModal(const char *formClass, bool refresh)
{
    const QString name = QString::fromLatin1(formClass);
    if (!HasViewClass(name)) {
        notDone();
        if (refresh)
            refreshActiveView();
        return false;
    }
    return runModal(CreateViewForm(name, 0), refresh);
}

// In these launchers the second argument decides whether the active view reloads afterwards, even
// after a cancel. The class name has to match the registry letter for letter, unusual spellings
// included.
bool ShowCourseList()
{
    return ShowClassModal("Tfrmselcourse", false);
}
bool ShowPublicCourseList()
{
    return ShowClassModal("Tfrmselpubliccourse", true);
}
bool ShowTeacherList()
{
    return ShowClassModal("Tfrmselcourseteacher", true);
}
bool ShowTeacherGroupList()
{
    return ShowClassModal("Tfrmselcourseteachergroup", false);
}
bool ShowClassList()
{
    return ShowClassModal("Tfrmselschoolclass", false);
}
bool ShowDepartmentList()
{
    return ShowClassModal("Tfrmselschooldept", false);
}
bool ShowGradeList()
{
    return ShowClassModal("Tfrmselschoolgrade", false);
}
bool ShowPlaceList()
{
    return ShowClassModal("Tfrmselcourseplace", true);
}
bool ShowClassMergeList()
{
    return ShowClassModal("Tfrmselcourseclassmerge", true);
}
bool ShowCrossClassConsecutiveList()
{
    return ShowClassModal("Tfrmselcoursecrossclassconsecutive", true);
}
// The answer matters to command 100101, which tells the main form about a changed layout only when
// it is true. A main form that is not a QMainWindow merely goes without the status text, shown for
// 5000 ms.
bool ShowSchoolSettings()
{
    if (!ShowClassModal("TfrmSetttingPlanTime", true))
        return false;
    // The dialog closes on its own after saving: the status bar says so.
    if (auto *main = qobject_cast<QMainWindow *>(MainForm()))
        main->statusBar()->showMessage(QStringLiteral("保存成功"), 5000);
    return true;
}
bool ShowTeacherWeekdayMutexList()
{
    return ShowClassModal("Tfrmselcourseteacherweeklymutex", false);
}
bool ShowCourseWeekdayMutexList()
{
    return ShowClassModal("Tfrmselcoursecourseweeklymutex", false);
}
bool ShowPlaceWeekdayMutexList()
{
    return ShowClassModal("Tfrmselcourseplaceweeklymutex", false);
}
bool ShowTeacherLimitList()
{
    return ShowClassModal("Tfrmselcourseteacherlimit", false);
}
bool ShowClassHoursLimitList()
{
    return ShowClassModal("Tfrmselcoursehourslimit", false);
}
bool ShowTeachingPlan()
{
    return ShowClassModal("Tfrmcourseclasshours", false);
}
bool ShowLocalSettings()
{
    return ShowClassModal("Tfrmlocalsetting", false);
}
bool ShowInitData()
{
    return ShowClassModal("Tfrminitdata", false);
}
bool ShowSectionTimeSetting()
{
    return ShowClassModal("Tfrmsectiontimesetting", false);
}
bool ShowClassBreakTime()
{
    return ShowClassModal("Tfrmclassbreaktime", false);
}
bool ShowSnapshots()
{
    return ShowClassModal("TfrmSnapshot", false);
}
bool ShowClearClassTimetableDialog()
{
    return ShowClassModal("Tfrmclearclasstimetable", false);
}
bool ShowClearTeacherTimetableDialog()
{
    return ShowClassModal("Tfrmclearteachertimetable", false);
}

// Creates its form directly and not by name, so the registry check and its notice do not apply;
// the same goes for ShowAbout.
bool ShowEditPassword()
{
    return runModal(CreateForm<Tfrmeditpassword>(), false);
}

bool ShowAbout()
{
    return runModal(new Tfrmabout, false);
}

namespace
{
// The record dialog of the class with its id and the named edits filled.
bool editRecord(const char *formClass, int recordNumber, TQMemTable *dataset, const QStringList &fields,
                const QStringList &edits)
{
    // Leaves before any notice or dialog when there is no row to edit.
    if (!dataset || !dataset->Active() || dataset->IsEmpty())
        return false;
    const QString name = QString::fromLatin1(formClass);
    if (!HasViewClass(name)) {
        notDone();
        return false;
    }
    // Moves the caller's dataset, which stays on this row afterwards. The id and the texts below
    // are read from the current row, so this has to come first.
    dataset->SetRecNo(recordNumber);
    std::unique_ptr<QWidget> form(CreateViewForm(name, 0));
    auto *dialog = qobject_cast<TfrmBaseInfoV *>(form.get());
    if (!dialog)
        return false;
    dialog->EnsureCreated();
    // The id and the edit mode are set after EnsureCreated and before exec, so the dialog opens on
    // the existing record.
    dialog->EditContext->CurrentId = dataset->FieldByName(QStringLiteral("id"))->AsInteger();
    dialog->EditContext->EditMode = true;
    // The two lists run in parallel: for a period, index 1 puts from_time into edtfromtime. fields
    // must be at least as long as edits, while an edit name the dialog lacks is skipped.
    for (int i = 0; i < edits.size(); ++i)
        if (auto *edit = dialog->findChild<QLineEdit *>(edits.at(i)))
            edit->setText(dataset->FieldByName(fields.at(i))->AsString());
    // The edited texts are not copied back into the dataset here, so a caller that shows these
    // rows has to reload them.
    return dialog->exec() == QDialog::Accepted;
}
} // namespace

bool EditWeekday(int recordNumber, TQMemTable *dataset)
{
    return editRecord("Tfrmweeklyinfo", recordNumber, dataset, {QStringLiteral("name")},
                      {QStringLiteral("edtname")});
}

bool EditSectionPeriod(int recordNumber, TQMemTable *dataset)
{
    return editRecord(
        "Tfrmsectioninfo", recordNumber, dataset,
        {QStringLiteral("name"), QStringLiteral("from_time"), QStringLiteral("to_time")},
        {QStringLiteral("edtname"), QStringLiteral("edtfromtime"), QStringLiteral("edttotime")});
}

void OpenTemplateFolder()
{
    const QString folder = AppPaths::templateFolder();
    // A template the user deleted comes back; filled-in ones stay.
    QString msg;
    if (!WriteMissingPlanTemplates(folder, msg))
        ShowMessageBox(msg, QString(), MB::ICONWARNING);
    // Checked separately from the result above: when writing failed but the folder exists, it
    // still opens after the warning.
    if (QFileInfo(folder).isDir())
        ShowFolder(folder);
}

// Does nothing when the template file is missing; only OpenTemplateFolder writes missing ones. A
// file in use is reported and left alone, and if the desktop cannot open it, its folder is shown.
void OpenPlanTemplate()
{
    const QString file = QDir(AppPaths::templateFolder()).filePath(PlanListTemplateName());
    if (!QFileInfo(file).isFile())
        return;
    if (IsFileInUse(file)) {
        ShowMessageBox(QStringLiteral("请检查文件[%1]是否打开，操作被取消").arg(file));
        return;
    }
    if (!OpenWithDesktop(file))
        ShowFolder(QFileInfo(file).absolutePath());
}

// The launchers' answers are dropped here, except for the school settings.
void RunMenuCommand(int id)
{
    switch (id) {
    case 100001:
        NewProjectCommand();
        break;
    case 100002:
        OpenProjectCommand();
        break;
    case 100003:
        SaveProjectAs();
        break;
    case 100009:
        OpenProjectFolder();
        break;
    case 100041:
        ShowLocalSettings();
        break;
    case 100055:
        ShowInitData();
        break;
    case 100085:
        ShowEditPassword();
        break;
    case 100087:
        LogOff();
        break;
    case 100089:
        closeMainWindow();
        break;
    case 100101:
        // The status bar shows the school's days and periods.
        if (ShowSchoolSettings())
            PostToView(MainForm(), MainNotice::LayoutChanged);
        break;
    case 100102:
        ShowTeacherList();
        break;
    case 100103:
        ShowCourseList();
        break;
    case 100104:
        ShowClassList();
        break;
    case 100105:
        ShowPlaceList();
        break;
    case 100112:
        // The import is plugged in through SetOneKeyImportCommand; until then the pointer is null
        // and must not be called.
        if (g_oneKeyImport)
            g_oneKeyImport();
        break;
    case 100118:
        OpenTemplateFolder();
        break;
    case 100119:
        OpenPlanTemplate();
        break;
    case 100121:
        ShowClassMergeList();
        break;
    case 100122:
        ShowCrossClassConsecutiveList();
        break;
    case 100317:
        ShowTeacherWeekdayMutexList();
        break;
    case 100318:
        ShowCourseWeekdayMutexList();
        break;
    case 100319:
        ShowPlaceWeekdayMutexList();
        break;
    case 100321:
        ShowTeacherLimitList();
        break;
    case 100322:
        ShowClassHoursLimitList();
        break;
    case 109501:
    case 109502:
        break; // one language only
    case 109901:
        ShowAbout();
        break;
    case 109902:
        ShowHelpReader();
        break;
    default:
        break;
    }
}
