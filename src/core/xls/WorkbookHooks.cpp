#include "core/xls/WorkbookHooks.h"

#include "core/notice/Messages.h"

#include <QFileInfo>
#include <QProcess>

namespace
{

TWorkbookDialogs &Hooks()
{
    static TWorkbookDialogs hooks;
    return hooks;
}

bool XdgHasXlsxProgram()
{
    QProcess p;
    p.start(QStringLiteral("xdg-mime"),
            {QStringLiteral("query"), QStringLiteral("default"),
             QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")});
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 &&
           !p.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

void SetWorkbookDialogs(TWorkbookDialogs dialogs)
{
    Hooks() = std::move(dialogs);
}

const TWorkbookDialogs &WorkbookDialogs()
{
    return Hooks();
}

QString WorkbookFileFilter()
{
    return QStringLiteral(
        "工作簿 (*.xlsx *.xls *.ods *.csv);;Excel 工作簿 (*.xlsx);;Excel 97-2003 工作簿 (*.xls);;"
        "OpenDocument 电子表格 (*.ods);;CSV 文件 (*.csv);;所有文件 (*)");
}

QString WorkbookSaveFilter()
{
    return QStringLiteral("Excel 工作簿 (*.xlsx);;所有文件 (*)");
}

bool IsExcelInstalled()
{
    const auto &probe = Hooks().HasSpreadsheetProgram;
    return probe ? probe() : XdgHasXlsxProgram();
}

bool OpenInExcel(const QString &fileName, bool showErrors)
{
    if (!IsExcelInstalled()) {
        if (showErrors)
            ShowMessageBox(QStringLiteral("未找到可打开表格文件的程序"), QString(), MB::ICONWARNING);
        return false;
    }
    if (!QFileInfo(fileName).isFile() || !Hooks().OpenFile)
        return false;
    return Hooks().OpenFile(QFileInfo(fileName).absoluteFilePath());
}
