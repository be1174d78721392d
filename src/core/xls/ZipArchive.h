#pragma once

#include <QByteArray>
#include <QHash>

#include <stdexcept>

// A workbook that cannot be read; what() names the cause ("zip", "encrypted",
// "too large", or one the reader adds) so the caller can word its message.
struct TXLReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads named entries of a zip package held in memory.
class TZipArchive
{
public:
    // `data` must outlive the archive.
    explicit TZipArchive(const QByteArray &data);
    ~TZipArchive();
    TZipArchive(const TZipArchive &) = delete;
    TZipArchive &operator=(const TZipArchive &) = delete;

    bool IsOpen() const { return m_zip != nullptr; }
    bool Has(const QByteArray &name) const;
    // The unpacked size the package declares for an entry; -1 when missing.
    // Read never returns more than this.
    qint64 DeclaredSize(const QByteArray &name) const;

    // The whole entry, at most `limit` bytes; false when it is missing.
    // Damaged or encrypted entries throw TXLReadError, and so does one
    // declared or inflating past `limit` (with `pastLimit`), at that point.
    bool Read(const QByteArray &name, QByteArray &out, qint64 limit, const char *pastLimit = "too large");

    struct TMemFile {
        const QByteArray *data = nullptr;
        quint64 pos = 0;
    };

private:
    // Makes the named entry the current one. The directory is read once
    // into a map at the first lookup: a package of thousands of sheets is
    // not scanned from its first entry for each of them.
    bool Locate(const QByteArray &name) const;
    void IndexEntries() const;

    struct TEntryPos {
        quint64 DirectoryPos = 0, Number = 0;
    };
    TMemFile m_mem;
    void *m_zip = nullptr;
    mutable QHash<QByteArray, TEntryPos> m_entries;
    mutable bool m_indexed = false;
};
