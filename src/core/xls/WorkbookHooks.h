#pragma once
// File dialogs and the spreadsheet opener for workbooks. The widget library
// installs them at start-up (InstallWorkbookDialogs); tests set their own.
// Without them every dialog answers "cancelled" and nothing is opened.
#include <QString>

#include <functional>

struct TWorkbookDialogs {
    // Each answers the chosen file, or an empty text when cancelled.
    std::function<QString(const QString &caption, const QString &folder, const QString &filter)> OpenFileName;
    std::function<QString(const QString &caption, const QString &proposed, const QString &filter)>
        SaveFileName;
    // Opens a file in the desktop's program for it; false when that failed.
    std::function<bool(const QString &fileName)> OpenFile;
    // True when the desktop names a program for xlsx files; unset: ask xdg-mime.
    std::function<bool()> HasSpreadsheetProgram;
};
void SetWorkbookDialogs(TWorkbookDialogs dialogs);
const TWorkbookDialogs &WorkbookDialogs();

// The filters of the workbook dialogs, in the dialog's notation: every kind
// the program reads first, then one filter per kind; saving writes .xlsx.
QString WorkbookFileFilter();
QString WorkbookSaveFilter();

// True when a program is registered for xlsx files.
bool IsExcelInstalled();
// Opens a saved workbook in that program. False without one (then, with
// showErrors, "未找到可打开表格文件的程序"), for a missing file, or when
// starting it failed.
bool OpenInExcel(const QString &fileName, bool showErrors);
