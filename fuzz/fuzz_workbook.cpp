// libs: core
// Workbook bytes of any kind: they load, or are refused with a message and no
// sheets; never a crash or a hang. What loads is read cell by cell.
#include "ReaderSanitizers.h"
#include "core/xls/XLShelper.h"
#include "core/xls/XLWorkbook.h"
#include "core/xls/XlsIsolated.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SetXlsReadInProcess(true);
    // A buffer of the input's own size: the loader reads no more than it holds.
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char *>(data), qsizetype(size));
    buffer.open(QIODevice::ReadOnly);
    // The helper's own set-up (placeholder and column tables, the data
    // object) is no part of reading and would cost more than most inputs:
    // one helper serves every input, each read into a workbook of its own.
    static TXLShelper xls;
    xls.Workbook() = TXLWorkbook();
    xls.FillMergedCells = false;
    if (!xls.LoadFromStream(buffer)) {
        if (xls.SheetCount() != 0 || xls.LastError().isEmpty())
            std::abort();
        return 0;
    }
    xls.FillMergedCells = true;
    for (int s = 1; s <= xls.SheetCount(); ++s) {
        xls.SelectSheet(s);
        const int rows = qMin(xls.UsedRowCount(), 200);
        const int cols = qMin(xls.UsedColCount(), 50);
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c)
                (void)xls.GetCellInt(r, c);
    }
    return 0;
}
