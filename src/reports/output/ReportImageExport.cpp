#include "reports/engine/ReportPainter.h"
#include "reports/output/ReportExportWriters.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace
{
constexpr double kImageDpi = 150;

QString PageFileName(const QString &fileName, int page, int pages)
{
    if (pages == 1)
        return fileName;
    const QFileInfo fi(fileName);
    const QString suffix = fi.suffix();
    const QString base = suffix.isEmpty() ? fileName : fileName.left(fileName.size() - suffix.size() - 1);
    return suffix.isEmpty() ? QStringLiteral("%1_%2").arg(base).arg(page + 1)
                            : QStringLiteral("%1_%2.%3").arg(base).arg(page + 1).arg(suffix);
}
} // namespace

bool WriteReportImages(const TReportDocument &doc, const QString &fileName, const QByteArray &format,
                       QStringList &files, QString &error)
{
    if (!QImageWriter::supportedImageFormats().contains(format)) {
        error = QStringLiteral("本机不支持%1图片格式，请安装图像格式插件")
                    .arg(QString::fromLatin1(format).toUpper());
        return false;
    }
    // Every page's size is known before any is drawn: none is written when one is too big.
    for (int i = 0; i < doc.Pages.size(); ++i)
        if (ReportPagePixels(doc.Pages[i], kImageDpi) > kReportMaxImagePixels) {
            error = QStringLiteral("报表第%1页的图片过大（超过%2万像素），无法导出")
                        .arg(i + 1)
                        .arg(kReportMaxImagePixels / 10000);
            return false;
        }
    for (int i = 0; i < doc.Pages.size(); ++i) {
        const QString name = PageFileName(fileName, i, int(doc.Pages.size()));
        // Written beside the old file and renamed over it: an interrupted
        // export leaves the earlier image whole.
        QSaveFile file(name);
        if (!file.open(QIODevice::WriteOnly)) {
            error = ReportWriteFailedText(name, file.errorString());
            return false;
        }
        QImageWriter writer(&file, format);
        if (format == "jpeg")
            writer.setQuality(90);
        if (!writer.write(RenderReportPage(doc.Pages[i], kImageDpi))) {
            error = ReportWriteFailedText(name, writer.errorString());
            return false;
        }
        // Flushed first: a write failing while the buffer drains at commit
        // would go unnoticed there.
        if (!file.flush() || !file.commit()) {
            error = ReportWriteFailedText(name, file.errorString());
            return false;
        }
        files << name;
    }
    return true;
}
