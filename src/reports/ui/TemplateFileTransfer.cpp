/*
 * Copies a template's design between its stored row and a file, using a memory buffer in both
 * directions and showing the user what went wrong.
 */
#include "reports/ui/TemplateFileTransfer.h"

#include "core/db/ReportSource.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/util/WholeFile.h"

#include <QBuffer>

void ExportTemplateDesign(int id, const QString &file)
{
    QBuffer blob;
    blob.open(QIODevice::ReadWrite);
    QString msg, printer;
    double down = 0, right = 0;
    int direct = 0, setPrinter = 0;
    // The printer, offsets and flags come back with the design, but only the design bytes in the
    // buffer are written to the file.
    if (!ReportSourceLoad(QStringLiteral("id=%1").arg(id), false, msg, printer, &blob, down, right, direct,
                          setPrinter)) {
        if (!msg.isEmpty())
            ShowMessageBox(msg);
        return;
    }
    QString why;
    if (!WriteFileWhole(file, blob.data(), why))
        ShowMessageBox(QStringLiteral("模板文件写入失败：%1").arg(file));
}

bool ImportTemplateDesign(int id, const QByteArray &design)
{
    QBuffer stream;
    // QBuffer takes new data only while it is closed, so setData has to come before open.
    stream.setData(design);
    stream.open(QIODevice::ReadOnly);
    QString msg;
    if (ReportSourceSaveDesign(&stream, QStringLiteral("id = %1").arg(id), msg)) {
        ShowMessageBox(GetLangText(QStringLiteral("导入成功")));
        return true;
    }
    if (!msg.isEmpty())
        ShowMessageBox(msg);
    return false;
}
