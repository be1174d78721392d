/*
 * Keeps the declared fields, rows and options of one spreadsheet import or export and opens the
 * matching dialog. Fields are declared first through AddField, which appends rows to FieldList;
 * BuildImportTable then turns those rows into the columns of DataTable, and LoadCheckedRows copies
 * dataset rows into that same table. BuildExchangeTable does the layout for both descriptor
 * classes and differs between them only in how it tags columns. The dialogs receive a pointer to
 * the descriptor, so its lists and options must be filled before one is shown.
 */
#include "shell/exchange/ImportExport.h"

#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "shell/baseforms/BaseToolsBar.h"
#include "shell/baseforms/RegProc.h"
#include "shell/datagrid/GridCheckedRows.h"
#include "shell/exchange/ImportValueRules.h"
#include "shell/exchange/frmExportXLS.h"
#include "shell/exchange/frmImportByXLS.h"

namespace ExchangeTags
{

// The tests are separate on purpose of the result: a later true flag overwrites an earlier one.
// Translate with count gives 4, and an alignType of 12 on top gives 12, so the kind is then gone.
// An alignType of 10 or less leaves no trace in the tag.
int FieldTag(bool translate, bool isBoolean, bool isRelation, bool isCount, int alignType)
{
    int tag = 0;
    if (translate)
        tag = Translate;
    if (isBoolean)
        tag = YesNo;
    if (isRelation)
        tag = Relation;
    if (isCount)
        tag = Count;
    if (alignType > 10)
        tag = alignType;
    return tag;
}

// Here the first true flag wins, the reverse of FieldTag: translate with count gives kind 1, not
// 4. The two kinds of tag therefore cannot be read by the same code.
quint32 PackedFieldTag(bool translate, bool isBoolean, bool isRelation, bool isCount, int alignType,
                       int width)
{
    quint32 kind = 0;
    if (translate)
        kind = Translate;
    else if (isBoolean)
        kind = YesNo;
    else if (isRelation)
        kind = Relation;
    else if (isCount)
        kind = Count;
    // The masks keep a negative or large value out of its neighbours' bits. Relation, alignType 2
    // and width 150 give 0x03020096; a width of 65536 would be stored as 0.
    return (kind << 24) | ((quint32(alignType) & 0xFF) << 16) | (quint32(width) & 0xFFFF);
}

} // namespace ExchangeTags

// The column order is a contract with both AddField methods, which append their values by
// position. "width" comes last so that the first ten positions are the same in both kinds of list.
void DefineExchangeFieldList(TQMemTable &list, bool withWidth)
{
    list.Close();
    list.ClearFields();
    list.AddField(QStringLiteral("fieldname"), ftWideString, 32);
    list.AddField(QStringLiteral("displayname"), ftWideString, 32);
    list.AddField(QStringLiteral("fieldtype"), ftWideString, 16);
    list.AddField(QStringLiteral("fieldsize"), ftInteger);
    list.AddField(QStringLiteral("required"), ftBoolean);
    list.AddField(QStringLiteral("iskeyword"), ftBoolean);
    list.AddField(QStringLiteral("translate"), ftBoolean);
    list.AddField(QStringLiteral("is_relation"), ftBoolean);
    list.AddField(QStringLiteral("is_count"), ftBoolean);
    list.AddField(QStringLiteral("align_type"), ftInteger);
    if (withWidth)
        list.AddField(QStringLiteral("width"), ftInteger);
    list.Open();
}

// Works in two passes: the first defines the columns while data is closed, the second opens it and
// tags each column by name. On every false return data is left closed and without columns.
bool BuildExchangeTable(TQMemTable &fields, TQMemTable &data, bool packed)
{
    data.Close();
    data.ClearFields();
    if (!fields.Active())
        return false;
    bool error = false;
    // Both passes move the cursor of fields, so its row is remembered here and restored on the
    // failing and the successful exit.
    const auto mark = fields.GetBookmark();
    for (fields.First(); !fields.Eof(); fields.Next()) {
        const QString name = fields.FieldByName(QStringLiteral("fieldname"))->AsString();
        // An entry naming no field ("不指定") has no column.
        if (name.isEmpty())
            continue;
        const QString typeName = fields.FieldByName(QStringLiteral("fieldtype"))->AsString();
        const TFieldType type = ImportRules::AcceptedType(typeName, true);
        // A bad type does not end the loop: the user hears of every bad field in one run, and the
        // error flag then fails the whole build.
        if (type == ftUnknown) {
            ShowMessageBox(QStringLiteral("%1字段类型有误或者不存在[%2]").arg(name, typeName));
            error = true;
            continue;
        }
        try {
            // A Boolean field is held as text of up to 16 characters; that it was Boolean survives
            // in the tag. The declared size is used for the two string types and ignored for the
            // others.
            if (type == ftBoolean)
                data.AddField(name, ftWideString, 16);
            else if (type == ftString || type == ftWideString)
                data.AddField(name, type, fields.FieldByName(QStringLiteral("fieldsize"))->AsInteger());
            else
                data.AddField(name, type);
        } catch (const std::exception &e) {
            ShowMessageBox(QString::fromUtf8(e.what()) + name);
            error = true;
        }
    }
    // One bad field discards the good columns too, so a caller never gets a partly built table.
    if (error || data.FieldCount() == 0) {
        data.ClearFields();
        if (fields.BookmarkValid(mark))
            fields.GotoBookmark(mark);
        return false;
    }
    data.Open();
    for (fields.First(); !fields.Eof(); fields.Next()) {
        TField *f = data.FindField(fields.FieldByName(QStringLiteral("fieldname"))->AsString());
        if (!f)
            continue;
        const bool translate = fields.FieldByName(QStringLiteral("translate"))->AsBoolean();
        // Asks the declared type name, not the column's data type, because the first pass turned
        // Boolean fields into wide string columns.
        const bool isBoolean =
            ImportRules::AcceptedType(fields.FieldByName(QStringLiteral("fieldtype"))->AsString(), true) ==
            ftBoolean;
        const bool relation = fields.FieldByName(QStringLiteral("is_relation"))->AsBoolean();
        const bool count = fields.FieldByName(QStringLiteral("is_count"))->AsBoolean();
        const int align = fields.FieldByName(QStringLiteral("align_type"))->AsInteger();
        if (packed) {
            // Only a list defined with withWidth has this column; without it the width part of the
            // tag is 0.
            const TField *w = fields.FindField(QStringLiteral("width"));
            f->Tag = int(ExchangeTags::PackedFieldTag(translate, isBoolean, relation, count, align,
                                                      w ? w->AsInteger() : 0));
        } else {
            f->Tag = ExchangeTags::FieldTag(translate, isBoolean, relation, count, align);
        }
    }
    if (fields.BookmarkValid(mark))
        fields.GotoBookmark(mark);
    return true;
}

TImportExport::TImportExport(bool exportMode)
    : ToolsBar(std::make_unique<TBaseToolsBar>()), ExportMode(exportMode),
      FieldList(std::make_unique<TQMemTable>()), ToolButtons(std::make_unique<TQMemTable>()),
      DataTable(std::make_unique<TQMemTable>()), MasterTable(std::make_unique<TQMemTable>())
{
    // The handler captures this, which stays valid because the class can be neither copied nor
    // moved.
    ToolsBar->OnButtonClick = [this](const QString &name) { ToolButtonClick(name); };
    DefineExchangeFieldList(*FieldList, false);
    ToolButtons->AddField(QStringLiteral("Caption"), ftWideString, 32);
    ToolButtons->AddField(QStringLiteral("ToolsName"), ftWideString, 32);
    ToolButtons->AddField(QStringLiteral("Hint"), ftWideString, 32);
    ToolButtons->AddField(QStringLiteral("ImageIndex"), ftInteger);
    ToolButtons->AddField(QStringLiteral("isSeparator"), ftBoolean);
    ToolButtons->AddField(QStringLiteral("Tag"), ftInteger);
    ToolButtons->Open();
}

TImportExport::~TImportExport() = default;

TQMemTable &TImportExport::Data()
{
    if (!DataTable)
        DataTable = std::make_unique<TQMemTable>();
    return *DataTable;
}

// Does nothing when the field list is closed. The field name is trimmed but the type name is
// stored as given, and BuildExchangeTable compares it exactly, so "ftinteger" is accepted here and
// refused there.
void TImportExport::AddField(const QString &displayName, const QString &fieldName, const QString &fieldType,
                             int fieldSize, bool required, bool isKeyword, bool translate, bool isRelation,
                             bool isCount, int alignType)
{
    if (!FieldList->Active())
        return;
    QString shown;
    // An export translates the caption only on request; an import translates it regardless of the
    // flag and puts "*" before a required one.
    if (ExportMode)
        shown = translate ? GetLangText(displayName) : displayName;
    else
        shown = required ? QStringLiteral("*%1").arg(GetLangText(displayName)) : GetLangText(displayName);
    FieldList->AppendRecord({fieldName.trimmed(), shown, fieldType, fieldSize, required, isKeyword, translate,
                             isRelation, isCount, alignType});
}

bool TImportExport::BuildImportTable()
{
    return BuildExchangeTable(*FieldList, Data(), false);
}

// A null, closed or empty dataset is refused before DataTable is touched.
bool TImportExport::LoadCheckedRows(TQMemTable *dataset)
{
    if (!dataset || !dataset->Active() || dataset->IsEmpty())
        return false;
    bool currentUsed = false;
    return CopyCheckedRows(dataset, &Data(), currentUsed);
}

// Takes a snapshot in which entry i belongs to field row i, so it must be called again after
// fields are added. A closed field list leaves it empty.
void TImportExport::RefreshDisplayNames()
{
    DisplayNames.clear();
    if (!FieldList->Active())
        return;
    const int field = FieldList->FieldIndex(QStringLiteral("displayname"));
    for (int r = 0; r < FieldList->RecordCount(); ++r)
        DisplayNames << FieldList->RowValue(r, field).toString();
}

// The registry has precedence: OnToolClick hears only of names that no registered action answers,
// so one click never runs both.
void TImportExport::ToolButtonClick(const QString &name)
{
    if (ActionRegistry && ActionRegistry->Exists(name)) {
        ActionRegistry->Call(name);
        return;
    }
    if (OnToolClick)
        OnToolClick(name);
}

bool TImportExport::ShowImportDialog()
{
    TfrmImportByXLS dlg(ParentWidget);
    if (!Title.isEmpty())
        dlg.setWindowTitle(QStringLiteral("导入[%1]数据").arg(Title));
    dlg.SetDescriptor(this);
    dlg.LoadFormatList();
    if (ToolButtons->Active() && !ToolButtons->IsEmpty()) {
        dlg.ShowToolPanel(true);
        ToolsBar->SetToolBar(dlg.ToolBar());
        for (ToolButtons->First(); !ToolButtons->Eof(); ToolButtons->Next()) {
            ToolsBar->AddButton(ToolButtons->FieldByName(QStringLiteral("Caption"))->AsString(),
                                ToolButtons->FieldByName(QStringLiteral("ToolsName"))->AsString(),
                                ToolButtons->FieldByName(QStringLiteral("ImageIndex"))->AsInteger(),
                                ToolButtons->FieldByName(QStringLiteral("Hint"))->AsString(),
                                ToolButtons->FieldByName(QStringLiteral("isSeparator"))->AsBoolean(), 1);
        }
    }
    // ClearExisting changes only when the dialog was accepted and the option was offered;
    // otherwise the value set by the caller stands.
    const bool ok = dlg.exec() == 1;
    if (ok && ShowClearOption)
        ClearExisting = dlg.ClearChecked();
    return ok;
}

bool TImportExport::ShowExportDialog()
{
    // The question is asked for exactly one row, and declining it ends the export before a dialog
    // is made.
    if (DataTable && DataTable->Active() && DataTable->RecordCount() == 1 &&
        ConfirmDeclined(QStringLiteral("是否仅导出当前单笔记录?"), 0))
        return false;
    TfrmExportXLS dlg(ParentWidget);
    dlg.SetOpenAfterExport(OpenAfterExport);
    // The descriptor has to be set first: without it LoadFormatList and DistributeFields return
    // with empty lists.
    dlg.SetDescriptor(this);
    dlg.LoadFormatList();
    dlg.DistributeFields();
    return dlg.exec() == 1;
}
