#pragma once
// How far one workbook may expand when read. A few kilobytes can name
// millions of repeated cells, the same sheet part many times or gigabytes of
// deflated XML; past these limits the workbook is refused before the work is
// done, or as soon as the bytes inflated pass them. A school's workbooks
// (teaching plans, staff and pupil lists: thousands of rows) stay well
// inside them; a list of twenty-five thousand rows of twenty columns fits.
#include "core/xls/ZipArchive.h"

#include <QString>
#include <QtGlobal>

// Cells a workbook may hold after repeats are expanded; merged ranges and
// sheets count as one each, and an .xls counts the cells its sheets claim.
inline constexpr qint64 kXLMaxWorkbookCells = 500'000;
// Bytes a workbook may unpack (the parts read, each once) plus the cell
// texts built from them.
inline constexpr qint64 kXLMaxWorkbookBytes = 64LL * 1024 * 1024;

inline QString WorkbookLimitsMessage()
{
    return QStringLiteral("工作簿展开后超过%1个单元格或%2MB，无法读取")
        .arg(kXLMaxWorkbookCells)
        .arg(kXLMaxWorkbookBytes / (1024 * 1024));
}

// What a reader has spent of the limits so far; throws TXLReadError("limits")
// before a step would pass them.
class TWorkbookBudget
{
public:
    void SpendCells(qint64 n)
    {
        if (n < 0 || n > kXLMaxWorkbookCells - m_cells)
            throw TXLReadError("limits");
        m_cells += n;
    }
    void SpendBytes(qint64 n)
    {
        if (n < 0 || n > kXLMaxWorkbookBytes - m_bytes)
            throw TXLReadError("limits");
        m_bytes += n;
    }
    // Refuses before unpacking what the package declares past the limit.
    void CheckBytes(qint64 n) const
    {
        if (n < 0 || n > kXLMaxWorkbookBytes - m_bytes)
            throw TXLReadError("limits");
    }
    // Unpacks an entry of at most `partLimit` bytes, paying for its bytes as
    // they are inflated: the declared size is not trusted, and inflating
    // stops at the limit. False when the entry is missing.
    bool Unpack(TZipArchive &zip, const QByteArray &name, QByteArray &out, qint64 partLimit)
    {
        const qint64 left = kXLMaxWorkbookBytes - m_bytes;
        const bool found =
            left < partLimit ? zip.Read(name, out, left, "limits") : zip.Read(name, out, partLimit);
        m_bytes += out.size();
        return found;
    }
    qint64 Cells() const { return m_cells; }
    qint64 Bytes() const { return m_bytes; }

private:
    qint64 m_cells = 0;
    qint64 m_bytes = 0;
};
