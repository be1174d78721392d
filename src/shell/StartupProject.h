#pragma once
#include <QString>

class TfrmMain;

// The demo project's path: <data root>/演示课表.qvx.
QString DemoProjectPath();

// What the demo check did with the project just opened on slot 1.
enum class TDemoFill { Untouched, Filled, Failed };
// When `openedFile` is the demo project and holds no class, the generated
// small school (classes, plan, periods, groups, rules, school name and
// term) is written into it in one command document. Any other file, and a
// demo that holds data, is left alone. Failed: msg says why, and the
// project is as it was.
TDemoFill FillEmptyDemoProject(const QString &openedFile, QString &msg);
// The same for the project just logged into, before its views load; a
// failure is shown and the project stays open as it was.
void FillDemoProjectAfterLogin();

// The file the login dialog starts with: the one given, else the last used
// one; on a first start (no recent files) the demo project, made from the
// template when missing. Empty when none (msg says why when making failed).
QString StartupPresetFile(const QString &fileName, QString &msg);
// The login dialog before the main window; on success the main window shows
// the project in its caption. False: Cancel (or a termination signal).
bool LoginAtStartup(TfrmMain &mainForm, const QString &presetFile);
