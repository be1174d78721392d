// The import dialog: controls, loading files and sheets, column combos.
#include "shell/exchange/frmImportByXLS.h"

#include "controls/grid/DataGrid.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTableModel.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/startup/QuitOnSignal.h"
#include "core/ui/Clipboard.h"
#include "core/ui/ToolBarOverflow.h"
#include "core/xls/WorkbookHooks.h"
#include "shell/datagrid/GridCheckedRows.h"
#include "shell/exchange/ExchangeFormats.h"
#include "shell/exchange/ImportComboStrip.h"
#include "shell/exchange/ImportExport.h"
#include "shell/exchange/WorkbookReadTask.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

namespace
{

QCheckBox *Check(const QString &caption, bool on, QWidget *parent)
{
    auto *c = new QCheckBox(caption, parent);
    c->setChecked(on);
    return c;
}

} // namespace

// BuildControls must come first in the body: it creates the grid and the check boxes that
// SetGridOptions then reads. The row table and its model already exist by then, because the
// initializer list makes them.
TfrmImportByXLS::TfrmImportByXLS(QWidget *parent)
    : QDialog(parent), m_book(std::make_unique<TXLShelper>()), m_rows(std::make_unique<TQMemTable>()),
      m_model(new TMemTableModel(this))
{
    setWindowTitle(QStringLiteral("导入数据"));
    resize(1000, 640);
    BuildControls();
    SetGridOptions();
}

// m_rows is destroyed right after this body, while the model, a child of the dialog, lives until
// the QDialog base is torn down. Detaching the table here keeps the model from holding a dangling
// pointer in between.
TfrmImportByXLS::~TfrmImportByXLS()
{
    m_model->SetTable(nullptr);
}

// Creation order matters in two places: the combo strip takes the grid as an argument, so the grid
// is made first, and the signals are connected last, so that setting the initial texts and ticks
// runs no handler.
void TfrmImportByXLS::BuildControls()
{
    auto *root = new QVBoxLayout(this);

    auto *fileRow = new QHBoxLayout;
    auto *fileLabel = new QLabel(QStringLiteral("请选择导入的文件"), this);
    btnXLSFile = new QLineEdit(this);
    btnXLSFile->setObjectName(QStringLiteral("btnXLSFile"));
    btnXLSFile->setAccessibleName(QStringLiteral("请选择导入的文件"));
    fileLabel->setBuddy(btnXLSFile);
    btnXLSFileButton = new QToolButton(this);
    btnXLSFileButton->setText(QStringLiteral("..."));
    btnXLSFileButton->setAccessibleName(QStringLiteral("选择文件"));
    auto *lineLabel = new QLabel(QStringLiteral("开始行"), this);
    edtLineNum = new QLineEdit(QStringLiteral("0"), this);
    // The number is a zero-based sheet row, so 0 takes the first row as the header. The validator
    // lets the field be left empty while typing; toInt in LoadSheet then yields 0, the same as the
    // default.
    edtLineNum->setValidator(new QIntValidator(0, 1048575, edtLineNum));
    edtLineNum->setMaximumWidth(60);
    edtLineNum->setAccessibleName(QStringLiteral("开始行"));
    lineLabel->setBuddy(edtLineNum);
    btnReload = new QPushButton(QStringLiteral("重新加载"), this);
    fileRow->addWidget(fileLabel);
    fileRow->addWidget(btnXLSFile, 1);
    fileRow->addWidget(btnXLSFileButton);
    fileRow->addWidget(lineLabel);
    fileRow->addWidget(edtLineNum);
    fileRow->addWidget(btnReload);
    root->addLayout(fileRow);

    auto *optRow = new QHBoxLayout;
    chkautomatch = Check(QStringLiteral("自动对应栏位"), true, this);
    chkautoallsel = Check(QStringLiteral("默认全选"), true, this);
    chkfilterspace = Check(QStringLiteral("过滤空格"), true, this);
    chkedit = Check(QStringLiteral("允许编辑"), false, this);
    chkclear = Check(QStringLiteral("清空已有数据"), false, this);
    // Stays hidden until SetDescriptor gets a descriptor whose ShowClearOption is set.
    chkclear->setVisible(false);
    for (QWidget *w : {static_cast<QWidget *>(chkautomatch), static_cast<QWidget *>(chkautoallsel),
                       static_cast<QWidget *>(chkfilterspace), static_cast<QWidget *>(chkedit),
                       static_cast<QWidget *>(chkclear)})
        optRow->addWidget(w);
    optRow->addStretch(1);
    root->addLayout(optRow);

    auto *fmtRow = new QHBoxLayout;
    auto *fmtLabel = new QLabel(QStringLiteral("请选取您的订单格式"), this);
    cbbFormatType = new QComboBox(this);
    cbbFormatType->setMinimumWidth(160);
    cbbFormatType->setAccessibleName(QStringLiteral("请选取您的订单格式"));
    fmtLabel->setBuddy(cbbFormatType);
    btnDelFormat = new QPushButton(QStringLiteral("删除当前格式"), this);
    chkFormat = Check(QStringLiteral("将目前设置为新格式"), false, this);
    edtFormat = new QLineEdit(this);
    edtFormat->setAccessibleName(QStringLiteral("新格式名称"));
    btnRestore = new QPushButton(QStringLiteral("恢复顺序"), this);
    btnimporttemplate = new QPushButton(QStringLiteral("生成导入模板"), this);
    fmtRow->addWidget(fmtLabel);
    fmtRow->addWidget(cbbFormatType);
    fmtRow->addWidget(btnDelFormat);
    fmtRow->addWidget(chkFormat);
    fmtRow->addWidget(edtFormat);
    fmtRow->addWidget(btnRestore);
    fmtRow->addWidget(btnimporttemplate);
    fmtRow->addStretch(1);
    root->addLayout(fmtRow);

    pnlOPTools = new QWidget(this);
    auto *toolLayout = new QHBoxLayout(pnlOPTools);
    toolLayout->setContentsMargins(0, 0, 0, 0);
    tlbMain = new QToolBar(pnlOPTools);
    NameToolBarOverflow(tlbMain);
    tlbMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolLayout->addWidget(tlbMain);
    pnlOPTools->setVisible(false);
    root->addWidget(pnlOPTools);

    TabSet = new QTabBar(this);
    TabSet->setAccessibleName(QStringLiteral("工作表"));
    TabSet->setShape(QTabBar::RoundedNorth);
    TabSet->setExpanding(false);

    dbgrdhMain = new TDataGrid(this);
    dbgrdhMain->setObjectName(QStringLiteral("dbgrdhMain"));
    dbgrdhMain->setAccessibleName(QStringLiteral("导入数据"));
    // With this policy a right click arrives as customContextMenuRequested, which the handler
    // connected at the end of this method turns into the copy menu.
    dbgrdhMain->setContextMenuPolicy(Qt::CustomContextMenu);
    dbgrdhMain->SetFooterVisible(false);
    m_model->SetTable(m_rows.get());
    dbgrdhMain->SetModel(m_model);

    auto *matchRow = new QHBoxLayout;
    lblMatch = new QLabel(QStringLiteral("对应:"), this);
    m_combos = new TImportComboStrip(dbgrdhMain, 1, this);
    matchRow->addWidget(lblMatch);
    matchRow->addWidget(m_combos, 1);
    matchRow->setSpacing(0);
    root->addWidget(TabSet);
    root->addLayout(matchRow);
    root->addWidget(dbgrdhMain, 1);

    auto *buttons = new QHBoxLayout;
    btnok = new QPushButton(QStringLiteral("确认"), this);
    btncancel = new QPushButton(QStringLiteral("关闭"), this);
    buttons->addStretch(1);
    buttons->addWidget(btnok);
    buttons->addWidget(btncancel);
    root->addLayout(buttons);

    connect(btnXLSFileButton, &QToolButton::clicked, this, &TfrmImportByXLS::ChooseFile);
    connect(btnXLSFile, &QLineEdit::returnPressed, this, [this]() { LoadFile(btnXLSFile->text()); });
    connect(btnReload, &QPushButton::clicked, this, &TfrmImportByXLS::Reload);
    // LoadFile keeps m_sheetLoaded false while it rebuilds the tabs, so a change of tab loads a
    // sheet only once the listing is complete. The index is -1 when the bar has no tab left.
    connect(TabSet, &QTabBar::currentChanged, this, [this](int index) {
        if (m_sheetLoaded && index >= 0)
            LoadSheet(index);
    });
    // activated fires on a choice by the user, not on changes made by code, so filling the combo
    // in LoadFormatList applies no format.
    connect(cbbFormatType, &QComboBox::activated, this, [this](int index) { ApplyFormat(index, true); });
    connect(btnDelFormat, &QPushButton::clicked, this, &TfrmImportByXLS::DeleteFormat);
    connect(btnRestore, &QPushButton::clicked, this, &TfrmImportByXLS::RestoreOrder);
    connect(btnimporttemplate, &QPushButton::clicked, this, &TfrmImportByXLS::ChooseTemplateFile);
    // SetGridOptions acts on the edit box alone. The other two boxes are read by LoadSheet, so
    // toggling them leaves the rows and combos already shown as they are until a sheet is loaded
    // again.
    for (QCheckBox *c : {chkedit, chkautomatch, chkautoallsel})
        connect(c, &QCheckBox::toggled, this, &TfrmImportByXLS::SetGridOptions);
    connect(btnok, &QPushButton::clicked, this, &TfrmImportByXLS::OkClicked);
    // 2 differs from both QDialog::Accepted (1) and QDialog::Rejected (0), so the caller of exec
    // can tell this button from OK and from Escape.
    connect(btncancel, &QPushButton::clicked, this, [this]() { done(2); });
    // The "checked" field exists only after LoadSheet has built the columns; before that the space
    // key has nothing to toggle.
    connect(dbgrdhMain, &TDataGrid::spaceReleased, this, [this]() {
        if (m_rows->FindField(QStringLiteral("checked")))
            ToggleCheckedBySelection(m_rows.get(), dbgrdhMain);
    });
    connect(dbgrdhMain, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QModelIndex index = dbgrdhMain->indexAt(pos);
        if (!index.isValid())
            return;
        // The clicked cell becomes current and its column name is stored before the menu opens,
        // because CopyCurrentCell receives no arguments and works from the current record and
        // m_menuField.
        dbgrdhMain->setCurrentIndex(index);
        m_menuField = dbgrdhMain->ColumnFieldName(index.column());
        QMenu menu(this);
        QAction *copy = menu.addAction(QStringLiteral("复制当前内容"));
        copy->setObjectName(QStringLiteral("mmCopyLine"));
        connect(copy, &QAction::triggered, this, &TfrmImportByXLS::CopyCurrentCell);
        // exec blocks until the menu closes, so the menu can live on the stack. The position is
        // relative to the viewport, hence the mapping through it and not through the grid itself.
        menu.exec(dbgrdhMain->viewport()->mapToGlobal(pos));
    });
}

// Keeps a plain pointer and does not take ownership. Set it before LoadFile: LoadSheet takes the
// combo items and the column width from the descriptor when it runs, and this method does not
// refill combos that already exist. Null is accepted and hides the clear option.
void TfrmImportByXLS::SetDescriptor(TImportExport *descriptor)
{
    m_desc = descriptor;
    chkclear->setVisible(descriptor && descriptor->ShowClearOption);
    if (descriptor)
        descriptor->RefreshDisplayNames();
}

bool TfrmImportByXLS::ClearChecked() const
{
    return chkclear->isChecked();
}

void TfrmImportByXLS::ShowToolPanel(bool on)
{
    pnlOPTools->setVisible(on);
}

void TfrmImportByXLS::SetGridOptions()
{
    dbgrdhMain->SetEditMode(chkedit->isChecked());
}

void TfrmImportByXLS::ChooseFile()
{
    const auto &ask = WorkbookDialogs().OpenFileName;
    if (!ask)
        return;
    // The folder of the workbook shown, else the dialogs' own start folder.
    const QString shown = btnXLSFile->text().trimmed();
    const QString chosen =
        ask(QStringLiteral("打开"), shown.isEmpty() ? QString() : QFileInfo(shown).absolutePath(),
            WorkbookFileFilter());
    // An empty name means that no file was chosen; the workbook on screen stays.
    if (chosen.isEmpty())
        return;
    LoadFile(chosen);
}

// Reads into a separate workbook, swaps it in on success, lists its sheets as tabs and loads the
// first one. Failures are reported in a message box; a cancelled read returns false silently.
bool TfrmImportByXLS::LoadFile(const QString &fileName)
{
    if (fileName.trimmed().isEmpty()) {
        ShowMessageBox(GetLangText(QStringLiteral("请选择打开excel文件汇入档!")));
        return false;
    }
    // Read on the task runner into a workbook of its own: a cancelled or
    // refused read leaves the dialog as it was.
    auto book = std::make_unique<TXLShelper>();
    // The lambda gets a plain pointer while the unique_ptr stays in this function, which outlives
    // Run and frees the workbook on each early return.
    TXLShelper *reading = book.get();
    TWorkbookReadTask task;
    // Points at a local object, so it is reset as soon as Run returns, ahead of the result checks
    // and their early returns; otherwise ReadTask would hand out a dead pointer.
    m_readTask = &task;
    QString msg;
    const TWorkbookReadTask::TResult result = task.Run(
        [reading, fileName](const TXLReadWatch &watch, QString &why) {
            reading->Workbook().SetReadWatch(watch);
            const bool ok = reading->LoadFromFile(fileName);
            // The workbook may outlive this read as m_book, so the watch, which belongs to the
            // task, is replaced by an empty one whether or not the read succeeded.
            reading->Workbook().SetReadWatch(TXLReadWatch());
            if (!ok)
                why = reading->LastError();
            return ok;
        },
        msg);
    m_readTask = nullptr;
    // A termination signal that came as the read ended: the program ends,
    // nothing is listed.
    if (result == TWorkbookReadTask::Cancelled || TerminationRequested())
        return false;
    if (result == TWorkbookReadTask::Failed) {
        ShowMessageBox(msg, QString(), MB::ICONERROR);
        return false;
    }
    // From here on the old workbook is gone; every exit above leaves the file name, tabs and rows
    // untouched.
    m_book = std::move(book);
    btnXLSFile->setText(fileName);
    m_sheetLoaded = false;
    {
        // The tab bar lays out its tabs again on each insert or removal,
        // measuring only the visible ones: tabs go in and out hidden and are
        // shown together, so a workbook of thousands of sheets is listed in
        // one layout. Each insert still walks every tab listed before it, so
        // thousands take a second or two: a termination signal ends the
        // listing at once (the program is ending; the sheets listed so far
        // stay, none is loaded).
        const QSignalBlocker block(TabSet);
        for (int t = TabSet->count() - 1; t > 0; --t)
            TabSet->setTabVisible(t, false);
        // Going from the last tab down keeps the remaining indexes valid while tabs are removed.
        for (int t = TabSet->count() - 1; t >= 0; --t)
            TabSet->removeTab(t);
        const int sheets = m_book->SheetCount();
        for (int s = 0; s < sheets; ++s) {
            if (TerminationRequested())
                return false;
            TabSet->addTab(m_book->Workbook().Sheet(s)->Name);
            if (s > 0)
                TabSet->setTabVisible(s, false);
        }
        for (int s = 1; s < sheets; ++s)
            TabSet->setTabVisible(s, true);
        TabSet->setCurrentIndex(0);
    }
    m_sheetLoaded = true;
    // Called directly because the signals of the tab bar were blocked when its current tab was
    // set.
    LoadSheet(0);
    return true;
}

// Rebuilds table, combos and grid from one sheet. The start row supplies the header texts and the
// rows below it the data. With no sheet, or a start row past the last used one, the table is left
// unopened and without records.
void TfrmImportByXLS::LoadSheet(int index)
{
    // Paired with EnableControls near the end. Keep early returns out of the stretch between them,
    // or the table stays detached from its views.
    m_rows->DisableControls();
    ResetMemTable(m_rows.get());
    m_rows->ClearFields();
    m_leftOut = 0;
    // SelectSheet counts from 1, whereas tabs and Workbook().Sheet count from 0.
    m_book->SelectSheet(index + 1);
    const TXLSheet *sheet = m_book->CurrentSheet();
    const int columns = sheet ? sheet->UsedColCount() : 0;
    const int rows = sheet ? sheet->UsedRowCount() : 0;
    const int start = edtLineNum->text().toInt();

    // Header texts and data rows, read in one pass over the stored cells.
    QStringList header(columns);
    // Last sheet row to load, zero-based. With 100010 used rows and start 2 it is min(100009,
    // 100002) = 100002, giving 100000 data rows and 7 left out. For an empty sheet it is -1, and
    // the qMax calls below turn both counts into 0.
    const int lastData = qMin(rows - 1, start + kMaxLoadedRows);
    const int dataRows = qMax(0, lastData - start);
    m_leftOut = qMax(0, rows - 1 - lastData);
    std::vector<QVariantList> data(static_cast<size_t>(dataRows));
    if (sheet && rows > start) {
        const TXLWorkbook &book = m_book->Workbook();
        // Cells are keyed by row first, then column, so this jumps straight to the start row, and
        // the loop can stop at the first cell beyond lastData.
        auto it = sheet->Cells().lower_bound(TXLSheet::Key(start, 0));
        for (; it != sheet->Cells().end(); ++it) {
            const int r = TXLSheet::RowOf(it->first);
            if (r > lastData)
                break;
            const int c = TXLSheet::ColOf(it->first);
            // Keeps the header and row indexes below within their sizes.
            if (c >= columns)
                continue;
            if (r == start) {
                header[c] = book.CellText(it->second);
            } else {
                // The row after the header goes to data[0], and position 0 of each record is kept
                // for the tick. With start 2, the cell at row 4, column 3 lands in data[1] at
                // position 4.
                QVariantList &row = data[size_t(r - start - 1)];
                if (row.isEmpty()) {
                    row.reserve(columns + 1);
                    row << 0;
                    for (int k = 0; k < columns; ++k)
                        row << QString();
                }
                row[c + 1] = book.CellText(it->second);
            }
        }
    }

    // Columns and combos.
    m_rows->AddField(QStringLiteral("checked"), ftInteger);
    QList<GridSetInfo> cols;
    GridSetInfo check;
    check.kind = TGridColumnKind::Check;
    check.field_name = QStringLiteral("checked");
    check.checkbox = true;
    check.width = 36;
    cols << check;
    const int width = m_desc ? m_desc->ColumnWidth : 150;
    for (int c = 1; c <= columns; ++c) {
        const QString field = QStringLiteral("Row%1").arg(c);
        m_rows->AddField(field, ftWideString);
        GridSetInfo g;
        // Lower case here, while the table field is "Row1"; code that goes from a grid column back
        // to its field must ignore case.
        g.field_name = field.toLower();
        g.name = header.value(c - 1).isEmpty() ? QStringLiteral(" ") : header.value(c - 1);
        g.display_name = g.name;
        g.width = width;
        g.sequence = c + 1;
        cols << g;
    }
    m_columnCount = columns;
    if (m_desc)
        m_desc->RefreshDisplayNames();
    const QStringList items = m_desc ? m_desc->DisplayNames : QStringList();
    // Has to precede the matching below, which needs one filled combo for each sheet column.
    m_combos->SetColumns(columns, items);

    if (rows > start) {
        if (chkautomatch->isChecked()) {
            for (int c = 0; c < columns; ++c) {
                QComboBox *combo = m_combos->Combo(c);
                const QString text = header.value(c);
                if (text.isEmpty())
                    continue;
                // Looks for the header text as it stands, then with a leading asterisk, so a
                // column headed "Qty" also finds the item "*Qty". Index 0 stands for no field and
                // -1 for not found, so only a positive index counts as a match.
                int k = combo->findText(text, Qt::MatchExactly);
                if (k <= 0)
                    k = combo->findText(QStringLiteral("*") + text, Qt::MatchExactly);
                if (k > 0)
                    combo->setCurrentIndex(k);
            }
        }
        m_rows->Open();
        const int tick = chkautoallsel->isChecked() ? 1 : 0;
        for (QVariantList &row : data) {
            // A sheet row without stored cells was skipped by the reading pass and is still empty
            // here. It becomes a blank, equally ticked record, so that record n keeps matching the
            // nth row below the header.
            if (row.isEmpty()) {
                row.reserve(columns + 1);
                row << tick;
                for (int k = 0; k < columns; ++k)
                    row << QString();
            } else {
                row[0] = tick;
            }
            m_rows->AppendRecord(row);
        }
        m_rows->First();
    }
    m_model->SetColumns(cols);
    m_rows->EnableControls();
    dbgrdhMain->ApplyColumns();
    dbgrdhMain->RefreshCheckMark();
    m_combos->Place();
    // Comes last, so the loaded rows are already in place when the modal message opens.
    if (m_leftOut > 0)
        ShowMessageBox(QStringLiteral("工作表行数过多，只载入了前%1行，其余%2行未载入")
                           .arg(kMaxLoadedRows)
                           .arg(m_leftOut));
}

QComboBox *TfrmImportByXLS::ColumnCombo(int index) const
{
    return m_combos->Combo(index);
}

// Gives sheet column i the item i + 1, that is, the fields in their declared order. With three
// fields a combo has four items, so columns 0 to 2 get items 1 to 3 and column 3 falls back to 0.
void TfrmImportByXLS::RestoreOrder()
{
    if (!m_desc)
        return;
    m_desc->RefreshDisplayNames();
    for (int i = 0; i < m_combos->Count(); ++i) {
        QComboBox *combo = m_combos->Combo(i);
        // Columns beyond the declared fields feed no field.
        combo->setCurrentIndex(i + 1 < combo->count() ? i + 1 : 0);
    }
}

// Copies the trimmed text of the current record in the column last right-clicked. The tick column,
// an unopened table and an empty one are passed over, leaving the clipboard as it was.
void TfrmImportByXLS::CopyCurrentCell()
{
    if (m_menuField.isEmpty() || m_menuField.compare(QLatin1String("checked"), Qt::CaseInsensitive) == 0 ||
        !m_rows->Active() || m_rows->IsEmpty())
        return;
    const TField *f = m_rows->FindField(m_menuField);
    if (f)
        SetClipboardText(f->AsString().trimmed());
}

void TfrmImportByXLS::LoadFormatList()
{
    // Cleared before the checks, so without a descriptor, or after a failed query, no formats of
    // an earlier list remain on offer.
    cbbFormatType->clear();
    if (!m_desc)
        return;
    QList<TSavedFormat> list;
    QString msg;
    if (!ImportFormatStore::List(m_desc->FormatType, list, msg)) {
        // A failure without a message text is passed over silently.
        if (!msg.isEmpty())
            ShowMessageBox(msg, QString(), MB::ICONERROR);
        return;
    }
    // Each item carries the format's id and then its column count in one list; whoever reads the
    // item data depends on that order.
    for (const TSavedFormat &f : list)
        cbbFormatType->addItem(f.name, QList<QVariant>{f.id, f.columnCount});
}
