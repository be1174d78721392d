#include "core/xls/XlsReader.h"

#include "core/xls/XLWorkbook.h"

#include <QFile>

#include <freexl.h>

namespace
{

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

} // namespace

bool ReadXlsFile(const QString &fileName, TXLWorkbook &book, QString &msg)
{
    book.Clear();
    TFreeXLHandle xls;
    const QByteArray path = QFile::encodeName(fileName);
    const int opened = freexl_open(path.constData(), &xls.handle);
    if (opened != FREEXL_OK) {
        msg = opened == FREEXL_INSUFFICIENT_MEMORY ? QStringLiteral("工作簿太大，内存不足，无法读取")
                                                   : QStringLiteral("工作簿文件已损坏或已加密，无法读取");
        return false;
    }
    unsigned int info = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
        info == FREEXL_BIFF_OBFUSCATED) {
        msg = QStringLiteral("工作簿已加密，无法读取");
        return false;
    }
    if (freexl_get_info(xls.handle, FREEXL_BIFF_DATEMODE, &info) == FREEXL_OK)
        book.Date1904 = info == FREEXL_BIFF_DATEMODE_1904;
    unsigned int sheets = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK) {
        msg = QStringLiteral("工作簿文件已损坏，无法读取");
        return false;
    }
    for (unsigned short s = 0; s < sheets; ++s) {
        const char *name = nullptr;
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (freexl_get_worksheet_name(xls.handle, s, &name) != FREEXL_OK ||
            freexl_select_active_worksheet(xls.handle, s) != FREEXL_OK ||
            freexl_worksheet_dimensions(xls.handle, &rows, &cols) != FREEXL_OK ||
            rows > unsigned(kXLMaxRows) || cols > kXLMaxCols) {
            book.Clear();
            msg = QStringLiteral("工作簿文件已损坏，无法读取");
            return false;
        }
        TXLSheet *sheet = book.AddSheet(QString::fromUtf8(name ? name : ""), false);
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v{};
                if (freexl_get_cell_value(xls.handle, r, c, &v) != FREEXL_OK) {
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
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    cell.kind = TXLCell::Text;
                    cell.text = QString::fromUtf8(v.value.text_value ? v.value.text_value : "");
                    break;
                default:
                    continue;
                }
                sheet->SetCell(int(r), c, cell);
            }
        }
    }
    return true;
}
