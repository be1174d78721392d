#pragma once
// One workbook for the program's imports and exports: read an xlsx or xls
// workbook, select sheets, read cells; write formatted cells, title and
// header rows, merged spans; export an in-memory table under a header row;
// save as xlsx under a chosen or derived name, refusing a file in use.
//
// Reading operations count rows and columns from 1; writing and formatting
// operations, LastRowIndex and LastColIndex count from 0. Without a current
// sheet reads answer "", 0 or nullptr and writes do nothing.
#include "core/xls/XLWorkbook.h"

#include <QString>
#include <QVariant>

#include <memory>

class QIODevice;
class TQMemTable;
class TRemoteApi;

class TXLShelper
{
public:
    TXLShelper();
    ~TXLShelper();
    TXLShelper(const TXLShelper &) = delete;
    TXLShelper &operator=(const TXLShelper &) = delete;

    // ---- reading ----
    // Each answers true when the workbook then has at least one sheet; on
    // failure LastError() says why and the workbook has no sheets.
    bool LoadFromStream(QIODevice &stream);
    bool LoadFromFile(const QString &fileName);
    // Which sheets the loads bring in; all unless set.
    TXLSheetScope SheetScope = TXLSheetScope::All;
    bool OpenFileWithDialog(); // false when cancelled (LastError() empty) or unreadable
    QString LastError() const { return m_lastError; }
    // LastError after the workbook's read watch stopped the read.
    static QString ReadStoppedText();
    QString LoadedFileName() const { return m_loadedFile; }

    int SheetCount() const { return m_book.SheetCount(); }
    void SelectSheet(int n); // 1-based; out of range: no current sheet
    TXLSheet *CurrentSheet() const { return m_sheet; }
    void AddSheet(const QString &name); // first 30 characters; becomes current
    void ClearWorkbook();
    int LastRowIndex() const; // 0-based last row holding a value; 0 when none
    int LastColIndex() const;
    int UsedRowCount() const; // LastRowIndex + 1, but 0 for an empty sheet
    int UsedColCount() const;
    const TXLCell *GetCell(int row, int col) const; // 1-based
    QString GetCellText(int row, int col) const;    // 1-based
    int GetCellInt(int row, int col) const;         // trimmed text as integer; 0 when not one
    // When set, a cell covered by a merge reads as the merge's top-left cell.
    bool FillMergedCells = false;

    // ---- writing (0-based) ----
    void SetColWidth(int col, double points);
    void SetRowHeight(int row, double points);
    void SetCellValue(int row, int col, const QVariant &value, int decimals);
    void SetCellAlignment(int row, int col, int code); // 0-8: top/centre/bottom x left/centre/right
    void SetCellColors(int row, int col, const QString &fontColor, const QString &backColor); // "#RRGGBB"
    void SetCellFont(int row, int col, const QString &fontName, double fontSize, int style, bool wordWrap);
    void SetCellBorders(int row, int col, bool left, bool right, bool top, bool bottom);
    void MergeCells(int row1, int col1, int row2, int col2);
    void SetCellNote(int row, int col, const QString &text); // an empty text removes it
    void WriteCell(int row, int col, const QVariant &value, int decimals, int alignment,
                   const QString &fontName, double fontSize, int fontStyle, double rowHeight, double colWidth,
                   bool wordWrap, bool left, bool right, bool top, bool bottom, const QString &fontColor,
                   const QString &backColor);
    void WriteRowSpanCell(int firstCol, int lastCol, int row, const QString &text, int alignment,
                          double colWidth, double rowHeight, const QString &fontName, double fontSize,
                          int fontStyle, bool wordWrap, bool borders);
    void WriteColumnSpanCell(int col, int firstRow, int lastRow, const QString &text, int alignment,
                             double colWidth, double rowHeight, const QString &fontName, double fontSize,
                             int fontStyle, bool wordWrap, bool borders);
    void WriteTitleRow(const QString &title, int lastCol, bool borders, double fontSize);
    void WriteHeaderCell(const QString &text, int row, int col, double width, bool borders);

    void SetPlaceholder(const QString &name, const QString &value, int datastyle);

    // Sheet SheetName holding `columns`' displayname row (with Width) and
    // every row of `data`; saved as fileName (useGivenName) or BaseName +
    // "yyyyMMdd". `columns` may be null or closed: no header row then.
    bool ExportDataset(TQMemTable &data, TQMemTable *columns, const QString &title, bool borders,
                       bool useGivenName, const QString &fileName);
    // Writes the workbook as xlsx: in fixed-file mode to FixedFileName, with
    // a Folder into it, else where the save dialog says. A name not ending in
    // ".xlsx" gets it; SavedFileName() tells the name written.
    bool SaveToFile(const QString &name = QString());
    QString SavedFileName() const { return m_savedFile; }
    // Why the last SaveToFile could not write its file ("" after a success,
    // a cancel, or a file in use, which the user was told of).
    QString SaveError() const { return m_saveError; }

    // ".xlsx" kept, ".xls" replaced, anything else appended.
    static QString XlsxFileName(const QString &name);

    // ---- settings ----
    QString FixedFileName;
    bool FixedFileMode = false;
    bool OpenAfterSaving = false;
    // Set: a write that fails is not shown, only kept in SaveError (a batch
    // of files says its first failure once).
    bool QuietWriteErrors = false;
    QString SheetName;
    QString BaseName;
    QString Folder;
    QString Company, CurrencyName, CurrencyCode, CurrencyUnit, Author;

    TXLWorkbook &Workbook() { return m_book; }
    const TXLWorkbook &Workbook() const { return m_book; }
    TXLWorkbook &SecondWorkbook() { return m_second; }
    TQMemTable &Placeholders() { return *m_placeholders; }
    TQMemTable &SpareTable() { return *m_spare; }
    TQMemTable &ColumnMap() { return *m_columnMap; }
    TRemoteApi &DataObject() { return *m_dataObject; }

private:
    void InitPlaceholders();
    TXLCell *EditCell(int row, int col); // nullptr without a current sheet or outside the sheet
    template <class F> void EditStyle(int row, int col, F change);
    void SetCellBold(int row, int col);
    bool WriteChecked(const QString &fileName, bool openAfter);

    TXLWorkbook m_book;
    TXLWorkbook m_second;
    TXLSheet *m_sheet = nullptr;
    QString m_lastError;
    QString m_loadedFile;
    QString m_savedFile;
    QString m_saveError;
    std::unique_ptr<TQMemTable> m_placeholders;
    std::unique_ptr<TQMemTable> m_spare;
    std::unique_ptr<TQMemTable> m_columnMap;
    std::unique_ptr<TRemoteApi> m_dataObject;
};

// "#RRGGBB", "#RGB" or an HTML colour name -> 0xRRGGBB; -1 when unknown.
int ParseHtmlColour(const QString &text);
