#pragma once
// Launchers of the rule tool dialogs: each creates its dialog by class name
// through the view registry's factories, sets it up through
// TToolDialogSetup, runs it modally and answers true when it closed with
// OK (the dialog has then done and committed its work). A dialog not built
// yet answers "该功能尚未完成" and false.
#include <QString>

#include <functional>
#include <memory>

class QDialog;
class QWidget;
class TToolDialogSetup;

// Creates the form of the class and readies it when it is a dialog that
// hasSetup accepts; otherwise answers "该功能尚未完成" and null.
std::unique_ptr<QDialog> CreateLaunchDialog(const char *formClass, bool (*hasSetup)(QWidget *));

// Creates the dialog of the class, runs setup on it, shows it modally (with
// the caption when one is given) and frees it; true when it closed with OK.
bool RunToolDialog(const char *formClass, const std::function<void(TToolDialogSetup &)> &setup,
                   const QString &caption = QString());

// The clear dialog of forbidden-slot groups of a kind.
bool ShowClearDisableDialog(int disableType);
// The clear dialog of mutual-exclusion groups of a kind.
bool ShowClearMutexDialog(int mutexType);
// Adds ticked weekday and period slots to a course.disable rule.
bool ShowBatchAddSectionDialog(int ruleId);
// Copies the marks of a forbidden-slot rule to other rules of its kind.
bool ShowCopyDisableGroupDialog(int ruleId, int disableType, const QString &groupName);
// Copies the marks of an exclusion group to other groups of its kind.
bool ShowCopyMutexGroupDialog(int ruleId, int mutexType, const QString &groupName);
