// The built-in commands of the grid's popup menu.
#include "shell/datagrid/BaseDBGridEh.h"

#include "controls/grid/DataGrid.h"
#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTableModel.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/ui/Clipboard.h"
#include "core/ui/FileDialogs.h"
#include "core/util/StrUtils.h"
#include "core/xls/WorkbookHooks.h"
#include "core/xls/XLShelper.h"

#include <QFileDialog>
#include <QHeaderView>

#include <cmath>

// The name is matched trimmed and in lower case, so " copycurtext " runs the same command as
// "CopyCurText". A built-in name ends here and does not reach OnPopupCommand; other names are
// handed on exactly as given.
void TBaseDBGridEh::PopupCommand(const QString &name)
{
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("copycurtext")) {
        CopyCurText();
    } else if (n == QLatin1String("pastecurtext")) {
        PasteCurText();
    } else if (n == QLatin1String("setlayout")) {
        if (EditLayout()) {
            // The columns are rebuilt before OnLayoutChanged runs, so the handler already finds
            // the edited layout in the grid.
            ReloadLayout();
            if (OnLayoutChanged)
                OnLayoutChanged();
        }
    } else if (n == QLatin1String("savelayout")) {
        SaveLayout(true, false);
    } else if (n == QLatin1String("exportseldata")) {
        ExportSelData();
    } else if (OnPopupCommand) {
        OnPopupCommand(name);
    }
}

void TBaseDBGridEh::CopyCurText()
{
    // MouseCol counts the row indicator as 0, so 1 is the check column, 2 the delete column and 3
    // the first data column.
    if (!HasData() || m_model->Table()->RecordCount() == 0 || MouseCol <= 2)
        return;
    // Taking off the indicator gives the grid column: MouseCol 3 becomes column 2.
    const QString field = fieldOfGridColumn(MouseCol - 1).toLower();
    if (field.isEmpty() || field == QLatin1String("checked"))
        return;
    const TField *f = m_model->Table()->FindField(field);
    if (!f)
        return;
    // The text is the field's value in the table's current record, not the formatted cell text,
    // and MouseRow plays no part in choosing the record.
    SetClipboardText(f->AsString().trimmed());
}

void TBaseDBGridEh::PasteCurText()
{
    // Only a grid in edit mode, and only into a column the user may edit.
    if (!m_editMode || !HasData() || m_model->Table()->RecordCount() == 0 || MouseCol <= 2)
        return;
    const int column = MouseCol - 1;
    // The range test must stay first, because Column() is asked for this index right after it.
    // Check boxes are refused even when their column allows editing.
    if (column >= m_model->columnCount() || !m_model->Column(column).textediting ||
        m_model->Column(column).checkbox)
        return;
    const QString field = fieldOfGridColumn(column).toLower();
    if (field.isEmpty() || field == QLatin1String("checked"))
        return;
    TQMemTable *t = m_model->Table();
    TField *f = t->FindField(field);
    if (!f)
        return;
    const QString text = GetClipboardText();
    QVariant value;
    const TFieldType type = f->DataType();
    if (IsTextFieldType(type)) {
        value = text;
    } else if (type == ftLargeint || type == ftAutoInc) {
        // The fraction is cut towards zero: 2.9 becomes 2 and -2.9 becomes -2.
        value = qint64(std::trunc(ParseSignedAmount(text)));
    } else if (IsIntegerFieldType(type)) {
        const double v = std::trunc(ParseSignedAmount(text));
        // The limits are those of a signed 32-bit integer and are tested after the cut. An amount
        // of 3000000000 leaves the record unchanged, while 2147483647.9 still fits as 2147483647.
        if (v < -2147483648.0 || v > 2147483647.0)
            return;
        value = qint64(v);
    } else if (IsFloatFieldType(type)) {
        value = ParseSignedAmount(text);
    } else {
        // A field that is neither text, integer nor float takes no paste.
        return;
    }
    try {
        // An EDatabaseError from any of the three steps cancels the edit, so the record does not
        // stay in edit state, and its message is shown.
        t->Edit();
        f->SetValue(value);
        t->Post();
    } catch (const EDatabaseError &e) {
        t->Cancel();
        ShowMessageBox(e.message());
    }
}

// Builds two temporary tables, one with the selected rows and one with a title and width for each
// exported column, and hands both to the workbook helper. Both are filled in the same column loop,
// which keeps their order equal.
void TBaseDBGridEh::ExportSelData()
{
    if (!HasData() || !m_grid)
        return;
    QString fileName = ExportFileName;
    if (fileName.isEmpty()) {
        QFileDialog dialog(m_grid, GetLangText(QStringLiteral("保存")), FileDialogFolder(),
                           WorkbookSaveFilter());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("xlsx"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        fileName = dialog.selectedFiles().constFirst();
        RememberFileDialogChoice(fileName);
    }
    TQMemTable *source = m_model->Table();
    // The shown data columns in their order, and the selected rows.
    QList<int> columns;
    const QHeaderView *header = m_grid->horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        // The header is walked by visual position, so columns the user has moved are exported in
        // the order shown. Hidden columns and those without a table field are left out.
        const int c = header->logicalIndex(v);
        if (c >= 2 && !m_grid->isColumnHidden(c) && m_model->FieldIndexOfColumn(c) >= 0)
            columns << c;
    }
    TQMemTable data;
    TQMemTable heads;
    heads.AddField(QStringLiteral("displayname"), ftWideString);
    heads.AddField(QStringLiteral("Width"), ftFloat);
    heads.Open();
    QStringList used;
    QList<int> fields;
    for (int c : std::as_const(columns)) {
        const TField *f = source->Field(m_model->FieldIndexOfColumn(c));
        // A field shown in two columns is exported once, at its first place. The skip comes before
        // both tables are extended, so they stay in step.
        if (used.contains(f->FieldName(), Qt::CaseInsensitive))
            continue;
        used << f->FieldName();
        fields << f->Index();
        TField *copy = data.AddField(f->FieldName(), f->DataType(), f->Size());
        copy->Tag = f->Tag;
        // The pixel width is divided by 7, with 8 as the least: 140 pixels give 20, and 35 pixels
        // give 5, raised to 8.
        heads.AppendRecord(
            {m_model->headerData(c, Qt::Horizontal).toString(), std::max(8.0, m_grid->columnWidth(c) / 7.0)});
    }
    data.Open();
    QList<int> rows = m_grid->SelectedRows();
    // Without a selection the current row is exported; with no current row either, the data table
    // stays empty.
    if (rows.isEmpty() && m_model->CurrentRow() >= 0)
        rows << m_model->CurrentRow();
    for (int r : std::as_const(rows)) {
        QVariantList values;
        for (int f : std::as_const(fields))
            values << source->RowValue(r, f);
        data.AppendRecord(values);
    }
    TXLShelper xls;
    xls.SheetName = QStringLiteral("Sheet1");
    xls.FixedFileMode = true;
    xls.FixedFileName = fileName;
    if (!xls.ExportDataset(data, &heads, QString(), true, true, fileName) && !xls.LastError().isEmpty())
        ShowMessageBox(xls.LastError());
}
