// libs: core
// The answer of the .xls reading program, as the program that started it
// receives it: decoded into a workbook, a refusal, or garbled; never a crash,
// and nothing half-filled.
#include "ReaderSanitizers.h"
#include "core/xls/XLWorkbook.h"
#include "core/xls/XlsChildStream.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TXLWorkbook book;
    QString msg;
    switch (DecodeXlsAnswer(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), book, msg)) {
    case TXlsAnswer::Workbook:
        for (int s = 0; s < book.SheetCount(); ++s)
            for (const auto &[key, cell] : book.Sheet(s)->Cells())
                (void)book.CellText(cell);
        break;
    case TXlsAnswer::Refused:
        if (msg.isEmpty() || book.SheetCount() != 0)
            std::abort();
        break;
    case TXlsAnswer::Garbled:
        if (!msg.isEmpty() || book.SheetCount() != 0)
            std::abort();
        break;
    }
    return 0;
}
