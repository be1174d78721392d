/*
 * Lets the user pick a folder, tick objects in a grid and choose a save mode, then runs the batch
 * export. Data holds the loaded tables, while dsmain is a small table copied from its objects that
 * adds the tick and feeds the grid. The request has to be set before the load, because the load
 * takes its key field and display options from it. On start the ticked rows become export items,
 * and the dialog closes only when the run succeeds, so a refused or stopped run can be corrected
 * and repeated.
 */
#include "timetable/export/frmbatchexportsetting.h"

#include "controls/grid/DataGrid.h"
#include "core/notice/Messages.h"
#include "core/xls/XLShelper.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/registry/ViewRegistry.h"
#include "timetable/export/FolderEdit.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

Tfrmbatchexportsetting::Tfrmbatchexportsetting(QWidget *parent)
    : Tfrmbaseeview(parent), dsmain(std::make_unique<TQMemTable>())
{
    setObjectName(QStringLiteral("frmbatchexportsetting"));
    setWindowTitle(QStringLiteral("批量导出设置"));
    resize(520, 560);
    buildControls();
}

// Members are destroyed before the widget base deletes its children, so without the explicit
// delete dsmain would be gone while the grid still existed.
Tfrmbatchexportsetting::~Tfrmbatchexportsetting()
{
    // the grid reads dsmain: it goes first
    delete dbgrdhMain;
    dbgrdhMain = nullptr;
}

void Tfrmbatchexportsetting::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    auto *pathRow = new QHBoxLayout;
    lblbackuppath = new QLabel(QStringLiteral("导出目录："), this);
    lblbackuppath->setObjectName(QStringLiteral("lblbackuppath"));
    btnpath = new TFolderEdit(QStringLiteral("导出目录"), this);
    btnpath->setObjectName(QStringLiteral("btnpath"));
    lblbackuppath->setBuddy(btnpath->Edit);
    pathRow->addWidget(lblbackuppath);
    pathRow->addWidget(btnpath, 1);
    layout->addLayout(pathRow);

    dbgrdhMain = new TDataGrid(this);
    dbgrdhMain->setObjectName(QStringLiteral("dbgrdhMain"));
    dbgrdhMain->setAccessibleName(QStringLiteral("导出对象"));
    layout->addWidget(dbgrdhMain, 1);

    auto *modeRow = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("保存形式"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    rbMFile = new QRadioButton(QStringLiteral("多文件"), this);
    rbMFile->setObjectName(QStringLiteral("rbMFile"));
    rbSFileMSheet = new QRadioButton(QStringLiteral("单文件多工作簿"), this);
    rbSFileMSheet->setObjectName(QStringLiteral("rbSFileMSheet"));
    rbMerge = new QRadioButton(QStringLiteral("合并一个工作簿"), this);
    rbMerge->setObjectName(QStringLiteral("rbMerge"));
    auto *group = new QButtonGroup(this);
    for (QRadioButton *b : {rbMFile, rbSFileMSheet, rbMerge})
        group->addButton(b);
    rbMFile->setChecked(true);
    modeRow->addWidget(Label1);
    modeRow->addWidget(rbMFile);
    modeRow->addWidget(rbSFileMSheet);
    modeRow->addWidget(rbMerge);
    modeRow->addStretch(1);
    layout->addLayout(modeRow);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnok = new QPushButton(QStringLiteral("开始导出"), this);
    btnok->setObjectName(QStringLiteral("btnok"));
    btncancel = new QPushButton(QStringLiteral("关闭"), this);
    btncancel->setObjectName(QStringLiteral("btncancel"));
    // Buttons in a dialog are auto-default unless told otherwise, and Enter in the folder text
    // could then start the export or close the dialog.
    btnok->setAutoDefault(false);
    btncancel->setAutoDefault(false);
    buttons->addWidget(btnok);
    buttons->addWidget(btncancel);
    layout->addLayout(buttons);
    connect(btnok, &QPushButton::clicked, this, [this] { btnokClick(); });
    connect(btncancel, &QPushButton::clicked, this, [this] { btncancelClick(); });
}

void Tfrmbatchexportsetting::InitView()
{
    dsmain->Close();
    // The field list is rebuilt from nothing, so running this again does not add the fields twice.
    dsmain->ClearFields();
    dsmain->AddField(QStringLiteral("checked"), ftInteger);
    dsmain->AddField(QStringLiteral("id"), ftInteger);
    dsmain->AddField(QStringLiteral("complete_name"), ftWideString, 64);
    dsmain->AddField(QStringLiteral("dept_name"), ftWideString, 32);
    dsmain->AddField(QStringLiteral("grade_name"), ftWideString, 32);
    dsmain->Open();

    TBaseDBGridEh &g = *MainGridHelper;
    g.SetGrid(dbgrdhMain);
    g.AddColumn(QStringLiteral("complete_name"), QStringLiteral("名称"), 250, 1, false, false, false, clNone,
                clNone, QStringLiteral("align_left"));
    g.ModuleNo = QStringLiteral("asexportsetting");
    g.SetDataSet(dsmain.get());
    g.LoadLayout(24);
    g.SetCheckColumnVisible(true);
    g.SetDeleteColumnVisible(false);
}

void Tfrmbatchexportsetting::SetRequest(const TBatchExportRequest &request)
{
    Data.Request = request;
}

void Tfrmbatchexportsetting::LoadBatchExportData(const QString &filter)
{
    EnsureCreated();
    // Starts from the stored request, so the key field and display options stay and only the
    // filter is replaced.
    TBatchExportRequest request = Data.Request;
    request.Filter = filter;
    m_loadFailed = !Data.Load(*DataApi, request);
    // Read after Load, which reloads the project settings this folder comes from; before it, the
    // value could be out of date.
    btnpath->setText(StoredBatchExportFolder(request.KeyField));
    // Controls stay disabled while the rows are replaced, so the grid does not follow each
    // appended record. After a failed load the list is left empty.
    dsmain->DisableControls();
    dsmain->EmptyDataSet();
    if (!m_loadFailed) {
        const bool classes = request.KeyField == QLatin1String("class_id");
        const int dept = Data.Objects.FieldIndex(QStringLiteral("dept_name"));
        const int grade = Data.Objects.FieldIndex(QStringLiteral("grade_name"));
        // Rows start with checked = 0, so nothing is exported until the user ticks it. Department
        // and grade are filled for classes only, and only when the loaded objects have those
        // columns.
        for (int r = 0; r < Data.ObjectCount(); ++r)
            dsmain->AppendRecord({0, Data.ObjectId(r), Data.ObjectName(r),
                                  classes && dept >= 0 ? Data.Objects.RowValue(r, dept) : QVariant(),
                                  classes && grade >= 0 ? Data.Objects.RowValue(r, grade) : QVariant()});
    }
    dsmain->First();
    dsmain->EnableControls();
}

TBatchExportMode Tfrmbatchexportsetting::SelectedMode() const
{
    if (rbSFileMSheet->isChecked())
        return TBatchExportMode::SingleFileSheets;
    if (rbMerge->isChecked())
        return TBatchExportMode::MergedSheet;
    return TBatchExportMode::MultiFile;
}

QVector<TBatchExportItem> Tfrmbatchexportsetting::tickedItems() const
{
    QVector<TBatchExportItem> items;
    const int checked = dsmain->FieldIndex(QStringLiteral("checked"));
    const int id = dsmain->FieldIndex(QStringLiteral("id"));
    const int name = dsmain->FieldIndex(QStringLiteral("complete_name"));
    // Position counts all rows, ticked or not: ticks on rows 0 and 3 give positions 1 and 4. The
    // merged mode turns them into row offsets, so they must not be renumbered among the ticked
    // rows.
    for (int r = 0; r < dsmain->RecordCount(); ++r)
        if (dsmain->RowValue(r, checked).toInt() == 1)
            items.append({dsmain->RowValue(r, id).toInt(), dsmain->RowValue(r, name).toString(), r + 1});
    return items;
}

void Tfrmbatchexportsetting::btnokClick()
{
    // A row still being edited is posted first, so that a tick just made is in the table when
    // tickedItems reads it.
    if (dsmain->State() != dsBrowse && dsmain->Active())
        dsmain->Post();
    const QString folder = btnpath->text().trimmed();
    const QVector<TBatchExportItem> items = tickedItems();
    // The same check opens Run; made here, it refuses the start before an exporter exists.
    const QString refusal = CheckBatchExportStart(folder, int(items.size()));
    if (!refusal.isEmpty()) {
        ShowDatabaseError(refusal);
        return;
    }
    TBatchExporter exporter(Data, *Workbook);
    exporter.OpenFolder = OpenFolder;
    // A failed write gets an error box, other refusals the usual message. When Error is empty the
    // save failed without a SaveError text, and nothing more is shown here. In each case the
    // dialog stays open with its ticks.
    if (!exporter.Run(SelectedMode(), folder, items)) {
        if (exporter.WriteFailed)
            ShowMessageBox(exporter.Error, QString(), MB::ICONERROR);
        else if (!exporter.Error.isEmpty())
            ShowDatabaseError(exporter.Error);
        return;
    }
    // Stored only after a successful run, so a folder that was refused or failed is not offered
    // next time.
    StoreBatchExportFolder(*DataApi, Data.Request.KeyField, folder);
    accept();
}

void Tfrmbatchexportsetting::btncancelClick()
{
    reject();
}

bool ShowBatchExportDialog(const TBatchExportRequest &request)
{
    auto dialog = std::make_unique<Tfrmbatchexportsetting>();
    dialog->EnsureCreated();
    // Must precede the load, which would otherwise use the default key field, class_id, for
    // teachers and places too.
    dialog->SetRequest(request);
    dialog->LoadBatchExportData(request.Filter);
    // Accepted comes from btnokClick after a successful run; the close button rejects, so true
    // means an export was carried out.
    return dialog->exec() == QDialog::Accepted;
}

void RegisterBatchExportViews()
{
    RegisterViewClass(QStringLiteral("Tfrmbatchexportsetting"),
                      [](QWidget *parent) { return new Tfrmbatchexportsetting(parent); });
}
