/*
 * Lets the user pick and order the columns to export, then writes the chosen ones to a
 * spreadsheet. Two in-memory lists drive the dialog: m_src holds the available fields and m_dest
 * the chosen ones, whose row order becomes the column order of the sheet. DistributeFields, a
 * saved format or the buttons fill the lists, and Export reads only m_dest together with the
 * descriptor's data. SetDescriptor must come before the loading calls, since the field list, the
 * rows and the options all come from the descriptor.
 */
#include "shell/exchange/frmExportXLS.h"

#include "controls/grid/DataGrid.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTableModel.h"
#include "core/lang/LangCopy.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/settings/Settings.h"
#include "core/xls/XLShelper.h"
#include "shell/exchange/ExchangeFormats.h"
#include "shell/exchange/ImportExport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace
{

// The column order matches the two values AppendField writes.
void DefineList(TQMemTable &t)
{
    t.AddField(QStringLiteral("fieldname"), ftWideString, 32);
    t.AddField(QStringLiteral("displayname"), ftWideString, 32);
    t.Open();
}

// The grid shows the caption alone; the field name stays in the table behind it, where Export
// reads it.
QList<GridSetInfo> ListColumns(const QString &title)
{
    GridSetInfo g;
    g.field_name = QStringLiteral("displayname");
    g.name = title;
    g.display_name = title;
    g.width = 220;
    return {g};
}

QPushButton *Button(const QString &text, const QString &accessible, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setAccessibleName(accessible);
    return b;
}

} // namespace

// The lists are defined before BuildControls because the models are attached to them there, and
// the simple-style box can be set only once BuildControls has made it.
TfrmExportXLS::TfrmExportXLS(QWidget *parent)
    : QDialog(parent), m_src(std::make_unique<TQMemTable>()), m_dest(std::make_unique<TQMemTable>()),
      m_srcModel(new TMemTableModel(this)), m_destModel(new TMemTableModel(this))
{
    setWindowTitle(QStringLiteral("导出数据"));
    resize(620, 520);
    DefineList(*m_src);
    DefineList(*m_dest);
    BuildControls();
    chksimple->setChecked(TSettings::GetInt(QStringLiteral("asexportsimple")) == 1);
}

// The models are children of the dialog and are deleted by the QObject base, after the member
// tables are already gone. Detaching them here keeps them from pointing at freed tables.
TfrmExportXLS::~TfrmExportXLS()
{
    m_srcModel->SetTable(nullptr);
    m_destModel->SetTable(nullptr);
}

void TfrmExportXLS::BuildControls()
{
    auto *root = new QVBoxLayout(this);
    lblExportInfo = new QLabel(QStringLiteral("导出数据"), this);
    QFont f = lblExportInfo->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    lblExportInfo->setFont(f);
    root->addWidget(lblExportInfo);

    auto *lists = new QHBoxLayout;
    dbgrdhLft = new TDataGrid(this);
    dbgrdhLft->setAccessibleName(QStringLiteral("可用栏位名"));
    dbgrdhLft->SetFooterVisible(false);
    m_srcModel->SetTable(m_src.get());
    m_srcModel->SetColumns(ListColumns(QStringLiteral("可用栏位名")));
    dbgrdhLft->SetModel(m_srcModel);
    dbgrdhRgt = new TDataGrid(this);
    dbgrdhRgt->setAccessibleName(QStringLiteral("要导出栏位名"));
    dbgrdhRgt->SetFooterVisible(false);
    m_destModel->SetTable(m_dest.get());
    m_destModel->SetColumns(ListColumns(QStringLiteral("要导出栏位名")));
    dbgrdhRgt->SetModel(m_destModel);
    // Both grids are for choosing only: no editing, and one selected row at a time, since the move
    // buttons act on a single record.
    for (TDataGrid *g : {dbgrdhLft, dbgrdhRgt}) {
        g->SetEditMode(false);
        g->setSelectionMode(QAbstractItemView::SingleSelection);
        g->ApplyColumns();
        g->horizontalHeader()->setStretchLastSection(true);
    }

    auto *moves = new QVBoxLayout;
    btnLeft = Button(QStringLiteral(">"), QStringLiteral("加入导出"), this);
    btnRight = Button(QStringLiteral("<"), QStringLiteral("移出导出"), this);
    btnaddall = Button(QStringLiteral(">>"), QStringLiteral("全部导出"), this);
    btnClearAll = Button(QStringLiteral("<<"), QStringLiteral("全部移出"), this);
    btnMoveUp = Button(QStringLiteral("上移"), QStringLiteral("上移"), this);
    btnMoveDown = Button(QStringLiteral("下移"), QStringLiteral("下移"), this);
    moves->addStretch(1);
    for (QPushButton *b : {btnLeft, btnRight, btnaddall, btnClearAll, btnMoveUp, btnMoveDown})
        moves->addWidget(b);
    moves->addStretch(1);
    lists->addWidget(dbgrdhLft, 1);
    lists->addLayout(moves);
    lists->addWidget(dbgrdhRgt, 1);
    root->addLayout(lists, 1);

    auto *formats = new QGridLayout;
    auto *fmtLabel = new QLabel(QStringLiteral("选择字段列表格式"), this);
    cbbFormatType = new QComboBox(this);
    cbbFormatType->setAccessibleName(QStringLiteral("选择字段列表格式"));
    fmtLabel->setBuddy(cbbFormatType);
    btnDelFormat = new QPushButton(QStringLiteral("删除当前格式"), this);
    chkFormat = new QCheckBox(QStringLiteral("将目前的设置为新订单格式"), this);
    edtFormat = new QLineEdit(this);
    edtFormat->setAccessibleName(QStringLiteral("新订单格式名称"));
    chksimple = new QCheckBox(QStringLiteral("简昜风格"), this);
    formats->addWidget(fmtLabel, 0, 0);
    formats->addWidget(cbbFormatType, 0, 1);
    formats->addWidget(btnDelFormat, 0, 2);
    formats->addWidget(chkFormat, 1, 0);
    formats->addWidget(edtFormat, 1, 1);
    formats->addWidget(chksimple, 1, 2);
    root->addLayout(formats);

    auto *buttons = new QHBoxLayout;
    btnok = new QPushButton(QStringLiteral("确认"), this);
    btncancel = new QPushButton(QStringLiteral("关闭"), this);
    buttons->addStretch(1);
    buttons->addWidget(btnok);
    buttons->addWidget(btncancel);
    root->addLayout(buttons);

    connect(btnLeft, &QPushButton::clicked, this, &TfrmExportXLS::MoveToExport);
    connect(btnRight, &QPushButton::clicked, this, &TfrmExportXLS::MoveToAvailable);
    // The cell position is ignored; the double click does the same as the button, which moves the
    // list's current record.
    connect(dbgrdhLft, &TDataGrid::cellDoubleClicked, this, [this](int, int) { MoveToExport(); });
    connect(dbgrdhRgt, &TDataGrid::cellDoubleClicked, this, [this](int, int) { MoveToAvailable(); });
    connect(btnaddall, &QPushButton::clicked, this, &TfrmExportXLS::AddAll);
    connect(btnClearAll, &QPushButton::clicked, this, &TfrmExportXLS::ClearAll);
    connect(btnMoveUp, &QPushButton::clicked, this, &TfrmExportXLS::MoveUp);
    connect(btnMoveDown, &QPushButton::clicked, this, &TfrmExportXLS::MoveDown);
    // The activated signal comes only from a choice by the user, so refilling the box in
    // LoadFormatList does not apply a format by itself.
    connect(cbbFormatType, &QComboBox::activated, this, &TfrmExportXLS::ApplySelection);
    connect(btnDelFormat, &QPushButton::clicked, this, &TfrmExportXLS::DeleteSelection);
    connect(btnok, &QPushButton::clicked, this, &TfrmExportXLS::OkClicked);
    // Any result other than 1 makes ShowExportDialog return false, so 2 counts as not exported.
    connect(btncancel, &QPushButton::clicked, this, [this]() { done(2); });
}

// Opens a closed list first, so callers can append without checking its state.
void TfrmExportXLS::AppendField(TQMemTable &list, const QString &fieldName, const QString &displayName)
{
    if (!list.Active())
        list.Open();
    list.AppendRecord({fieldName, displayName});
}

// Needs a descriptor, which it uses without a check; ApplySelection makes that check before
// calling it.
QString TfrmExportXLS::DisplayNameOf(const QString &fieldName) const
{
    TQMemTable &fields = *m_desc->FieldList;
    const QVariant v = fields.Lookup(QStringLiteral("fieldname"), {fieldName}, QStringLiteral("displayname"));
    // A field the list no longer declares shows under its own name.
    return v.isValid() ? v.toString() : fieldName;
}

// The box is cleared before anything can fail, so after an error it is empty rather than out of
// date. Each item carries the format's id as its data, which ApplySelection and DeleteSelection
// read back.
void TfrmExportXLS::LoadFormatList()
{
    cbbFormatType->clear();
    if (!m_desc)
        return;
    QList<TSavedFormat> list;
    QString msg;
    if (!ExportSelectionStore::List(m_desc->FormatType, list, msg)) {
        if (!msg.isEmpty())
            ShowMessageBox(msg, QString(), MB::ICONERROR);
        return;
    }
    for (const TSavedFormat &f : list)
        cbbFormatType->addItem(f.name, f.id);
}

// Starts the choice afresh: required fields begin on the export side, the others on the available
// side, both in declared order. With a required and b, c optional, m_dest gets a and m_src gets b,
// c.
void TfrmExportXLS::DistributeFields()
{
    m_src->EmptyDataSet();
    m_dest->EmptyDataSet();
    if (!m_desc)
        return;
    TQMemTable &fields = *m_desc->FieldList;
    const int name = fields.FieldIndex(QStringLiteral("fieldname"));
    const int display = fields.FieldIndex(QStringLiteral("displayname"));
    const int required = fields.FieldIndex(QStringLiteral("required"));
    for (int i = 0; i < fields.RecordCount(); ++i)
        AppendField(fields.RowValue(i, required).toBool() ? *m_dest : *m_src,
                    fields.RowValue(i, name).toString(), fields.RowValue(i, display).toString());
    // Appending leaves the cursor to the table, so both lists are put back on their first row for
    // the move buttons.
    m_src->First();
    m_dest->First();
}

void TfrmExportXLS::MoveToExport()
{
    if (HasRecords(m_src.get()))
        MoveRecordToDataSet(m_src.get(), m_dest.get());
}

// The required flag decides only where a field starts; it is not checked here, so a required field
// can be taken out again.
void TfrmExportXLS::MoveToAvailable()
{
    if (HasRecords(m_dest.get()))
        MoveRecordToDataSet(m_dest.get(), m_src.get());
}

// Rebuilds m_dest from the field list instead of moving rows, so the declared order replaces one
// arranged by hand. When nothing is left to add it returns early, and the arranged order stays.
void TfrmExportXLS::AddAll()
{
    if (!HasRecords(m_src.get()))
        return;
    m_src->EmptyDataSet();
    m_dest->EmptyDataSet();
    TQMemTable &fields = *m_desc->FieldList;
    for (int i = 0; i < fields.RecordCount(); ++i)
        AppendField(*m_dest, fields.RowValue(i, fields.FieldIndex(QStringLiteral("fieldname"))).toString(),
                    fields.RowValue(i, fields.FieldIndex(QStringLiteral("displayname"))).toString());
    m_dest->First();
}

// The mirror of AddAll: m_src is refilled in declared order, and names from a saved format that
// the field list no longer declares disappear.
void TfrmExportXLS::ClearAll()
{
    if (!HasRecords(m_dest.get()))
        return;
    m_src->EmptyDataSet();
    m_dest->EmptyDataSet();
    TQMemTable &fields = *m_desc->FieldList;
    for (int i = 0; i < fields.RecordCount(); ++i)
        AppendField(*m_src, fields.RowValue(i, fields.FieldIndex(QStringLiteral("fieldname"))).toString(),
                    fields.RowValue(i, fields.FieldIndex(QStringLiteral("displayname"))).toString());
    m_src->First();
}

// Only the chosen list can be reordered, because its row order decides the column order of the
// sheet.
void TfrmExportXLS::MoveUp()
{
    MoveRecord(m_dest.get(), false);
}

void TfrmExportXLS::MoveDown()
{
    MoveRecord(m_dest.get(), true);
}

// Replaces the chosen list with the fields of a saved format, in their saved order, and leaves the
// undeclared rest out of the available side. With fields a, b, c and a saved b, a, the export list
// becomes b, a and the available list c.
bool TfrmExportXLS::ApplySelection(int index)
{
    if (!m_desc || index < 0 || index >= cbbFormatType->count())
        return false;
    m_selectionId = cbbFormatType->itemData(index).toInt();
    QStringList saved;
    QString msg;
    // The store is read before either list is changed, so a failure leaves the present choice as
    // it was.
    if (!ExportSelectionStore::Fields(m_selectionId, saved, msg)) {
        ShowMessageBox(msg, QString(), MB::ICONERROR);
        return false;
    }
    m_dest->EmptyDataSet();
    for (const QString &name : saved)
        AppendField(*m_dest, name, DisplayNameOf(name));
    if (!saved.isEmpty()) {
        m_src->EmptyDataSet();
        // A set makes the test per declared field cheap; the order of the saved names matters only
        // for m_dest, which is already filled.
        const QSet<QString> chosen(saved.begin(), saved.end());
        TQMemTable &fields = *m_desc->FieldList;
        const int name = fields.FieldIndex(QStringLiteral("fieldname"));
        const int display = fields.FieldIndex(QStringLiteral("displayname"));
        for (int i = 0; i < fields.RecordCount(); ++i) {
            if (!chosen.contains(fields.RowValue(i, name).toString()))
                AppendField(*m_src, fields.RowValue(i, name).toString(),
                            fields.RowValue(i, display).toString());
        }
    }
    m_src->First();
    m_dest->First();
    return true;
}

// Removes the format shown in the box after a confirmation. The box is reloaded so the deleted
// name can no longer be picked, while the two field lists keep their present rows.
bool TfrmExportXLS::DeleteSelection()
{
    const int index = cbbFormatType->currentIndex();
    if (index < 0)
        return false;
    const int id = cbbFormatType->itemData(index).toInt();
    if (ConfirmDeclined(QStringLiteral("确定要删除此订单格式?"), 0))
        return false;
    QString msg;
    if (!ExportSelectionStore::Delete(id, msg)) {
        ShowMessageBox(msg, QString(), MB::ICONERROR);
        return false;
    }
    LoadFormatList();
    ShowMessageBox(GetLangText(QStringLiteral("删除成功")));
    return true;
}

// The dialog closes with 1 only after a successful export; after a refusal it stays open so the
// choice can be corrected.
void TfrmExportXLS::OkClicked()
{
    if (Export())
        done(1);
}

// Checks the choice, saves it as a format if asked, copies the chosen columns into a temporary
// table and hands that to the spreadsheet writer. False means that no export was completed.
bool TfrmExportXLS::Export()
{
    if (!m_desc)
        return false;
    if (!HasRecords(m_dest.get())) {
        ShowMessageBox(GetLangText(QStringLiteral("请选择要导出的字段...")));
        return false;
    }
    // A format name is required only while the box for saving one is ticked, and it is checked
    // before anything is stored.
    if (chkFormat->isChecked() && edtFormat->text().trimmed().isEmpty()) {
        ShowMessageBox(GetLangText(QStringLiteral("请设置订单格式名称!")));
        return false;
    }
    const int nameField = m_dest->FieldIndex(QStringLiteral("fieldname"));
    const int displayField = m_dest->FieldIndex(QStringLiteral("displayname"));
    // The format is stored before the data is looked at, so it is kept even when the export itself
    // is then refused. A failed save is reported but does not stop the export.
    if (chkFormat->isChecked()) {
        QStringList names;
        for (int r = 0; r < m_dest->RecordCount(); ++r)
            names << m_dest->RowValue(r, nameField).toString();
        int id = 0;
        QString msg;
        if (!ExportSelectionStore::Save(m_desc->FormatType, edtFormat->text().trimmed(), names, id, msg))
            ShowMessageBox(msg, QString(), MB::ICONERROR);
        else
            LoadFormatList();
    }
    TQMemTable *data = m_desc->DataTable.get();
    if (!HasRecords(data))
        return false;

    // The chosen columns that the data has, each once, in list order.
    TQMemTable table;
    TQMemTable columns;
    columns.AddField(QStringLiteral("fieldname"), ftWideString, 32);
    columns.AddField(QStringLiteral("displayname"), ftWideString, 64);
    columns.AddField(QStringLiteral("Width"), ftInteger);
    // The rows are collected first and appended after both tables are open, because the loop is
    // still adding columns to table.
    QList<QVariantList> columnRows;
    for (int r = 0; r < m_dest->RecordCount(); ++r) {
        const QString name = m_dest->RowValue(r, nameField).toString();
        const TField *source = data->FindField(name);
        if (!source || table.FindField(name))
            continue;
        TField *f = table.AddField(source->FieldName(), source->DataType(), source->Size());
        // AddField takes only name, type and size, so the tag with the field's kind or alignment
        // has to be carried over separately.
        f->Tag = source->Tag;
        columnRows << QVariantList{source->FieldName(), m_dest->RowValue(r, displayField), 0};
    }
    // Reached when fields were chosen but the data has none of them, for instance with a format
    // saved for other fields.
    if (columnRows.isEmpty()) {
        ShowMessageBox(GetLangText(QStringLiteral("请选择要导出的字段...")));
        return false;
    }
    table.Open();
    columns.Open();
    for (const QVariantList &row : columnRows)
        columns.AppendRecord(row);

    // Simple style works on copies: a second OK must not add "_" again.
    bool addTotals = m_desc->AddTotalsRow;
    bool borders = m_desc->DrawBorders;
    QString sheetTitle = m_desc->SheetTitle;
    QString totalsField = m_desc->TotalsField;
    QString prefix = m_desc->FilePrefix;
    // Simple style drops totals, borders and sheet title together and marks the file name: the
    // prefix "Order" becomes "Order_".
    if (chksimple->isChecked()) {
        addTotals = false;
        borders = false;
        sheetTitle.clear();
        totalsField.clear();
        prefix = QStringLiteral("%1_").arg(prefix);
    }
    // The copy reads through data, which belongs to the descriptor, so the current row is
    // remembered and restored afterwards.
    const auto mark = data->GetBookmark();
    CopyRecordsWithTotals(&table, data, false, false, totalsField, addTotals);
    if (data->BookmarkValid(mark))
        data->GotoBookmark(mark);

    TXLShelper xls;
    xls.OpenAfterSaving = m_openAfter;
    xls.SheetName = m_desc->Title;
    xls.BaseName = prefix;
    // The temporary table supplies the cells, and columns supplies the captions in the same order.
    const bool ok = xls.ExportDataset(table, &columns, sheetTitle, borders, m_desc->UseFixedFileName,
                                      m_desc->FixedFileName);
    // Cleared on failure, so the name from an earlier successful export does not remain.
    m_saved = ok ? xls.SavedFileName() : QString();
    return ok;
}
