/*
 * Lists the recently opened files in a grid, where a row can be picked for opening and records can
 * be deleted. FormCreate binds GridHelper to the grid, defines the columns and popup items, then
 * calls LoadRows, which fills dsmain and hands it to GridHelper. Both delete buttons work on a
 * copy of dsmain and go back through LoadRows when the deletion succeeds. A double-click puts the
 * file name in ChosenFile and ends the dialog as accepted; the close button ends it as rejected.
 */
#include "shell/session/frmRecentFile.h"

#include "controls/grid/DataGrid.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/session/ProjectFiles.h"
#include "shell/session/RecentFiles.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmRecentFile::TfrmRecentFile(QWidget *parent)
    : Tfrmbaseeview(parent), dsmain(std::make_unique<TQMemTable>()),
      GridHelper(std::make_unique<TBaseDBGridEh>())
{
    setWindowTitle(QStringLiteral("最近打开文件记录"));
    resize(880, 480);
    auto *layout = new QVBoxLayout(this);
    dbgrdhfile = new TDataGrid(this);
    dbgrdhfile->setObjectName(QStringLiteral("dbgrdhfile"));
    dbgrdhfile->setAccessibleName(QStringLiteral("最近打开文件"));
    layout->addWidget(dbgrdhfile, 1);
    auto *bar = new QHBoxLayout;
    btnDelFile = new QPushButton(QStringLiteral("删除"), this);
    btnDelFileNoEx = new QPushButton(QStringLiteral("删除不存在文件"), this);
    btncancel = new QPushButton(QStringLiteral("关闭"), this);
    bar->addWidget(btnDelFile);
    bar->addWidget(btnDelFileNoEx);
    bar->addStretch(1);
    bar->addWidget(btncancel);
    layout->addLayout(bar);
    connect(btnDelFile, &QPushButton::clicked, this, [this] { btnDelFileClick(); });
    connect(btnDelFileNoEx, &QPushButton::clicked, this, [this] { btnDelFileNoExClick(); });
    connect(btncancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

// Defaulted here because the header has just a forward declaration of TBaseDBGridEh, and its
// unique_ptr needs the full type to delete it.
TfrmRecentFile::~TfrmRecentFile() = default;

void TfrmRecentFile::FormCreate()
{
    Tfrmbaseeview::FormCreate();
    RegisterAction(QStringLiteral("asopenpath"), [this] { OpenFileFolder(); });
    RegisterAction(QStringLiteral("asrefresh"), [this] { LoadRows(); });
    GridHelper->SetGrid(dbgrdhfile);
    GridHelper->ModuleNo = QStringLiteral("asRecentFile");
    GridHelper->UseSavedLayout = false;
    GridHelper->TitleSort = true;
    GridHelper->AddColumn(QStringLiteral("filename"), QStringLiteral("文件名称"), 600, 1, false, false, false,
                          clNone, clNone, QStringLiteral("align_left"));
    GridHelper->AddColumn(QStringLiteral("lasttime"), QStringLiteral("最近打开时间"), 180, 1, false, false,
                          false, clNone, clNone, QStringLiteral("align_left"));
    GridHelper->AddPopupItem(QStringLiteral("复制当前内容"), QStringLiteral("CopyCurText"));
    GridHelper->AddPopupItem(QStringLiteral("刷新"), QStringLiteral("asrefresh"));
    GridHelper->AddPopupItem(QStringLiteral("打开位置"), QStringLiteral("asopenpath"));
    // The command names of the popup items double as action names, so "asrefresh" and "asopenpath"
    // must match the RegisterAction calls above.
    GridHelper->OnPopupCommand = [this](const QString &name) { Actions.Call(name); };
    GridHelper->OnCellDblClick = [this] { GridDblClick(); };
    dbgrdhfile->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Comes last because LoadRows works through the grid and columns set up above.
    LoadRows();
}

void TfrmRecentFile::LoadRows()
{
    LoadRecentFiles(*dsmain, QStringLiteral("1=1"));
    GridHelper->SetDataSet(dsmain.get());
    // Set again on each load, so a refresh or a deletion ends with the same layout, edit mode and
    // check column as the first opening.
    GridHelper->LoadLayout(24);
    GridHelper->SetEditMode(false);
    GridHelper->SetCheckColumnVisible(true);
}

void TfrmRecentFile::btnDelFileClick()
{
    TQMemTable copy;
    // An inactive table or a failed copy ends the click with no message and nothing deleted.
    if (!dsmain->Active() || !CopyDataSet(dsmain.get(), &copy))
        return;
    if (DeleteCheckedRecentFiles(copy)) {
        LoadRows();
        ShowMessageBox(QStringLiteral("删除勾选文件记录成功"));
    }
}

void TfrmRecentFile::btnDelFileNoExClick()
{
    TQMemTable copy;
    if (!dsmain->Active() || !CopyDataSet(dsmain.get(), &copy))
        return;
    if (DeleteMissingRecentFiles(copy)) {
        LoadRows();
        ShowMessageBox(QStringLiteral("删除不存在文件记录成功"));
    }
}

void TfrmRecentFile::GridDblClick()
{
    if (!dsmain->Active() || dsmain->IsEmpty())
        return;
    ChosenFile = dsmain->FieldByName(QStringLiteral("filename"))->AsString().trimmed();
    done(QDialog::Accepted);
}

void TfrmRecentFile::OpenFileFolder()
{
    if (!dsmain->Active() || dsmain->IsEmpty())
        return;
    const QFileInfo info(dsmain->FieldByName(QStringLiteral("filename"))->AsString().trimmed());
    // A record whose file is gone, or whose name is a folder, opens nothing. For D:/a/b.txt the
    // folder shown is D:/a.
    if (info.isFile())
        ShowFolder(info.absolutePath());
}
