/*
 * Reads an .xls file through FreeXL into a workbook, or leaves the workbook empty and gives a
 * message. ReadXlsFile puts the cheap checks first: the file's size, then the number of cells it
 * claims, and only then freexl_open, which allocates according to those claims. ReadSheets
 * afterwards copies sheet by sheet and counts once more, this time with the dimensions FreeXL
 * itself reports.
 */
#include "core/xls/XlsReader.h"

#include "core/xls/WorkbookLimits.h"
#include "core/xls/XLWorkbook.h"
#include "core/xls/XlsClaims.h"
#include "core/xls/XlsxReader.h"

#include <QFile>

#include <freexl.h>

namespace
{

// Closes the handle however ReadXlsFile is left, whether by one of its many returns or by an
// exception.
class TFreeXLHandle
{
public:
    ~TFreeXLHandle()
    {
        if (handle)
            freexl_close(handle);
    }
    const void *handle = nullptr;
};

// Every sheet's cells into `book`; false with `msg` when one cannot be read.
bool ReadSheets(const void *handle, unsigned int sheets, TXLWorkbook &book, QString &msg)
{
    // Runs over all sheets, because the limit is for the workbook as a whole.
    qint64 cells = 0;
    for (unsigned short s = 0; s < sheets; ++s) {
        const char *name = nullptr;
        unsigned int rows = 0;
        unsigned short cols = 0;
        // The order matters: the dimensions and cell values asked for below are those of the
        // active sheet, so it has to be selected first.
        if (freexl_get_worksheet_name(handle, s, &name) != FREEXL_OK ||
            freexl_select_active_worksheet(handle, s) != FREEXL_OK ||
            freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK || rows > unsigned(kXLMaxRows) ||
            cols > kXLMaxCols) {
            // Sheets read before this one go too: a failure leaves no partial workbook.
            book.Clear();
            msg = QStringLiteral("工作簿文件已损坏，无法读取");
            return false;
        }
        // Widened before multiplying, so the product is 64-bit. Empty cells count as well: 1000
        // rows × 20 columns add 20,000 even if one cell is filled.
        cells += qint64(rows) * cols;
        if (cells > kXLMaxWorkbookCells) {
            book.Clear();
            msg = WorkbookLimitsMessage();
            return false;
        }
        TXLSheet *sheet = book.AddSheet(QString::fromUtf8(name ? name : ""), false);
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v{};
                if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK) {
                    book.Clear();
                    msg = QStringLiteral("工作簿文件已损坏，无法读取");
                    return false;
                }
                TXLCell cell;
                switch (v.type) {
                case FREEXL_CELL_INT:
                    cell.kind = TXLCell::Number;
                    cell.number = v.value.int_value;
                    break;
                case FREEXL_CELL_DOUBLE:
                    cell.kind = TXLCell::Number;
                    cell.number = v.value.double_value;
                    break;
                // FreeXL hands dates and times over as text already formatted, so they are stored
                // as text and not as serial numbers.
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    cell.kind = TXLCell::Text;
                    cell.text = QString::fromUtf8(v.value.text_value ? v.value.text_value : "");
                    break;
                // Empty cells and other types are not stored; `continue` goes on to the next
                // column.
                default:
                    continue;
                }
                sheet->SetCell(int(r), c, cell);
            }
        }
    }
    return true;
}

} // namespace

bool ReadXlsFile(const QString &fileName, TXLWorkbook &book, QString &msg)
{
    book.Clear();
    // The library allocates every cell the sheets claim as it opens the
    // file: the claims are checked first.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        msg = QStringLiteral("无法打开文件[%1]：%2").arg(fileName, file.errorString());
        return false;
    }
    // Comes before readAll, which takes the whole file into memory.
    if (file.size() > kXLMaxPartSize) {
        msg = QStringLiteral("工作簿文件超过256MB，无法读取");
        return false;
    }
    // The bytes live only for this statement, so they are released before FreeXL loads the file
    // itself.
    const qint64 claimed = XlsClaimedCells(file.readAll());
    file.close();
    // Also the answer when the compound file has no "Workbook" or "Book" stream.
    if (claimed < 0) {
        msg = QStringLiteral("工作簿文件已损坏或已加密，无法读取");
        return false;
    }
    if (claimed > kXLMaxWorkbookCells) {
        msg = WorkbookLimitsMessage();
        return false;
    }
    TFreeXLHandle xls;
    const QByteArray path = QFile::encodeName(fileName);
    const int opened = freexl_open(path.constData(), &xls.handle);
    if (opened != FREEXL_OK) {
        msg = opened == FREEXL_INSUFFICIENT_MEMORY ? QStringLiteral("工作簿太大，内存不足，无法读取")
                                                   : QStringLiteral("工作簿文件已损坏或已加密，无法读取");
        return false;
    }
    unsigned int info = 0;
    // A protected file can open without an error, so the password state is asked for separately.
    if (freexl_get_info(xls.handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
        info == FREEXL_BIFF_OBFUSCATED) {
        msg = QStringLiteral("工作簿已加密，无法读取");
        return false;
    }
    // If the mode cannot be read, the value left by Clear stands.
    if (freexl_get_info(xls.handle, FREEXL_BIFF_DATEMODE, &info) == FREEXL_OK)
        book.Date1904 = info == FREEXL_BIFF_DATEMODE_1904;
    unsigned int sheets = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK) {
        msg = QStringLiteral("工作簿文件已损坏，无法读取");
        return false;
    }
    // Copying the cells can use up the memory midway, the more so under a limited address space.
    // The partial workbook is cleared first, which frees room for building the message.
    try {
        return ReadSheets(xls.handle, sheets, book, msg);
    } catch (const std::bad_alloc &) {
        book.Clear();
        msg = QStringLiteral("工作簿太大，内存不足，无法读取");
        return false;
    }
}
