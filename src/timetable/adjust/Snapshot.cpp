/*
 * Lists the stored timetable snapshots and lets the user save, restore or delete them. The
 * constructor lays out the widgets and connects the buttons, FormCreate sets up the grid, and
 * LoadList fills the dataset that the grid shows and the handlers read. Restoring takes the
 * current row, whereas deleting takes the ticked rows, so the two can concern different snapshots.
 * A successful save or delete loads the list again; a successful restore leaves the list alone and
 * tells the open views instead.
 */
#include "timetable/adjust/Snapshot.h"

#include "controls/grid/DataGrid.h"
#include "core/client/DBClient.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/notice/ViewNotice.h"
#include "core/remote/RemoteApi.h"
#include "core/task/TaskEvents.h"
#include "coursedata/TimetableSnapshot.h"
#include "shell/baseforms/CheckedIds.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/registry/ViewRegistry.h"
#include "shell/session/Lookups.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

QPushButton *button(const char *name, const char *text, QWidget *parent)
{
    auto *b = new QPushButton(S(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a dialog are auto-default, so Enter could otherwise press one of them, even
    // the delete button.
    b->setAutoDefault(false);
    return b;
}

// Reads the tick column straight from the rows, so the current row does not move. A closed table
// or one without the column counts as nothing ticked.
bool anyTicked(TQMemTable &t)
{
    const int col = t.FieldIndex(S("checked"));
    for (int r = 0; t.Active() && col >= 0 && r < t.RecordCount(); ++r)
        if (t.RowValue(r, col).toInt() > 0)
            return true;
    return false;
}
} // namespace

TfrmSnapshot::TfrmSnapshot(QWidget *parent) : Tfrmbaseeview(parent), dsmain(std::make_unique<TQMemTable>())
{
    setObjectName(QStringLiteral("frmSnapshot"));
    setWindowTitle(S("课表历史快照"));
    resize(760, 480);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    pnltop = new QWidget(this);
    pnltop->setObjectName(QStringLiteral("pnltop"));
    auto *top = new QHBoxLayout(pnltop);
    top->setContentsMargins(0, 0, 0, 0);
    btnDelSnapshot = button("btnDelSnapshot", "删除", pnltop);
    btnquery = button("btnquery", "查询", pnltop);
    btnrestore = button("btnrestore", "恢复当前快照", pnltop);
    btnsavesnapshot = button("btnsavesnapshot", "保存快照", pnltop);
    top->addWidget(btnDelSnapshot);
    top->addWidget(btnquery);
    top->addWidget(btnrestore);
    top->addWidget(btnsavesnapshot);
    top->addStretch(1);
    layout->addWidget(pnltop);
    dbgrdhmain = new TDataGrid(this);
    dbgrdhmain->setObjectName(QStringLiteral("dbgrdhmain"));
    dbgrdhmain->setAccessibleName(S("课表快照"));
    // The stretch gives the grid all the spare height; the two button panels keep theirs.
    layout->addWidget(dbgrdhmain, 1);
    pnlbtm = new QWidget(this);
    pnlbtm->setObjectName(QStringLiteral("pnlbtm"));
    auto *bottom = new QHBoxLayout(pnlbtm);
    bottom->setContentsMargins(0, 0, 0, 0);
    btncancel = button("btncancel", "关闭", pnlbtm);
    bottom->addStretch(1);
    bottom->addWidget(btncancel);
    layout->addWidget(pnlbtm);

    connect(btnDelSnapshot, &QPushButton::clicked, this, [this] { btnDelSnapshotClick(); });
    connect(btnquery, &QPushButton::clicked, this, [this] { LoadList(); });
    connect(btnrestore, &QPushButton::clicked, this, [this] { btnrestoreClick(); });
    connect(btnsavesnapshot, &QPushButton::clicked, this, [this] { btnsavesnapshotClick(); });
    connect(btncancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

// Defined here because unique_ptr needs the complete TQMemTable to delete it.
TfrmSnapshot::~TfrmSnapshot() = default;

void TfrmSnapshot::FormCreate()
{
    Tfrmbaseeview::FormCreate();
    // The popup item "刷新" below names this same action, so the two strings must match.
    RegisterAction(QStringLiteral("asrefresh"), [this] { LoadList(); });
    TBaseDBGridEh &g = *MainGridHelper;
    g.SetGrid(dbgrdhmain);
    g.ModuleNo = QStringLiteral("asSnapshot");
    g.TitleSort = true;
    g.AddColumn(S("name"), S("课表快照时间"), 600, 1, false, false, false, clNone, clNone, S("align_left"));
    g.AddPopupItem(S("复制当前内容"), QStringLiteral("CopyCurText"));
    g.AddPopupItem(S("刷新"), QStringLiteral("asrefresh"));
    dbgrdhmain->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgrdhmain->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Comes last, since LoadList also applies the grid's layout and needs the column to be there.
    LoadList();
}

void TfrmSnapshot::LoadList()
{
    // The same dataset is filled again at each refresh, so the earlier result is closed first.
    if (dsmain->Active())
        dsmain->Close();
    // DataApi is shared by other queries; conditions left from an earlier one must not mix with
    // these.
    DataApi->ClearQuery();
    // The sort order travels inside the condition text. The highest id comes first, and a row with
    // id 1 is never listed.
    DataApi->AddQueryWhere(S("id > 1 order by id desc"));
    DataApi->AddQueryModel(S("course.timetable.snapshot"));
    // The constant 0 gives each row a "checked" field that starts unticked. Deleting relies on
    // that field, and every reload clears the ticks.
    DataApi->AddQueryFields(S("id,name,0 as checked "));
    QString msg;
    DataApi->Query({dsmain.get()}, msg, true);
    TBaseDBGridEh &g = *MainGridHelper;
    g.SetDataSet(dsmain.get());
    g.LoadLayout(24);
    g.SetEditMode(false);
    g.SetCheckColumnVisible(true);
}

void TfrmSnapshot::btnsavesnapshotClick()
{
    if (ConfirmDeclined(S("确认要对前课表做快照吗？"), 0))
        return;
    if (SaveTimetableSnapshot(*DataApi)) {
        ShowMessageBox(S("快照成功"));
        LoadList();
        return;
    }
    // Asked only after a failed save: the box appears if no scheduled rows are found, and for
    // other failures this method adds no text.
    QString msg;
    if (!DBHasData(S("course.timetable"), S(" schedule_type = 2 "), msg))
        ShowMessageBox(S("当前没有已排课表，无法保存快照"));
}

void TfrmSnapshot::btnrestoreClick()
{
    if (!dsmain->Active() || dsmain->IsEmpty())
        return;
    // Id and name are taken from the grid's current row before the question is asked, so the
    // snapshot named in it is the one restored.
    const int id = dsmain->FieldByName(S("id"))->AsInteger();
    const QString name = dsmain->FieldByName(S("name"))->AsString();
    if (ConfirmDeclined(S("确认将快照【%1】恢复到当前课表中吗？建议先备份当前课表").arg(name), 0))
        return;
    // Orders of days to come stay as they are: the week gate names those the
    // restore runs into, and a "no" restores nothing.
    if (!RestoreTimetableSnapshot(*DataApi, id))
        return;
    // Every open view shows the timetable put back, the one that opened
    // this dialog at once.
    NotifyAllViews(WinMsg::ViewNotice, ViewCode::RulesChanged, true);
    // The guarded pointer turns null if that view is destroyed in the meantime.
    PostToView(QPointer<QObject>(ActiveViewHandle()), ViewCode::Reload);
    ShowMessageBox(S("恢复成功"));
}

void TfrmSnapshot::btnDelSnapshotClick()
{
    // Only ticked rows go: the current row alone is not a choice.
    if (!anyTicked(*dsmain) || ConfirmDeclined(DeleteQuestion(dsmain.get()), 0))
        return;
    // Two conditions for the same ticked snapshots: idWhere fits the snapshot table itself,
    // orderWhere the two tables that hang on it.
    QString idWhere, orderWhere;
    if (!GetCheckedOrderIds(dsmain.get(), idWhere, orderWhere))
        return;
    // Starts from an empty request, so nothing collected earlier is executed with the deletes.
    // Each AddDelete belongs to the group named just before it, so the pairs must stay together;
    // one Execute then sends all three.
    DataApi->ResetRequest();
    DataApi->AddGroup(S("course.timetable.snapshot"));
    DataApi->AddDelete(idWhere);
    DataApi->AddGroup(S("course.timetable.snapshot.locked"));
    DataApi->AddDelete(orderWhere);
    DataApi->AddGroup(S("course.timetable.snapshot.line"));
    DataApi->AddDelete(orderWhere);
    QString msg;
    // Zero counts as failure as well. The list is then not reloaded, so the ticks stay for another
    // try.
    if (DataApi->Execute(msg) <= 0)
        return; // the data layer has shown its text
    ShowMessageBox(S("删除成功"));
    LoadList();
}

void RegisterSnapshotView()
{
    // Called from RegisterAdjustViews, so it needs no call of its own at start-up.
    RegisterViewClass(QStringLiteral("TfrmSnapshot"),
                      [](QWidget *parent) -> QWidget * { return new TfrmSnapshot(parent); });
}
