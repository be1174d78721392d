#include "core/xls/WorkbookLoader.h"

#include "core/xls/CsvReader.h"
#include "core/xls/OdsReader.h"
#include "core/xls/WorkbookLimits.h"
#include "core/xls/XLWorkbook.h"
#include "core/xls/XlsIsolated.h"
#include "core/xls/XlsxReader.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace
{

bool IsOleFile(const QByteArray &head)
{
    return head.startsWith(QByteArray::fromHex("D0CF11E0"));
}

// An office suite's password-protected workbook is a compound file holding
// an "EncryptionInfo" stream in place of the workbook.
bool IsEncryptedPackage(const QByteArray &data)
{
    static const QByteArray name = QByteArray("E\0n\0c\0r\0y\0p\0t\0i\0o\0n\0I\0n\0f\0o\0", 28);
    return data.contains(name);
}

QString Encrypted()
{
    return QStringLiteral("工作簿已加密，无法读取");
}

QString NotAWorkbook()
{
    return QStringLiteral("不是可读的工作簿文件");
}

} // namespace

bool LoadWorkbookFromBytes(const QByteArray &data, TXLWorkbook &book, QString &msg, TXLSheetScope scope)
{
    book.Clear();
    if (IsXlsxPackage(data))
        return ReadXlsx(data, book, msg, scope);
    if (IsOdsPackage(data))
        return ReadOds(data, book, msg);
    if (IsOleFile(data)) {
        if (IsEncryptedPackage(data)) {
            msg = Encrypted();
            return false;
        }
        // The .xls reader reads files only.
        QTemporaryFile file;
        if (!file.open() || file.write(data) != data.size() || !file.flush()) {
            msg = QStringLiteral("无法写入临时文件，工作簿未读取");
            return false;
        }
        return ReadXlsIsolated(file.fileName(), book, msg);
    }
    msg = NotAWorkbook();
    return false;
}

bool LoadWorkbookFromFile(const QString &fileName, TXLWorkbook &book, QString &msg, TXLSheetScope scope)
{
    book.Clear();
    QFile file(fileName);
    const QFileInfo info(fileName);
    if (!info.exists()) {
        msg = QStringLiteral("文件[%1]不存在").arg(fileName);
        return false;
    }
    // A folder, a pipe or a device: nothing a workbook is read from.
    if (!info.isFile()) {
        msg = info.isDir() ? QStringLiteral("[%1]是文件夹，不是文件，无法读取").arg(fileName)
                           : QStringLiteral("文件[%1]不是普通文件（管道或设备），无法读取").arg(fileName);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        msg = QStringLiteral("无法打开文件[%1]：%2").arg(fileName, file.errorString());
        return false;
    }
    const QByteArray head = file.peek(8);
    // Comma-separated text carries no signature: its name decides.
    if (info.suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0 && !IsOleFile(head) &&
        !head.startsWith("PK")) {
        // Read a piece at a time; refused unread past the text byte limit.
        return ReadCsv(file, info.completeBaseName(), book, msg);
    }
    if (file.size() > kXLMaxPartSize) {
        msg = QStringLiteral("工作簿文件超过256MB，无法读取");
        return false;
    }
    if (IsOleFile(head)) {
        if (IsEncryptedPackage(file.readAll())) {
            msg = Encrypted();
            return false;
        }
        file.close();
        return ReadXlsIsolated(fileName, book, msg);
    }
    if (!head.startsWith("PK")) {
        msg = NotAWorkbook();
        return false;
    }
    const QByteArray data = file.readAll();
    if (IsOdsPackage(data))
        return ReadOds(data, book, msg);
    if (!IsXlsxPackage(data)) {
        msg = NotAWorkbook();
        return false;
    }
    return ReadXlsx(data, book, msg, scope);
}

bool LoadWorkbookFromBytes(const QByteArray &data, TXLWorkbook &book, QString &msg)
{
    return LoadWorkbookFromBytes(data, book, msg, TXLSheetScope::All);
}

bool LoadWorkbookFromFile(const QString &fileName, TXLWorkbook &book, QString &msg)
{
    return LoadWorkbookFromFile(fileName, book, msg, TXLSheetScope::All);
}
