// libs: core
// The same raw bytes through every workbook reader: the loader that lets
// the content pick xlsx, ods or xls, each zip reader on its own (so damaged
// packages reach it whatever they hold), the .xls claims check and the csv
// reader. Each loads or is refused with a message and no sheets; never a
// crash, a hang or an allocation past the workbook limits.
#include "ReaderSanitizers.h"
#include "core/xls/CsvReader.h"
#include "core/xls/OdsReader.h"
#include "core/xls/WorkbookLoader.h"
#include "core/xls/XLWorkbook.h"
#include "core/xls/XlsClaims.h"
#include "core/xls/XlsIsolated.h"
#include "core/xls/XlsxReader.h"

#include <cstdint>
#include <cstdlib>

namespace
{

using TReader = bool (*)(const QByteArray &, TXLWorkbook &, QString &);

bool Csv(const QByteArray &data, TXLWorkbook &book, QString &msg)
{
    return ReadCsv(data, QStringLiteral("csv"), book, msg);
}

void Check(TReader read, const QByteArray &bytes)
{
    TXLWorkbook book;
    QString msg;
    if (!read(bytes, book, msg)) {
        if (book.SheetCount() != 0 || msg.isEmpty())
            std::abort();
        return;
    }
    for (int s = 0; s < book.SheetCount(); ++s) {
        const TXLSheet *sheet = book.Sheet(s);
        int n = 0;
        for (const auto &cell : sheet->Cells()) {
            (void)book.CellText(cell.second);
            if (++n > 2000)
                break;
        }
        (void)sheet->UsedRowCount();
        (void)sheet->UsedColCount();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // .xls in this process: starting the reading program per input would
    // make the replay far too slow.
    SetXlsReadInProcess(true);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    Check(LoadWorkbookFromBytes, bytes);
    if (bytes.startsWith("PK")) {
        // The loader has read the package with the reader its content picks
        // (xlsx first); the other zip readers get it here.
        const bool xlsx = IsXlsxPackage(bytes);
        const bool ods = !xlsx && IsOdsPackage(bytes);
        if (!xlsx)
            Check(ReadXlsx, bytes);
        if (!ods)
            Check(ReadOds, bytes);
    }
    (void)XlsClaimedCells(bytes);
    Check(Csv, bytes);
    return 0;
}
