#include "core/util/ReplacingFile.h"
#include "reports/engine/ReportPainter.h"
#include "reports/output/ReportExportWriters.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QStorageInfo>

#include <memory>
#include <vector>

namespace
{
constexpr double kImageDpi = 150;
// Room left beside an export's bytes on its disk.
constexpr qint64 kDiskReserve = 16LL * 1024 * 1024;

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

// Formats that store every pixel: their size is known before they are
// written (three bytes a pixel and the ends of rows, headers beside).
bool StoresEveryPixel(const QByteArray &format)
{
    return format == "bmp" || format == "tiff";
}

qint64 StoredBytes(const TReportPage &page)
{
    const qint64 pixels = ReportPagePixels(page, kImageDpi);
    return pixels * 3 + 4 * (pixels / 1000 + 1) + 64 * 1024;
}

QString MegaBytes(qint64 bytes)
{
    return QString::number((bytes + 1024 * 1024 - 1) / (1024 * 1024));
}

// Fails every write once the watch says stop, so that an encoder in the
// middle of a large page gives up at once.
class TWatchedDevice : public QIODevice
{
public:
    TWatchedDevice(QIODevice &target, const std::function<bool()> &goOn) : m_target(target), m_goOn(goOn)
    {
        open(QIODevice::WriteOnly);
    }
    bool Stopped() const { return m_stopped; }
    // A write stored less than it was given.
    bool Failed() const { return m_failed; }
    // Some encoders (TIFF) go back to fill in what they wrote first.
    bool seek(qint64 pos) override { return QIODevice::seek(pos) && m_target.seek(pos); }
    qint64 size() const override { return m_target.size(); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (m_goOn && !m_goOn()) {
            m_stopped = true;
            return -1;
        }
        // A short write is written again; one that stores nothing spoils the
        // page, also for an encoder that does not look at what it answers.
        for (qint64 done = 0; done < size;) {
            const qint64 n = m_target.write(data + done, size - done);
            if (n <= 0) {
                m_failed = true;
                return -1;
            }
            done += n;
        }
        return size;
    }

private:
    QIODevice &m_target;
    std::function<bool()> m_goOn;
    bool m_stopped = false;
    bool m_failed = false;
};

struct TImageWrite {
    const TReportDocument &Doc;
    const QString &FileName;
    const QByteArray &Format;
    TReportExportResult &Result;
    const TReportExportWatch &Watch;
    int Page = 0;

    bool GoOn()
    {
        if (!Watch || Watch(Page))
            return true;
        Result.Cancelled = true;
        Result.Error = QStringLiteral("取消");
        return false;
    }

    bool Fail(const QString &name, const QString &reason)
    {
        Result.Error = ReportWriteFailedText(name, reason);
        return false;
    }

    bool Refuse(const QString &text)
    {
        Result.Error = text;
        return false;
    }

    QString Folder() const { return QFileInfo(FileName).absolutePath(); }

    bool DiskHolds(qint64 bytes)
    {
        const qint64 free = ReportFreeDiskBytes()(Folder());
        if (free < 0 || bytes + kDiskReserve <= free)
            return true;
        return Refuse(QStringLiteral("磁盘空间不足：导出需要约%1MB，[%2]只剩%3MB，无法导出")
                          .arg(MegaBytes(bytes + kDiskReserve), QDir::toNativeSeparators(Folder()),
                               QString::number(free / (1024 * 1024))));
    }

    // Every page's size is known before any is drawn: none is written when
    // one, or all together, or the bytes of those that store every pixel,
    // are too many.
    bool CheckSizes()
    {
        qint64 pixels = 0, stored = 0;
        for (int i = 0; i < Doc.Pages.size(); ++i) {
            const qint64 page = ReportPagePixels(Doc.Pages[i], kImageDpi);
            if (page > kReportMaxImagePixels)
                return Refuse(QStringLiteral("报表第%1页的图片过大（超过%2万像素），无法导出")
                                  .arg(i + 1)
                                  .arg(kReportMaxImagePixels / 10000));
            pixels += page;
            stored += StoredBytes(Doc.Pages[i]);
        }
        if (pixels > kReportMaxExportPixels)
            return Refuse(QStringLiteral("报表的图片共%1万像素，超过%2万像素，无法导出")
                              .arg(pixels / 10000)
                              .arg(kReportMaxExportPixels / 10000));
        return !StoresEveryPixel(Format) || DiskHolds(stored);
    }

    // Draws one page into the hidden file beside its name.
    bool WritePage(TReplacingFile &target, const QString &name)
    {
        const QImage image = RenderReportPage(Doc.Pages[Page], kImageDpi);
        if (!GoOn())
            return false;
        QFile file(target.TempName());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return Fail(name, file.errorString());
        // A compressed page is made in memory first: its bytes are then
        // known before the disk is asked for them.
        QByteArray encoded;
        QBuffer memory(&encoded);
        memory.open(QIODevice::WriteOnly);
        const bool direct = StoresEveryPixel(Format);
        QIODevice &out = direct ? static_cast<QIODevice &>(file) : static_cast<QIODevice &>(memory);
        TWatchedDevice device(out, [this] { return GoOn(); });
        QImageWriter writer(&device, Format);
        if (Format == "jpeg")
            writer.setQuality(90);
        if (!writer.write(image) || device.Failed()) {
            if (device.Stopped())
                return false;
            return Fail(name,
                        direct && file.error() != QFile::NoError ? file.errorString() : writer.errorString());
        }
        if (!direct && (!DiskHolds(encoded.size()) || file.write(encoded) != encoded.size()))
            return Result.Error.isEmpty() ? Fail(name, file.errorString()) : false;
        if (!file.flush())
            return Fail(name, file.errorString());
        return true;
    }

    bool Run()
    {
        if (!QImageWriter::supportedImageFormats().contains(Format))
            return Refuse(QStringLiteral("本机不支持%1图片格式，请安装图像格式插件")
                              .arg(QString::fromLatin1(Format).toUpper()));
        if (!CheckSizes())
            return false;
        const int pages = int(Doc.Pages.size());
        std::vector<std::unique_ptr<TReplacingFile>> targets;
        QStringList names;
        for (Page = 0; Page < pages; ++Page) {
            if (!GoOn())
                return false;
            const QString name = PageFileName(FileName, Page, pages);
            auto target = std::make_unique<TReplacingFile>(name);
            QString reason;
            if (!target->Open(reason))
                return Fail(name, reason);
            if (!WritePage(*target, name))
                return false;
            targets.push_back(std::move(target));
            names << name;
        }
        // Only now is any file replaced.
        for (size_t i = 0; i < targets.size(); ++i) {
            QString reason;
            if (!targets[i]->Commit(reason))
                return Fail(names[int(i)], reason);
        }
        Result.Files = names;
        return true;
    }
};
} // namespace

std::function<qint64(const QString &folder)> &ReportFreeDiskBytes()
{
    static std::function<qint64(const QString &)> probe = [](const QString &folder) {
        const QStorageInfo storage(folder);
        return storage.isValid() ? storage.bytesAvailable() : qint64(-1);
    };
    return probe;
}

bool WriteReportImages(const TReportDocument &doc, const QString &fileName, const QByteArray &format,
                       TReportExportResult &result, const TReportExportWatch &watch)
{
    TImageWrite write{doc, fileName, format, result, watch};
    return write.Run();
}
