// The import dialog: saved formats, the OK checks, the conversion of the
// ticked rows and the template workbook.
#include "core/data/DatasetHelpers.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangCopy.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/xls/WorkbookHooks.h"
#include "shell/exchange/ExchangeFormats.h"
#include "shell/exchange/ImportComboStrip.h"
#include "shell/exchange/ImportExport.h"
#include "shell/exchange/ImportValueRules.h"
#include "shell/exchange/frmImportByXLS.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include <QSet>

// Puts the saved assignments of one list entry into the combos. With interactive false, as Reload
// calls it, a missing sheet or a different column count ends it without a message. m_formatId and
// m_formatColumns are set before these checks and so change even when it answers false.
bool TfrmImportByXLS::ApplyFormat(int index, bool interactive)
{
    if (index < 0 || index >= cbbFormatType->count())
        return false;
    // The item data is a list of the format's id and its saved column count.
    const QList<QVariant> data = cbbFormatType->itemData(index).toList();
    m_formatId = data.value(0).toInt();
    m_formatColumns = data.value(1).toInt();
    if (m_columnCount == 0) {
        if (interactive)
            ShowMessageBox(GetLangText(QStringLiteral("请先汇入档案,再选取订单格式!")));
        return false;
    }
    if (m_formatColumns != m_columnCount) {
        if (!interactive)
            return false;
        // The user may force a format that does not fit. The loop below stops at the shorter side:
        // five saved columns on a sheet of three set three combos, and three on a sheet of five
        // leave the last two as they are.
        if (ConfirmDeclined(QStringLiteral("你所选的格式和档案不符合，是否强制套用?"), 0))
            return false;
    }
    QList<int> match;
    QString msg;
    if (!ImportFormatStore::Matches(m_formatId, match, msg)) {
        ShowMessageBox(msg, QString(), MB::ICONERROR);
        return false;
    }
    for (int i = 0; i < match.size() && i < m_combos->Count(); ++i) {
        QComboBox *combo = m_combos->Combo(i);
        const int k = match.at(i);
        // A saved index that the current field list no longer reaches falls back to 0, no field.
        combo->setCurrentIndex(k >= 0 && k < combo->count() ? k : 0);
    }
    return true;
}

// The file is loaded first, since ApplyFormat needs the new sheet's column count and combos. A
// format that does not fit is skipped and does not make the reload fail.
bool TfrmImportByXLS::Reload()
{
    if (!LoadFile(btnXLSFile->text()))
        return false;
    if (cbbFormatType->currentIndex() >= 0)
        ApplyFormat(cbbFormatType->currentIndex(), false);
    return true;
}

bool TfrmImportByXLS::DeleteFormat()
{
    const int index = cbbFormatType->currentIndex();
    if (index < 0)
        return false;
    const int id = cbbFormatType->itemData(index).toList().value(0).toInt();
    if (ConfirmDeclined(QStringLiteral("确定要删除此订单格式?"), 0))
        return false;
    QString msg;
    if (!ImportFormatStore::Delete(id, msg)) {
        ShowMessageBox(msg, QString(), MB::ICONERROR);
        return false;
    }
    LoadFormatList();
    ShowMessageBox(GetLangText(QStringLiteral("删除成功")));
    return true;
}

bool TfrmImportByXLS::SaveFormat()
{
    // A local id is used because Save may set it and still fail; m_formatId changes only after
    // success.
    int id = 0;
    QString msg;
    if (!ImportFormatStore::Save(m_desc->FormatType, edtFormat->text().trimmed(), m_combos->ChosenIndexes(),
                                 id, msg)) {
        ShowMessageBox(msg, QString(), MB::ICONERROR);
        return false;
    }
    m_formatId = id;
    return true;
}

// A combo's item index equals the row number in the field list, so a required row i is satisfied
// when some column has chosen i. Row 0 is the placeholder and is not checked. The missing names
// are collected so that one message lists them all.
bool TfrmImportByXLS::CheckRequired()
{
    TQMemTable &fields = *m_desc->FieldList;
    const QList<int> chosen = m_combos->ChosenIndexes();
    const int required = fields.FieldIndex(QStringLiteral("required"));
    const int display = fields.FieldIndex(QStringLiteral("displayname"));
    QString missing;
    for (int i = 1; i < fields.RecordCount(); ++i) {
        if (!fields.RowValue(i, required).toBool())
            continue;
        if (!chosen.contains(i))
            missing += fields.RowValue(i, display).toString() + QLatin1Char('\n');
    }
    if (missing.isEmpty())
        return true;
    ShowMessageBox(GetLangText(QStringLiteral("请配匹")) + QStringLiteral(":\n") + missing, QString(),
                   MB::ICONWARNING);
    return false;
}

// Runs the checks, saves the format, converts, clears and imports, in that order. The format is
// saved before the question about clearing, so it stays saved when the user declines. The dialog
// closes only when the end is reached.
void TfrmImportByXLS::OkClicked()
{
    if (!m_desc)
        return;
    if (!CheckRequired())
        return;
    if (chkFormat->isChecked() && edtFormat->text().trimmed().isEmpty()) {
        ShowMessageBox(GetLangText(QStringLiteral("请设置订单格式名称!")));
        return;
    }
    if (chkFormat->isChecked() && m_columnCount > 0 && SaveFormat())
        LoadFormatList();
    if (chkclear->isChecked() && ConfirmDeclined(QStringLiteral("导入时确认要清空以前数据吗?"), 0))
        return;
    if (!Convert())
        return;
    // Old data is cleared only after Convert has succeeded, so a sheet that cannot be converted
    // leaves it in place. A callback that answers true stops here with the dialog still open; one
    // that is not set counts as consent to go on.
    if (chkclear->isChecked() && m_desc->OnClearData && m_desc->OnClearData())
        return;
    if (m_desc->OnImportData && m_desc->OnImportData(m_desc->DataTable.get()))
        return;
    done(1);
}

// Builds the fields from the field list, checks the ticked rows for NUL characters and only then
// appends them, converted by field type. The same index runs through the field list, targets,
// targetField and the combo items, so slot 0 is present but stands for no field.
bool TfrmImportByXLS::Convert()
{
    const bool masterMode = m_desc->ImportMode == QLatin1String("master_slave");
    TQMemTable &data = m_desc->Data();
    // The dialog can stay open after an earlier attempt, so rows and field definitions left from
    // it are removed before the new ones are added.
    data.Close();
    data.ClearFields();
    if (masterMode) {
        m_desc->MasterTable->Close();
        m_desc->MasterTable->ClearFields();
    }

    // Field definitions from the field list; row 0 is the placeholder.
    struct TTarget {
        QString name;
        TFieldType type = ftUnknown;
        bool translate = false, relation = false;
    };
    TQMemTable &fields = *m_desc->FieldList;
    std::vector<TTarget> targets(size_t(fields.RecordCount()));
    QStringList keys;
    bool error = false;
    const auto fieldValue = [&](int row, const char *name) {
        return fields.RowValue(row, fields.FieldIndex(QLatin1String(name)));
    };
    for (int i = 1; i < fields.RecordCount(); ++i) {
        TTarget &t = targets[size_t(i)];
        t.name = fieldValue(i, "fieldname").toString();
        const QString typeName = fieldValue(i, "fieldtype").toString();
        t.type = ImportRules::AcceptedType(typeName, false);
        t.translate = fieldValue(i, "translate").toBool();
        t.relation = fieldValue(i, "is_relation").toBool();
        // The loop goes on after an error, so that the user sees each faulty field definition in
        // one attempt; the conversion stops after the loop.
        if (t.type == ftUnknown) {
            ShowMessageBox(QStringLiteral("%1字段类型有误或者不存在[%2]").arg(t.name, typeName));
            error = true;
            continue;
        }
        const int size =
            (t.type == ftString || t.type == ftWideString) ? fieldValue(i, "fieldsize").toInt() : 0;
        try {
            // The skip also passes over the keyword test below, so the size and keyword flag of
            // the first declaration count.
            if (data.FindField(t.name))
                continue; // declared twice: one field serves both rows
            data.AddField(t.name, t.type, size);
            if (masterMode)
                m_desc->MasterTable->AddField(t.name, t.type, size);
            if (fieldValue(i, "iskeyword").toBool())
                keys << t.name;
        } catch (const std::exception &e) {
            ShowMessageBox(QString::fromUtf8(e.what()) + t.name);
            error = true;
        }
    }
    if (error)
        return false;
    if (masterMode) {
        // The key column has to be added to both tables before they are opened. MakeMasterRows
        // fills it to tie detail rows to their master row.
        m_desc->MasterTable->AddField(QStringLiteral("sys_keyword"), ftWideString, 48);
        m_desc->MasterTable->Open();
        data.AddField(QStringLiteral("sys_keyword"), ftWideString, 48);
    }
    data.Open();
    for (size_t i = 1; i < targets.size(); ++i) {
        TField *f = data.FindField(targets[i].name);
        if (!f)
            continue;
        // Later tests overwrite earlier ones, so Relation wins over YesNo and YesNo over
        // Translate: a boolean field flagged as both translate and relation ends with Relation.
        int tag = 0;
        if (targets[i].translate)
            tag = ExchangeTags::Translate;
        if (targets[i].type == ftBoolean)
            tag = ExchangeTags::YesNo;
        if (targets[i].relation)
            tag = ExchangeTags::Relation;
        f->Tag = tag;
    }

    // The ticked rows, column by column.
    const QList<int> chosen = m_combos->ChosenIndexes();
    const bool trim = chkfilterspace->isChecked();
    const int checkedField = m_rows->FieldIndex(QStringLiteral("checked"));
    const int rowCount = m_rows->Active() ? m_rows->RecordCount() : 0;
    // Looked up once here instead of for each cell. Slot 0 stays null.
    std::vector<TField *> targetField(targets.size(), nullptr);
    for (size_t i = 1; i < targets.size(); ++i)
        targetField[i] = data.FindField(targets[i].name);
    // A NUL would cut the text in the database or make it refuse the whole
    // command with a path of its own: name the cell instead, import nothing.
    for (int r = 0; r < rowCount; ++r) {
        if (m_rows->RowValue(r, checkedField).toInt() != 1)
            continue;
        // Columns without a field are skipped, so a NUL in a column that is not imported does no
        // harm. Sheet column c stands in field c + 1 of m_rows.
        for (int c = 0; c < chosen.size(); ++c) {
            const int k = chosen.at(c);
            if (k <= 0 || size_t(k) >= targets.size() || !targetField[size_t(k)] ||
                !m_rows->RowValue(r, c + 1).toString().contains(QChar(0)))
                continue;
            const TXLSheet *sheet = m_book->CurrentSheet();
            ShowMessageBox(QStringLiteral("工作表[%1]第%2行第%3列（%4）含有空字符(NUL)，数据未导入")
                               .arg(sheet ? sheet->Name : QString())
                               .arg(edtLineNum->text().toInt() + 2 + r)
                               .arg(c + 1)
                               .arg(m_combos->Combo(c)->currentText()),
                           QString(), MB::ICONERROR);
            // Drops the table with its fields, so no partly prepared one stays in m_desc. data
            // must not be used after this.
            m_desc->DataTable.reset();
            return false;
        }
    }
    data.DisableControls();
    for (int r = 0; r < rowCount; ++r) {
        if (m_rows->RowValue(r, checkedField).toInt() != 1)
            continue;
        data.Append();
        // When two sheet columns are assigned to the same field, both write to it and the column
        // further right wins.
        for (int c = 0; c < chosen.size(); ++c) {
            const int k = chosen.at(c);
            if (k <= 0 || size_t(k) >= targets.size() || !targetField[size_t(k)])
                continue;
            const TTarget &t = targets[size_t(k)];
            QString text = m_rows->RowValue(r, c + 1).toString();
            try {
                // Number texts pass through NumberText whether or not trimming is ticked, and
                // before it.
                if (t.type == ftInteger || t.type == ftFloat || t.type == ftLargeint)
                    text = ImportRules::NumberText(text);
                if (trim)
                    text = text.trimmed();
                TField *f = targetField[size_t(k)];
                if (t.type == ftInteger || t.type == ftLargeint)
                    f->SetAsLargeInt(ImportRules::IntegerValue(text));
                else if (t.type == ftFloat)
                    f->SetAsFloat(ImportRules::FloatValue(text));
                else if (t.type == ftBoolean)
                    f->SetAsBoolean(ImportRules::BooleanValue(text));
                else
                    f->SetAsString(text);
            } catch (const std::exception &e) {
                // A cell that cannot be converted is reported and its field is left unset. The
                // other cells of the row are still taken and the row is posted.
                ShowMessageBox(QString::fromUtf8(e.what()));
            }
        }
        data.Post();
    }
    data.EnableControls();
    // Empty here means that no row was ticked, since each ticked row is posted above.
    if (data.IsEmpty()) {
        ShowMessageBox(GetLangText(QStringLiteral("请选择要导入数据!")));
        m_desc->DataTable.reset();
        return false;
    }
    if (masterMode)
        MakeMasterRows(keys);
    // Needed after MakeMasterRows, which leaves the cursor at the end; the import callback gets
    // the table on its first row.
    data.First();
    return true;
}

// Joins the key fields of each detail row with "-" and adds one master row per distinct key. Keys
// "A1" and "C7" give "A1-C7"; a second row with the same values gets the same sys_keyword but no
// further master row.
bool TfrmImportByXLS::MakeMasterRows(const QStringList &keys)
{
    TQMemTable &data = *m_desc->DataTable;
    TQMemTable &master = *m_desc->MasterTable;
    TField *keyField = data.FieldByName(QStringLiteral("sys_keyword"));
    QSet<QString> seen;
    TColumnSums sums;
    for (data.First(); !data.Eof(); data.Next()) {
        QStringList parts;
        for (const QString &k : keys)
            parts << data.FieldByName(k)->AsString();
        const QString key = parts.join(QLatin1Char('-'));
        // A single blank key field gives an empty text and two blank ones give "-". Such a row
        // stays in the detail data without a key and gets no master row, and without key fields no
        // master row is made at all.
        if (key.isEmpty() || key == QLatin1String("-"))
            continue;
        data.Edit();
        keyField->SetAsString(key);
        data.Post();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        // Comes after the Post, so the row being copied already holds its sys_keyword.
        Lang_CopyFields(&data, &master, false, sums, 0);
    }
    master.First();
    return true;
}

void TfrmImportByXLS::ChooseTemplateFile()
{
    if (!m_desc)
        return;
    const auto &ask = WorkbookDialogs().SaveFileName;
    if (!ask)
        return;
    const QString proposed =
        QStringLiteral("%1模板-%2.xlsx")
            .arg(m_desc->Title, QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    const QString chosen = ask(QStringLiteral("保存"), proposed, WorkbookSaveFilter());
    if (chosen.isEmpty())
        return;
    // The workbook may be stored under the name that XlsxFileName derives from the choice, so that
    // name is checked and opened rather than the chosen one.
    if (WriteTemplate(chosen) && QFileInfo::exists(TXLShelper::XlsxFileName(chosen)))
        OpenInExcel(TXLShelper::XlsxFileName(chosen), false);
}

// Writes a single sheet whose first row holds the display names of the fields, in field-list
// order, as headings to fill in below.
bool TfrmImportByXLS::WriteTemplate(const QString &fileName)
{
    if (!m_desc)
        return false;
    TXLShelper book;
    book.ClearWorkbook();
    book.AddSheet(m_desc->Title);
    TQMemTable &fields = *m_desc->FieldList;
    const int name = fields.FieldIndex(QStringLiteral("fieldname"));
    const int display = fields.FieldIndex(QStringLiteral("displayname"));
    const int required = fields.FieldIndex(QStringLiteral("required"));
    int col = 0;
    for (int i = 0; i < fields.RecordCount(); ++i) {
        // Rows without a field name, such as a blank placeholder, are left out. col advances only
        // for written headings, so no gap appears.
        if (fields.RowValue(i, name).toString().isEmpty())
            continue;
        QString text = fields.RowValue(i, display).toString();
        // Outside ExportMode the first character of a required field's display name is dropped:
        // "*Qty" would be written as "Qty".
        if (fields.RowValue(i, required).toBool() && !m_desc->ExportMode)
            text = text.mid(1);
        book.SetCellValue(0, col, text, 2);
        book.SetCellFont(0, col, QString(), 0, 2, false);
        ++col;
    }
    // The file name is fixed before SaveToFile, so the save goes to the file chosen by the caller.
    book.FixedFileMode = true;
    book.FixedFileName = fileName;
    return book.SaveToFile();
}
