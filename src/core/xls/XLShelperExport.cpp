// TXLShelper: placeholders, exporting a table, saving.
#include "core/xls/XLShelper.h"

#include "core/api/ApiRegistry.h"
#include "core/data/QMemTable.h"
#include "core/db/UserInfo.h"
#include "core/notice/Messages.h"
#include "core/settings/Settings.h"
#include "core/util/FileUtils.h"
#include "core/xls/WorkbookHooks.h"
#include "core/xls/XlsxWriter.h"

#include <QDate>
#include <QDir>
#include <QHash>

// The names are matched by exact text in SetPlaceholder, so running this again overwrites the six
// values with the present settings and user instead of adding rows.
void TXLShelper::InitPlaceholders()
{
    Company = TSettings::GetStr(QStringLiteral("ascompany"));
    CurrencyName = TSettings::GetStr(QStringLiteral("currencyname"));
    CurrencyCode = TSettings::GetStr(QStringLiteral("currencycode"));
    CurrencyUnit = TSettings::GetStr(QStringLiteral("currencyuom"));
    Author = UserInfo().username;
    SetPlaceholder(QStringLiteral("[编制单位]"), Company, 0);
    SetPlaceholder(QStringLiteral("[核算单位]"), Company, 0);
    SetPlaceholder(QStringLiteral("[币种]"), CurrencyName, 0);
    SetPlaceholder(QStringLiteral("[币种编码]"), CurrencyCode, 0);
    SetPlaceholder(QStringLiteral("[币种单位]"), CurrencyUnit, 0);
    SetPlaceholder(QStringLiteral("[制单人]"), Author, 0);
}

// Looks the name up by a linear scan and updates its row, or appends one when the scan reaches the
// end. The scan moves the table's cursor and does not put it back, so don't call this while
// walking m_placeholders.
void TXLShelper::SetPlaceholder(const QString &name, const QString &value, int datastyle)
{
    TQMemTable &t = *m_placeholders;
    TField *nameField = t.FieldByName(QStringLiteral("name"));
    bool found = false;
    for (t.First(); !t.Eof(); t.Next()) {
        if (nameField->AsString() == name) {
            found = true;
            break;
        }
    }
    // After the break the cursor still stands on the matching row, which is the one Edit changes.
    if (found) {
        t.Edit();
    } else {
        t.Append();
        nameField->SetAsString(name);
    }
    t.FieldByName(QStringLiteral("value"))->SetAsString(value);
    t.FieldByName(QStringLiteral("datastyle"))->SetAsInteger(datastyle);
    t.Post();
}

// The columns table supplies captions and widths alone; the cells follow the field order of data.
// Its records must therefore come in that same order, or captions end up over the wrong values. An
// inactive data table skips the writing but still goes on to SaveToFile.
bool TXLShelper::ExportDataset(TQMemTable &data, TQMemTable *columns, const QString &title, bool borders,
                               bool useGivenName, const QString &fileName)
{
    ClearWorkbook();
    AddSheet(SheetName);
    if (data.Active()) {
        int row = 0;
        if (columns && columns->Active()) {
            if (!title.isEmpty()) {
                // RecordCount() - 1 is the 0-based last column: five column records give 4.
                WriteTitleRow(title, columns->RecordCount() - 1, borders, 14);
                row = 1;
            }
            // Either field may be missing: without displayname the captions are empty, without
            // Width the column widths are left alone.
            const TField *label = columns->FindField(QStringLiteral("displayname"));
            const TField *width = columns->FindField(QStringLiteral("Width"));
            const auto mark = columns->GetBookmark();
            int col = 0;
            for (columns->First(); !columns->Eof(); columns->Next(), ++col) {
                SetCellValue(row, col, label ? label->AsString() : QString(), 2);
                if (width && width->AsFloat() > 0)
                    SetColWidth(col, width->AsFloat());
                SetCellBold(row, col);
                if (borders)
                    SetCellBorders(row, col, true, true, true, true);
                SetCellAlignment(row, col, 4);
            }
            if (columns->BookmarkValid(mark))
                columns->GotoBookmark(mark);
        }
        // With title and captions the first record lands on row 2, with captions alone on row 1.
        // Without a columns table it starts at row 1 too.
        ++row;

        // Decimals and alignment per field, asked once.
        QVector<int> decimals, alignment;
        for (int p = 0; p < data.FieldCount(); ++p) {
            const TField *f = data.Field(p);
            const bool numeric = IsNumericFieldType(f->DataType());
            decimals.append(numeric ? GetNumFieldBit(f->FieldName()) : 2);
            // The mask applies to the Tag alone, as ?: binds weaker than &. A text field takes
            // bits 16 to 23, so a Tag of 0x40000 gives 4.
            alignment.append(numeric ? 5 : (f->Tag >> 16) & 0xFF);
        }
        const auto mark = data.GetBookmark();
        data.DisableControls();
        for (data.First(); !data.Eof(); data.Next(), ++row) {
            for (int p = 0; p < data.FieldCount(); ++p) {
                SetCellValue(row, p, data.Field(p)->Value(), decimals[p]);
                SetCellAlignment(row, p, alignment[p]);
                if (borders)
                    SetCellBorders(row, p, true, true, true, true);
            }
        }
        // The caller's record is restored before the controls come back on.
        if (data.BookmarkValid(mark))
            data.GotoBookmark(mark);
        data.EnableControls();
    }
    QString name;
    // In fixed file mode SaveToFile ignores the name chosen here.
    if (useGivenName)
        name = fileName.isEmpty() ? BaseName : fileName;
    else
        name = BaseName + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    return SaveToFile(name);
}

// Applying it twice changes nothing more, which SaveToFile relies on when it passes a proposal and
// then the chosen name. "a.xls" becomes "a.xlsx", and "a.v2" becomes "a.v2.xlsx".
QString TXLShelper::XlsxFileName(const QString &name)
{
    if (name.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return name;
    if (name.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        return name + QLatin1Char('x');
    return name + QStringLiteral(".xlsx");
}

// m_savedFile is set after a successful write, m_saveError when the writer fails. A file in use
// sets neither, and its message appears even with QuietWriteErrors.
bool TXLShelper::WriteChecked(const QString &fileName, bool openAfter)
{
    if (IsFileInUse(fileName)) {
        ShowMessageBox(QStringLiteral("请检查文件[%1]是否打开，操作被取消").arg(fileName), QString(),
                       MB::ICONWARNING);
        return false;
    }
    QString msg;
    if (!WriteXlsx(m_book, fileName, msg)) {
        m_saveError = msg;
        if (!QuietWriteErrors)
            ShowMessageBox(msg, QString(), MB::ICONERROR);
        return false;
    }
    m_savedFile = fileName;
    if (openAfter)
        OpenInExcel(fileName, false);
    return true;
}

bool TXLShelper::SaveToFile(const QString &name)
{
    // Cleared first, so that a cancelled or failed save does not show the result of an earlier
    // one.
    m_savedFile.clear();
    m_saveError.clear();
    if (FixedFileMode) {
        // The derived name is kept in the member, so later saves go to the same file even if
        // Folder or BaseName change.
        if (FixedFileName.isEmpty())
            FixedFileName = QDir(Folder).filePath(BaseName + QStringLiteral(".xlsx"));
        FixedFileName = XlsxFileName(FixedFileName);
        return WriteChecked(FixedFileName, false);
    }
    const QString proposed = name.isEmpty() ? BaseName : name;
    if (!Folder.isEmpty()) {
        // BaseName now holds the joined path. With an absolute Folder, a later save with an empty
        // name reaches the same file, because filePath returns an absolute name unchanged.
        BaseName = QDir(Folder).filePath(XlsxFileName(proposed));
        return WriteChecked(BaseName, OpenAfterSaving);
    }
    // With no dialog hook set, chosen stays empty and the save ends like a cancelled one.
    const auto &ask = WorkbookDialogs().SaveFileName;
    const QString chosen =
        ask ? ask(QStringLiteral("保存"), XlsxFileName(proposed), WorkbookSaveFilter()) : QString();
    if (chosen.isEmpty())
        return false;
    // Set before the write, so the chosen path remains the next proposal even when writing fails.
    BaseName = XlsxFileName(chosen);
    if (!WriteChecked(BaseName, OpenAfterSaving))
        return false;
    // The name may have gained its extension: say where the file really is.
    ShowMessageBox(QStringLiteral("已导出到文件：%1").arg(QDir::toNativeSeparators(BaseName)), QString(),
                   MB::ICONINFORMATION);
    return true;
}
