/*
 * Runs a query through a task and shows its rows in a grid. Refresh notes the current row, empties
 * both tables and starts the task, which goes through BeforeQuery, ExecuteQuery and AfterQuery of
 * the derived view. ExecuteQuery fills ResultData; BindData, meant to be called from AfterQuery,
 * copies that into MainData, the table the grid shows. Keeping the two tables apart lets the query
 * work without touching the shown one.
 */
#include "shell/baseforms/frmbasehview.h"

#include "controls/grid/DataGrid.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/notice/ViewNotice.h"
#include "core/task/TaskDebug.h"
#include "core/xls/XLShelper.h"
#include "shell/baseforms/FormatInts.h"
#include "shell/baseforms/ViewTask.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/datagrid/BaseDBTreeFun.h"

#include <QKeyEvent>

Tfrmbasehview::Tfrmbasehview(QWidget *parent)
    : TGridFormBase(parent, true), ResultData(std::make_unique<TQMemTable>()),
      DebugMode(TaskDebug::IsOn(QStringLiteral("aschkdebug"))), Task(std::make_unique<TViewTask>()),
      TreeHelper(std::make_unique<TBaseDBTreeFun>()), Workbook(std::make_unique<TXLShelper>())
{
    setObjectName(QStringLiteral("frmbasehview"));
    resize(1200, 650);
    // The lambdas call the virtual hooks when the task runs, not now, so they reach the overrides
    // of the derived view, which is not yet constructed here.
    Task->BeforeStep = [this] { BeforeQuery(); };
    Task->WorkStep = [this] { ExecuteQuery(); };
    Task->AfterStep = [this] { AfterQuery(); };
    Task->OnStopped = [] { ShowMessageBox(GetLangText(QStringLiteral("强制关闭"))); };
    connect(MainData.get(), &TQMemTable::structureChanged, this, [this] {
        if (MainData->Active())
            DataAfterOpen();
    });
    MainGridHelper->OnMouseDown = [this](Qt::KeyboardModifiers shift, int x, int y) {
        GridMouseDown(shift, x, y);
    };
    MainGridHelper->OnMouseWheel = [this](int delta) { GridMouseWheel(delta); };
}

Tfrmbasehview::~Tfrmbasehview()
{
    // The query may use the view: it ends before anything else goes.
    Task.reset();
}

void Tfrmbasehview::FormCreate()
{
    RegisterActions();
    InitView();
}

void Tfrmbasehview::RegisterActions()
{
    RegisterAction(QStringLiteral("asimport"), [this] { DoImport(); });
    RegisterAction(QStringLiteral("asexport"), [this] { DoExport(); });
    RegisterAction(QStringLiteral("asnew"), [this] { DoNew(); });
    RegisterAction(QStringLiteral("asedit"), [this] { DoEdit(); });
    RegisterAction(QStringLiteral("asdelete"), [this] { DoDelete(); });
    RegisterAction(QStringLiteral("ascopy"), [this] { DoCopy(); });
    RegisterAction(QStringLiteral("asprint"), [this] { DoPrint(); });
    RegisterAction(QStringLiteral("asselprint"), [this] { DoSelectPrint(); });
    RegisterAction(QStringLiteral("asclose"), [] { CloseActivePage(); });
    RegisterAction(QStringLiteral("asclosewin"), [this] { CloseForm(); });
}

void Tfrmbasehview::WMViewCommand(int code, int param)
{
    // A code other than these two is dropped when its param is 0 or less.
    if (param > 0 || code == ViewCode::Reload)
        RefreshView(code, param);
    else if (code == ViewCode::DeferredStep)
        DeferredUpdate();
}

void Tfrmbasehview::Refresh()
{
    EnsureCreated();
    // The worker owns ResultData while it runs.
    if (Task->Busy())
        return;
    // 0 stands for no row to return to. The id has to be read before EmptyDataSet drops the rows.
    RememberedId = 0;
    if (MainData->Active()) {
        if (MainData->FindField(QStringLiteral("id")))
            RememberedId = CurrentId();
        MainData->EmptyDataSet();
    }
    // Either way ResultData is open and empty before the task starts, so ExecuteQuery adds to no
    // old rows.
    if (ResultData->Active())
        ResultData->EmptyDataSet();
    else
        ResultData->Open();
    Task->Run(DebugMode || RunInUiThread);
}

void Tfrmbasehview::BindData()
{
    if (!ResultData->Active())
        return;
    // The columns come first, then the rows, then the search for the remembered row, which needs
    // the rows in place.
    MatchStructure(*ResultData, *MainData);
    MainGridHelper->FillFrom(ResultData.get(), MainData.get());
    if (RememberedId > 0)
        LocateId(RememberedId);
    MainGridHelper->BindDataSet(MainData.get(), true);
}

void Tfrmbasehview::ReportProgress(const QString &text)
{
    if (DebugMode || RunInUiThread || text.isEmpty())
        return;
    Task->PostTextWindow(text);
}

bool Tfrmbasehview::StopRequested() const
{
    return Task->StopRequested();
}

void Tfrmbasehview::OnGridDoubleClick()
{
    if (HasRecords(MainData.get()))
        OpenCurrent();
}

bool Tfrmbasehview::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == MainGrid && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        static const int keep[] = {Qt::Key_Delete, Qt::Key_Escape, Qt::Key_Up,  Qt::Key_Space,
                                   Qt::Key_Left,   Qt::Key_Right,  Qt::Key_Tab, Qt::Key_Return,
                                   Qt::Key_Enter,  Qt::Key_Down};
        const bool isKept = std::find(std::begin(keep), std::end(keep), k->key()) != std::end(keep);
        // Typing a letter opens the editor of the current cell. Space has a text but is in the
        // keep list, so it opens no editor, though GridKeyPress below still gets it. Shift alone
        // has no text and does neither.
        if (EditOnType && !isKept && !k->text().isEmpty() && MainGrid->currentIndex().isValid()) {
            MainGridHelper->SetEditMode(true);
            MainGrid->edit(MainGrid->currentIndex());
        }
        if (!k->text().isEmpty())
            GridKeyPress(MainGrid, k->text());
    }
    return TGridFormBase::eventFilter(watched, e);
}
