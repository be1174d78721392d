/*
 * Lists the exam schedules in a grid and shows the day-by-session table of the current one on a
 * second tab. InitView builds the controls and then calls LoadSchedules, which fills dsmain; later
 * changes of the current row lead to ShowSessionTable. Adding, editing and copying go through the
 * dialog Tfrmcourseexaminfo, deleting asks first, and the list is read again once something was
 * stored or removed.
 */
#include "timetable/exam/frmCourseExam.h"

#include "controls/grid/DataGrid.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/MemRowReaders.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "shell/baseforms/CheckedIds.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "timetable/exam/ExamGrid.h"
#include "timetable/exam/ExamSchedules.h"
#include "timetable/exam/frmCourseExamInfo.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}
} // namespace

Tfrmcourseexam::Tfrmcourseexam(QWidget *parent)
    : Tfrmbaseeview(parent), dsmain(std::make_unique<TQMemTable>())
{
    setObjectName(QStringLiteral("frmcourseexam"));
    setWindowTitle(GetLangText(S("考试日程管理")));
}

// Defined here, where TQMemTable is a complete type; the header only declares it, and the
// unique_ptr member could not destroy it there.
Tfrmcourseexam::~Tfrmcourseexam() = default;

void Tfrmcourseexam::InitView()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    layout->addWidget(pcMain);

    auto *listPage = new QWidget(pcMain);
    auto *listLayout = new QVBoxLayout(listPage);
    listLayout->setContentsMargins(4, 4, 4, 4);
    auto *bar = new QHBoxLayout;
    // Fills the member through the reference and appends to the bar, so the order of the calls
    // below is the order on screen.
    auto button = [&](QPushButton *&b, const char *name, const char *caption) {
        b = new QPushButton(S(caption), listPage);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        bar->addWidget(b);
    };
    button(btnadd, "btnadd", "新建");
    btnadd->setToolTip(S("新建考试日程"));
    button(btndelete, "btndelete", "删除");
    button(btnedit, "btnedit", "编辑");
    button(btnquery, "btnquery", "刷新");
    button(btnCopy, "btnCopy", "复制新增");
    bar->addStretch(1);
    listLayout->addLayout(bar);
    dbgrdhmain = new TDataGrid(listPage);
    dbgrdhmain->setObjectName(QStringLiteral("dbgrdhmain"));
    dbgrdhmain->setAccessibleName(S("考试日程列表"));
    listLayout->addWidget(dbgrdhmain, 1);
    pcMain->addTab(listPage, S("考试日程列表"));

    tsMain = new QWidget(pcMain);
    tsMain->setObjectName(QStringLiteral("tsMain"));
    auto *gridLayout = new QVBoxLayout(tsMain);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    ExamGrid = new TExamGrid(tsMain);
    gridLayout->addWidget(ExamGrid);
    pcMain->addTab(tsMain, S("日程安排表"));

    TBaseDBGridEh &g = *MainGridHelper;
    g.SetGrid(dbgrdhmain);
    g.AddColumn(QStringLiteral("name"), S("考试日程"), 100, 1, false, false, false, clNone, clNone,
                QStringLiteral("align_left"));
    g.AddColumn(QStringLiteral("start_date"), S("开始日期"), 70, 1);
    g.AddColumn(QStringLiteral("end_date"), S("结束日期"), 70, 1);
    g.AddColumn(QStringLiteral("days"), S("考试天数"), 70, 1, false, false, false, clNone, clNone,
                QStringLiteral("align_right"));
    g.AddColumn(QStringLiteral("sessions"), S("第天场次"), 70, 1, false, false, false, clNone, clNone,
                QStringLiteral("align_right"));
    g.AddCheckColumn(QStringLiteral("active"), S("启用"), 41, 1);
    g.ModuleNo = QStringLiteral("ascourseexam");
    g.AddPopupItem(S("复制当前内容"), QStringLiteral("CopyCurText"));
    g.AddPopupItem(S("刷新"), QStringLiteral("asrefresh"));
    g.SetDataSet(dsmain.get());
    g.LoadLayout(24);
    g.SetEditMode(false);
    g.SetCheckColumnVisible(true);
    g.OnCellDblClick = [this] { btneditClick(); };
    RegisterAction(QStringLiteral("asrefresh"), [this] { LoadSchedules(); });

    // The current row may also move while LoadSchedules is at work; m_loading holds this back, and
    // LoadSchedules draws the table once at its end.
    connect(dsmain.get(), &TQMemTable::currentChanged, this, [this] {
        if (!m_loading)
            ShowSessionTable();
    });
    connect(btnadd, &QPushButton::clicked, this, [this] { btnaddClick(); });
    connect(btnedit, &QPushButton::clicked, this, [this] { btneditClick(); });
    connect(btnCopy, &QPushButton::clicked, this, [this] { btnCopyClick(); });
    connect(btndelete, &QPushButton::clicked, this, [this] { btndeleteClick(); });
    connect(btnquery, &QPushButton::clicked, this, [this] { btnqueryClick(); });
    // Comes last, as it needs the grid, its columns and ExamGrid in place.
    LoadSchedules();
}

void Tfrmcourseexam::LoadSchedules()
{
    // Stays set across the load, the binding and First. A return added before it is cleared would
    // stop the session table from following the current row.
    m_loading = true;
    QString msg;
    const bool ok = LoadExamSchedules(*DataApi, *dsmain, msg);
    if (!ok)
        ShowDatabaseError(msg);
    MainGridHelper->BindDataSet(dsmain.get(), true);
    if (HasRecords(dsmain.get()))
        dsmain->First();
    m_loading = false;
    ShowSessionTable();
}

void Tfrmcourseexam::ShowSessionTable()
{
    if (!HasRecords(dsmain.get()))
        return;
    // A missing column is read as an empty text, which gives an invalid date and ends the method
    // below.
    const int c = dsmain->FieldIndex(QStringLiteral("start_date"));
    const QDate start = ParseExamDate(c < 0 ? QString() : dsmain->CurrentValue(c).toString());
    if (!start.isValid())
        return;
    // Build takes the counts as evening, afternoon, morning, the reverse of TExamCounts. They are
    // all integers, so a swap would still compile.
    ExamGrid->Build(CurrentIntOf(*dsmain, "days"), CurrentIntOf(*dsmain, "sessions"),
                    CurrentIntOf(*dsmain, "evening_sessions"), CurrentIntOf(*dsmain, "afternoon_sessions"),
                    CurrentIntOf(*dsmain, "morning_sessions"), start);
}

void Tfrmcourseexam::btnaddClick()
{
    std::unique_ptr<Tfrmcourseexaminfo> dlg(new Tfrmcourseexaminfo(this));
    dlg->EnsureCreated();
    const int result = dlg->exec();
    // With the continue box ticked the editor stores a schedule and stays open, so it may be
    // dismissed after a save; Saved is tested for that case.
    if (result == QDialog::Accepted || dlg->Saved)
        LoadSchedules();
}

void Tfrmcourseexam::OpenEditor(bool copy)
{
    if (!HasRecords(dsmain.get()))
        return;
    std::unique_ptr<Tfrmcourseexaminfo> dlg(new Tfrmcourseexaminfo(this));
    dlg->EnsureCreated();
    // The context has to be filled before exec, because the editor's LoadRecord takes the id, the
    // copy flag and the field values from it. For a copy the id is still that of the source here;
    // LoadRecord sets it to 0, so that the save inserts.
    TRemoteApi &api = *dlg->EditContext;
    api.SetEditMode(copy);
    api.DefaultModel = QStringLiteral("course.exam.schedule");
    api.CurrentId = CurrentIntOf(*dsmain, "id");
    api.LoadValuesFromDataset(dsmain.get(), false);
    const int result = dlg->exec();
    if (result == QDialog::Accepted || dlg->Saved)
        LoadSchedules();
}

void Tfrmcourseexam::btndeleteClick()
{
    QList<int> ids;
    const int idCol = dsmain->FieldIndex(QStringLiteral("id"));
    const int checkCol = dsmain->FieldIndex(QStringLiteral("checked"));
    // The ticked rows count, not the current one; without a tick nothing happens.
    for (int r = 0; HasRecords(dsmain.get()) && r < dsmain->RecordCount(); ++r)
        if (dsmain->RowValue(r, checkCol).toInt() == 1)
            ids << dsmain->RowValue(r, idCol).toInt();
    if (ids.isEmpty())
        return;
    QList<int> items;
    QString msg;
    // The items are read only to word the question: 4 items under the ticked schedules put a 4 in
    // it, none gives the plain delete question. A failed read ends the delete, so the question is
    // not asked without knowing the number.
    if (!ExamItemsOf(*DataApi, ids, items, msg)) {
        ShowDatabaseError(msg);
        return;
    }
    // One question: the items go with their schedules.
    const QString question = items.isEmpty() ? DeleteQuestion(dsmain.get())
                                             : S("将删除超出范围的%1个考试项目，是否继续?").arg(items.size());
    if (ConfirmDeclined(question, 0))
        return;
    if (!DeleteExamSchedules(*DataApi, ids))
        return;
    ShowMessageBox(S("删除成功"));
    LoadSchedules();
}
