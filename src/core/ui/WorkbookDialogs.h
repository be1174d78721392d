#pragma once
// The widget forms of the workbook dialogs and the opener of
// core/xls/WorkbookHooks.h. Run once at start-up, after the application
// object exists.
void InstallWorkbookDialogs();
