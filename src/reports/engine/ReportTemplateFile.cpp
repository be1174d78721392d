/*
 * Turns a file name into the file's bytes and the template they hold, or into an error message.
 * The opened file is checked and read in pieces, the bytes are unpacked and parsed, and the
 * template is tested against the layout's bounds; the first step to fail ends the read. The
 * caller's watch is asked before each piece, handed to the bounds check and asked once more at the
 * end.
 */
#include "reports/engine/ReportTemplateFile.h"

#include "reports/engine/ReportLayout.h"
#include "reports/engine/ReportTemplateIO.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const QString kStopped = QStringLiteral("取消");

QString UnreadableText(const QString &fileName)
{
    return QStringLiteral("模板文件读取失败：%1").arg(fileName);
}

bool ReadRegularFile(const QString &fileName, QByteArray &bytes, QString &error,
                     const TReportReadWatch &watch)
{
    // Non-blocking, so that opening a pipe returns at once; the type is
    // checked on the opened file, not on the name.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = UnreadableText(fileName);
        return false;
    }
    struct stat info {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = QStringLiteral("模板文件不是普通文件：%1").arg(fileName);
        return false;
    }
    // Refused by its measured size, before any of it is read.
    if (info.st_size > kReportTemplateMaxBytes) {
        ::close(fd);
        error = ReportTemplateTooLargeText();
        return false;
    }
    QFile file;
    // Once this succeeds the QFile owns the descriptor and closes it on the later returns; until
    // then a return has to close it by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        error = UnreadableText(fileName);
        return false;
    }
    bytes.clear();
    char buffer[65536];
    for (;;) {
        if (watch && !watch()) {
            error = kStopped;
            return false;
        }
        const qint64 n = file.read(buffer, sizeof buffer);
        if (n < 0) {
            error = UnreadableText(fileName);
            return false;
        }
        if (n == 0)
            return true;
        // The file may have grown since it was measured.
        if (bytes.size() + n > kReportTemplateMaxBytes) {
            error = ReportTemplateTooLargeText();
            return false;
        }
        bytes.append(buffer, n);
    }
}
} // namespace

bool ReadReportTemplateFile(const QString &fileName, QByteArray &bytes, TReportTemplate &report,
                            QString &error, const TReportReadWatch &watch)
{
    // The work goes into locals, so bytes and report keep what the caller had in them unless the
    // whole read succeeds.
    QByteArray read;
    if (!ReadRegularFile(fileName, read, error, watch))
        return false;
    TReportTemplate out;
    if (!UnpackReportTemplate(read, out, error))
        return false;
    // What the layout would refuse for any data is refused here already.
    if (!TReportLayout::CheckBounds(out, error, watch))
        return false;
    if (watch && !watch()) {
        error = kStopped;
        return false;
    }
    bytes = read;
    report = out;
    return true;
}
