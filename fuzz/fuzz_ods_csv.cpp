// libs: core
// Bytes read as an OpenDocument spreadsheet and as comma-separated text:
// each loads or is refused with a message and no sheets; never a crash or a
// hang. What loads is read cell by cell. The first byte picks how the rest
// is read, so one corpus serves both readers.
#include "ReaderSanitizers.h"
#include "core/xls/CsvReader.h"
#include "core/xls/OdsReader.h"
#include "core/xls/XLWorkbook.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    TXLWorkbook book;
    QString msg;
    bool ok = false;
    if (data[0] & 1) {
        (void)IsOdsPackage(bytes);
        ok = ReadOds(bytes, book, msg);
    } else {
        ok = ReadCsv(bytes, QStringLiteral("csv"), book, msg);
    }
    if (!ok) {
        if (book.SheetCount() != 0 || msg.isEmpty())
            std::abort();
        return 0;
    }
    for (int s = 0; s < book.SheetCount(); ++s) {
        const TXLSheet *sheet = book.Sheet(s);
        int n = 0;
        for (const auto &cell : sheet->Cells()) {
            (void)book.CellText(cell.second);
            if (++n > 5000)
                break;
        }
        (void)sheet->UsedRowCount();
        (void)sheet->UsedColCount();
    }
    return 0;
}
