/*
 * Ties class-name strings to factories that build a dialog for a given parent; the strings must
 * match the names by which launchers ask for the dialogs, and no dialog is constructed by the
 * registration itself.
 */
#include "timetable/admin/SettingDialogs.h"

#include "shell/registry/ViewRegistry.h"
#include "timetable/admin/frminitdata.h"
#include "timetable/admin/frmlocalsetting.h"
#include "timetable/admin/frmsettingclasslockstate.h"
#include "timetable/export/frmbatchexportsetting.h"

void RegisterSettingDialogs()
{
    RegisterBatchExportViews();
    RegisterViewClass(QStringLiteral("Tfrmsettingclasslockstate"),
                      [](QWidget *parent) { return new Tfrmsettingclasslockstate(parent); });
    RegisterViewClass(QStringLiteral("Tfrmlocalsetting"),
                      [](QWidget *parent) { return new Tfrmlocalsetting(parent); });
    RegisterViewClass(QStringLiteral("Tfrminitdata"),
                      [](QWidget *parent) { return new Tfrminitdata(parent); });
}
