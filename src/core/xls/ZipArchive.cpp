/*
 * Finds and unpacks zip entries held in a byte array by giving minizip file callbacks that work on
 * memory. The constructor opens the archive over the caller's bytes, and the first lookup walks
 * the directory into a name map. Later lookups jump through that map and make the entry minizip's
 * current one, which the size and read calls then work on. That current entry and the read
 * position change even in const methods, so one object must not serve two threads at once.
 */
#include "core/xls/ZipArchive.h"

#include <minizip/unzip.h>

#include <cstring>
#include <limits>

namespace
{

using TMemFile = TZipArchive::TMemFile;

// minizip looks up no name this long (its UNZ_MAXFILENAMEINZIP).
constexpr qsizetype kMaxLookupName = 256;

voidpf ZCALLBACK MemOpen(voidpf opaque, const void *, int)
{
    static_cast<TMemFile *>(opaque)->pos = 0;
    return opaque;
}

uLong ZCALLBACK MemRead(voidpf, voidpf stream, void *buf, uLong size)
{
    auto *z = static_cast<TMemFile *>(stream);
    const ZPOS64_T total = ZPOS64_T(z->data->size());
    // Testing for the end first keeps total - pos from wrapping; with 100 bytes, pos 90 and a
    // request for 20, the read gives 10.
    if (z->pos >= total)
        return 0;
    const uLong n = uLong(qMin<ZPOS64_T>(size, total - z->pos));
    std::memcpy(buf, z->data->constData() + z->pos, n);
    z->pos += n;
    return n;
}

uLong ZCALLBACK MemWrite(voidpf, voidpf, const void *, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK MemTell(voidpf, voidpf stream)
{
    return static_cast<TMemFile *>(stream)->pos;
}

long ZCALLBACK MemSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto *z = static_cast<TMemFile *>(stream);
    const ZPOS64_T total = ZPOS64_T(z->data->size());
    const ZPOS64_T base = origin == ZLIB_FILEFUNC_SEEK_CUR   ? z->pos
                          : origin == ZLIB_FILEFUNC_SEEK_END ? total
                                                             : 0;
    // The offset is unsigned and is tested alone first, so base + offset cannot wrap round and
    // pass. With 100 bytes and pos 90, a step of 10 lands on the end and is allowed; 11 fails and
    // leaves pos as it was.
    if (offset > total || base + offset > total)
        return -1;
    z->pos = base + offset;
    return 0;
}

int ZCALLBACK MemClose(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK MemError(voidpf, voidpf)
{
    return 0;
}

} // namespace

TZipArchive::TZipArchive(const QByteArray &data)
{
    m_mem.data = &data;
    zlib_filefunc64_def f{};
    f.zopen64_file = MemOpen;
    f.zread_file = MemRead;
    f.zwrite_file = MemWrite;
    f.ztell64_file = MemTell;
    f.zseek64_file = MemSeek;
    f.zclose_file = MemClose;
    f.zerror_file = MemError;
    // The callbacks get this pointer back while the archive is open, so m_mem must keep its
    // address.
    f.opaque = &m_mem;
    m_zip = unzOpen2_64("", &f);
}

TZipArchive::~TZipArchive()
{
    if (m_zip)
        unzClose(m_zip);
}

void TZipArchive::IndexEntries() const
{
    // Set before the walk, so a missing or damaged directory is not walked again at the next
    // lookup.
    m_indexed = true;
    if (!m_zip)
        return;
    // A damaged directory ends the map where it breaks, as a scan for a
    // name ends there.
    for (int at = unzGoToFirstFile(m_zip); at == UNZ_OK; at = unzGoToNextFile(m_zip)) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        // The spare byte keeps the name terminated for qstrlen below.
        QByteArray name(qsizetype(info.size_filename) + 1, '\0');
        unz64_file_pos pos{};
        if (unzGetCurrentFileInfo64(m_zip, nullptr, name.data(), uLong(name.size()), nullptr, 0, nullptr,
                                    0) != UNZ_OK ||
            unzGetFilePos64(m_zip, &pos) != UNZ_OK)
            break;
        // Names compare as C strings, and the first of equal names wins.
        name.truncate(qsizetype(qstrlen(name.constData())));
        if (!m_entries.contains(name))
            m_entries.insert(name, TEntryPos{pos.pos_in_zip_directory, pos.num_of_file});
    }
}

bool TZipArchive::Locate(const QByteArray &name) const
{
    if (!m_zip || qstrlen(name.constData()) >= size_t(kMaxLookupName))
        return false;
    if (!m_indexed)
        IndexEntries();
    const auto found = m_entries.constFind(QByteArray(name.constData()));
    if (found == m_entries.constEnd())
        return false;
    unz64_file_pos pos{};
    pos.pos_in_zip_directory = found->DirectoryPos;
    pos.num_of_file = found->Number;
    return unzGoToFilePos64(m_zip, &pos) == UNZ_OK;
}

bool TZipArchive::Has(const QByteArray &name) const
{
    // A hit also makes the entry current in minizip; DeclaredSize and Read depend on that side
    // effect.
    return Locate(name);
}

qint64 TZipArchive::DeclaredSize(const QByteArray &name) const
{
    if (!Has(name))
        return -1;
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        throw TXLReadError("zip");
    // Clamped, because a huge unsigned size would turn negative and could be taken for the -1 of a
    // missing entry.
    return info.uncompressed_size > ZPOS64_T(std::numeric_limits<qint64>::max())
               ? std::numeric_limits<qint64>::max()
               : qint64(info.uncompressed_size);
}

bool TZipArchive::Read(const QByteArray &name, QByteArray &out, qint64 limit, const char *pastLimit)
{
    out.clear();
    if (!Has(name))
        return false;
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        throw TXLReadError("zip");
    if (info.flag & 1)
        throw TXLReadError("encrypted");
    // Must come before the reserve below, so that a huge declared size is refused without
    // allocating for it.
    if (info.uncompressed_size > ZPOS64_T(limit))
        throw TXLReadError(pastLimit);
    if (unzOpenCurrentFile(m_zip) != UNZ_OK)
        throw TXLReadError("zip");
    out.reserve(qsizetype(info.uncompressed_size));
    char buf[65536];
    int n = 0;
    while ((n = unzReadCurrentFile(m_zip, buf, sizeof buf)) > 0) {
        // Tested before the declared size, so it decides which cause is thrown. With a limit of
        // 100 and a declared size of 10, a first chunk of 50 bytes fails as "zip", one of 150 with
        // pastLimit.
        if (out.size() + n > limit) {
            unzCloseCurrentFile(m_zip);
            throw TXLReadError(pastLimit);
        }
        // Inflating past the declared size: the entry is damaged, and the
        // declared sizes are what the workbook's limits were checked against.
        if (ZPOS64_T(out.size() + n) > info.uncompressed_size) {
            unzCloseCurrentFile(m_zip);
            throw TXLReadError("zip");
        }
        out.append(buf, n);
    }
    // Closing checks the CRC of a fully read entry.
    const int closed = unzCloseCurrentFile(m_zip);
    if (n < 0 || closed != UNZ_OK)
        throw TXLReadError("zip");
    return true;
}
