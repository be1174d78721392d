/*
 * Runs SQL typed by the user and shows the rows it returns in a grid. RunQuery leads the way: it
 * sends the text to a background task with writing forbidden, asks for consent if the text would
 * write, and runs it again with writing allowed. Findings of the week gate can lead to further
 * runs, which carry the approvals collected so far. A run fills a table local to RunQuery, and
 * ShowResult copies it into dsmain, which the grid reads through m_model. The task, the model and
 * the table therefore have to be taken apart in a fixed order.
 */
#include "reports/meta/TfrmSQLTools.h"

#include "controls/SizePanel.h"
#include "controls/grid/DataGrid.h"
#include "core/audit/WeekGate.h"
#include "core/client/SqlToolClient.h"
#include "core/client/WeekQuestion.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTableModel.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/notice/ViewNotice.h"
#include "core/startup/QuitOnSignal.h"
#include "core/task/TaskEvents.h"
#include "core/ui/Clipboard.h"
#include "core/ui/ShowMsgBox.h"
#include "core/ui/TaskRunner.h"
#include "reports/meta/SqlEditor.h"
#include "shell/session/Lookups.h"

#include <Qsci/qsciscintilla.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

TfrmSQLTools::TfrmSQLTools(QWidget *parent)
    : Tfrmbasetview(parent), dsmain(std::make_unique<TQMemTable>()),
      m_model(std::make_unique<TMemTableModel>()), m_queryTask(std::make_unique<TTaskRunner>())
{
    m_queryTask->Caption = GetLangText(QStringLiteral("数据库工具"));
    m_queryTask->FirstStatus = GetLangText(QStringLiteral("正在执行SQL语句，请稍候..."));
    m_queryTask->Busy = true;
    setObjectName(QStringLiteral("frmSQLTools"));
    setWindowTitle(GetLangText(QStringLiteral("数据库工具")));
    resize(1000, 680);

    pcMain = new QTabWidget(pnlclient);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    pcMain->setAccessibleName(GetLangText(QStringLiteral("SQL")));
    syndtSQL = CreateSqlEditor(pcMain, QStringLiteral("syndtSQL"), GetLangText(QStringLiteral("视图SQL")));
    syndtSQL1 =
        CreateSqlEditor(pcMain, QStringLiteral("syndtSQL1"), GetLangText(QStringLiteral("源字段SQL")));
    pcMain->addTab(syndtSQL, GetLangText(QStringLiteral("视图SQL")));
    pcMain->addTab(syndtSQL1, GetLangText(QStringLiteral("源字段SQL")));
    ClientLayout->addWidget(pcMain, 1);

    SplitBtm = new TSizePanel(pnlclient);
    SplitBtm->setObjectName(QStringLiteral("SplitBtm"));
    SplitBtm->SetAlign(alBottom);
    SplitBtm->SetPanelExtent(320);
    auto *bottom = new QVBoxLayout(SplitBtm);
    // The top margin is as wide as the size bar, so the result tabs leave that strip of the bottom
    // panel free.
    bottom->setContentsMargins(0, SplitBtm->SizeBarWidth(), 0, 0);
    rzpgcnMain = new QTabWidget(SplitBtm);
    rzpgcnMain->setObjectName(QStringLiteral("rzpgcnMain"));
    rzpgcnMain->setAccessibleName(GetLangText(QStringLiteral("结果")));
    auto *page = new QWidget(rzpgcnMain);
    page->setObjectName(QStringLiteral("rztbshtResult"));
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    dbgrdhMain = new TDataGrid(page);
    dbgrdhMain->setObjectName(QStringLiteral("dbgrdhMain"));
    dbgrdhMain->setAccessibleName(GetLangText(QStringLiteral("结果")));
    dbgrdhMain->SetEditMode(false);
    // The model has its table before the grid gets the model. The columns follow in ShowResult,
    // since they are known only from an answer.
    m_model->SetTable(dsmain.get());
    dbgrdhMain->SetModel(m_model.get());
    pageLayout->addWidget(dbgrdhMain, 1);
    lblRowsNote = new QLabel(page);
    lblRowsNote->setObjectName(QStringLiteral("lblRowsNote"));
    lblRowsNote->setVisible(false);
    pageLayout->addWidget(lblRowsNote);
    rzpgcnMain->addTab(page, GetLangText(QStringLiteral("结果")));
    bottom->addWidget(rzpgcnMain);
    ClientLayout->addWidget(SplitBtm);
}

// Members are destroyed after this body but before the child widgets, which the base class
// deletes. The grid would therefore outlive the model and the table if it still held them.
TfrmSQLTools::~TfrmSQLTools()
{
    // A running query is stopped and waited for: it writes into our tables.
    m_queryTask.reset();
    // The grid lets go of the model before the table goes.
    dbgrdhMain->SetModel(nullptr);
}

void TfrmSQLTools::InitView()
{
    Tfrmbasetview::InitView();
    pcMain->setCurrentIndex(0);
    AddToolButton(GetLangText(QStringLiteral("查询")), QStringLiteral("asquery"), true,
                  GetLangText(QStringLiteral("查询")), 15);
    AddToolButton(GetLangText(QStringLiteral("复制SQL")), QStringLiteral("ascopysql"), true,
                  GetLangText(QStringLiteral("复制SQL")), 48);
    AddToolButton(GetLangText(QStringLiteral("关闭")), QStringLiteral("asclosewin"), false,
                  GetLangText(QStringLiteral("关闭窗口")), 10);
    // The keys must equal those given to the tool buttons above, because they tie a button to its
    // action.
    RegisterAction(QStringLiteral("asquery"), [this] { RunQuery(); });
    RegisterAction(QStringLiteral("ascopysql"), [this] { CopySQL(); });
}

QString TfrmSQLTools::CurrentSQL() const
{
    // An index other than 1, including the -1 of an empty tab widget, leads to the first editor.
    return pcMain->currentIndex() == 1 ? syndtSQL1->text() : syndtSQL->text();
}

void TfrmSQLTools::CopySQL()
{
    SetClipboardText(CurrentSQL());
}

void TfrmSQLTools::RunQuery()
{
    EnsureCreated();
    // A second request during a running query is dropped, not queued.
    if (m_queryTask->Running())
        return;
    // The text is read once, so the runs after the questions execute exactly the statements the
    // user was asked about.
    const QString sql = CurrentSQL();
    TQMemTable rows;
    TSqlToolAnswer a;
    // The first run does not allow writes. A text that only reads is finished by it; one that
    // would write comes back with NeedsConsent set and its statements in Writes.
    if (!RunInBackground(sql, false, rows, a))
        return;
    // Kept in its own variable because later runs overwrite the answer, while the steps below
    // still need to know that this text writes.
    const bool writing = a.Ok && a.NeedsConsent;
    if (writing && (!AskConsent(a.Writes) || !RunInBackground(sql, true, rows, a)))
        return;
    // Writes the week gate turned back: the program's question, as in every
    // view; 是 runs them again approving exactly what was listed.
    QStringList approved;
    while (writing && !a.Ok && !a.WeekFindings.isEmpty()) {
        const TWeekAnswer answer = AskWeekQuestion(a.WeekFindings);
        if (answer == TWeekAnswer::No)
            return;
        // Unasked leaves the loop, so the failure is reported below; a No ends the whole run
        // without a message.
        if (answer == TWeekAnswer::Unasked)
            break;
        // The old size shows whether this round adds a key. With k1 approved and k1 and k2 listed,
        // it grows from 1 to 2 and the text runs again. With only k1 listed it stays 1 and the
        // loop ends, so the same question cannot return forever.
        const int known = int(approved.size());
        for (const QString &key : WeekFindingKeys(a.WeekFindings))
            if (!approved.contains(key))
                approved << key;
        if (approved.size() == known || !RunInBackground(sql, true, rows, a, approved))
            break;
    }
    if (!a.Ok) {
        // A read the user stopped needs no word; stopped writes were undone.
        if (!a.Cancelled || writing)
            ShowMessageBox(a.Message.isEmpty() ? GetLangText(QStringLiteral("查询失败")) : a.Message);
        return;
    }
    // The views are told before the rows are shown, because the branch for rows returns. A text
    // that both writes and returns rows thus does both.
    if (a.Wrote) {
        // Every open view reads its rules and timetables again.
        NotifyAllViews(WinMsg::ViewNotice, ViewCode::RulesChanged, true);
    }
    if (a.HasRows) {
        ShowResult(rows, a.Truncated);
        return;
    }
    // Reached only when the answer has no rows; with Changes at 3 the text reads "影响3行".
    ShowMessageBox(GetLangText(QStringLiteral("执行成功，影响%d行"))
                       .replace(QStringLiteral("%d"), QString::number(a.Changes)));
}

bool TfrmSQLTools::RunInBackground(const QString &sql, bool allowWrites, TQMemTable &rows,
                                   TSqlToolAnswer &answer, const QStringList &weekApproved)
{
    // The work has the project connection to itself: the dialog keeps the
    // user out of every window until it has ended.
    const QPointer<TfrmSQLTools> self(this);
    // The work holds references to locals of the caller, so it relies on Run not returning before
    // the work has ended.
    const TTaskResult result = m_queryTask->Run([&sql, allowWrites, &rows, &answer, &weekApproved] {
        answer = DBRunSqlTool(sql, allowWrites, rows, 1, weekApproved);
    });
    // This test must stay ahead of the next use of a member: a null self means the view was
    // destroyed during the wait.
    if (!self || TerminationRequested())
        return false;
    // Only a failure of the task itself is reported here. Otherwise the result is true even if the
    // SQL failed or was stopped, and the caller has to look into answer.
    if (result == TTaskResult::Failed) {
        const QString why = m_queryTask->ErrorText();
        ShowMessageBox(GetLangText(QStringLiteral("查询失败")) +
                           (why.isEmpty() ? QString() : QStringLiteral(": ") + why),
                       QString(), MB::ICONERROR);
        return false;
    }
    return true;
}

bool TfrmSQLTools::AskConsent(const QStringList &writes)
{
    Tfrmshowmsgbox box(this);
    box.setObjectName(QStringLiteral("frmSQLConsent"));
    box.setWindowTitle(GetLangText(QStringLiteral("提示")));
    box.lblInfo->setText(GetLangText(QStringLiteral("以下语句将修改当前课表文件，是否执行?")));
    QStringList lines;
    for (const QString &w : writes)
        lines << QStringLiteral("● ") + w;
    // Whole and without comments, however long: the box scrolls.
    box.redtMsg->setLineWrapMode(QTextEdit::NoWrap);
    box.redtMsg->setPlainText(lines.join(QStringLiteral("\n\n")));
    box.redtMsg->setAccessibleName(GetLangText(QStringLiteral("将执行的语句")));
    box.btnok->setText(GetLangText(QStringLiteral("执行")));
    box.btncancel->setText(GetLangText(QStringLiteral("取消")));
    // Cancel is the default button, so pressing Enter at once does not run the writes.
    box.btncancel->setDefault(true);
    // Only the result 1 counts as consent, and a termination request that came while the box was
    // open turns even that into a refusal.
    return box.exec() == 1 && !TerminationRequested();
}

void TfrmSQLTools::ShowResult(TQMemTable &rows, bool truncated)
{
    QList<GridSetInfo> columns;
    for (int i = 0; i < rows.FieldCount(); ++i) {
        GridSetInfo c;
        // The field name is put into lower case while the caption keeps the label of the answer.
        c.field_name = rows.Field(i)->FieldName().toLower();
        c.name = rows.Field(i)->DisplayLabel();
        c.display_name = c.name;
        c.width = 90;
        // Positions count from 1, so the first field, with i at 0, gets 1 in all three.
        c.sequence = c.fix_sequence = c.rec_no = i + 1;
        columns << c;
    }
    // Rows and columns change together while the controls are disabled. Otherwise the grid could
    // draw the new rows with the columns of the previous answer.
    dsmain->DisableControls();
    // A copy is needed because rows is local to RunQuery and ends with it, while the grid goes on
    // reading dsmain.
    CopyDataSet(&rows, dsmain.get());
    m_model->SetTable(dsmain.get());
    m_model->SetColumns(columns);
    dsmain->EnableControls();
    dsmain->First();
    // The number is that of the rows really shown: 500 rows of a longer answer give "仅显示前500行".
    // The text is set each time, but it is visible only for a truncated answer.
    lblRowsNote->setText(GetLangText(QStringLiteral("仅显示前%d行"))
                             .replace(QStringLiteral("%d"), QString::number(dsmain->RecordCount())));
    lblRowsNote->setVisible(truncated);
}
