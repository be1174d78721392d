#include "reports/meta/TfrmSQLTools.h"

#include "controls/SizePanel.h"
#include "controls/grid/DataGrid.h"
#include "core/client/SqlToolClient.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTableModel.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/notice/ViewNotice.h"
#include "core/task/TaskEvents.h"
#include "core/ui/Clipboard.h"
#include "reports/meta/SqlEditor.h"
#include "shell/session/Lookups.h"

#include <Qsci/qsciscintilla.h>

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmSQLTools::TfrmSQLTools(QWidget *parent)
    : Tfrmbasetview(parent), dsmain(std::make_unique<TQMemTable>()),
      m_model(std::make_unique<TMemTableModel>())
{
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

TfrmSQLTools::~TfrmSQLTools()
{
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
    RegisterAction(QStringLiteral("asquery"), [this] { RunQuery(); });
    RegisterAction(QStringLiteral("ascopysql"), [this] { CopySQL(); });
}

QString TfrmSQLTools::CurrentSQL() const
{
    return pcMain->currentIndex() == 1 ? syndtSQL1->text() : syndtSQL->text();
}

void TfrmSQLTools::CopySQL()
{
    SetClipboardText(CurrentSQL());
}

void TfrmSQLTools::RunQuery()
{
    EnsureCreated();
    const QString sql = CurrentSQL();
    TQMemTable rows;
    TSqlToolAnswer a = DBRunSqlTool(sql, false, rows);
    if (a.Ok && a.NeedsConsent) {
        QString text =
            GetLangText(QStringLiteral("以下语句将修改当前课表文件，是否执行?")) + QStringLiteral("\r\n");
        for (const QString &w : a.Writes)
            text += BulletLine(w.simplified().left(300));
        if (ShowMessageBox(text, GetLangText(QStringLiteral("提示")), MB::OKCANCEL | MB::ICONQUESTION) !=
            ID::OK)
            return;
        a = DBRunSqlTool(sql, true, rows);
    }
    if (!a.Ok) {
        ShowMessageBox(a.Message.isEmpty() ? GetLangText(QStringLiteral("查询失败")) : a.Message);
        return;
    }
    if (a.Wrote) {
        // Every open view reads its rules and timetables again.
        NotifyAllViews(WinMsg::ViewNotice, ViewCode::RulesChanged, true);
    }
    if (a.HasRows) {
        ShowResult(rows, a.Truncated);
        return;
    }
    ShowMessageBox(GetLangText(QStringLiteral("执行成功，影响%d行"))
                       .replace(QStringLiteral("%d"), QString::number(a.Changes)));
}

void TfrmSQLTools::ShowResult(TQMemTable &rows, bool truncated)
{
    QList<GridSetInfo> columns;
    for (int i = 0; i < rows.FieldCount(); ++i) {
        GridSetInfo c;
        c.field_name = rows.Field(i)->FieldName().toLower();
        c.name = rows.Field(i)->DisplayLabel();
        c.display_name = c.name;
        c.width = 90;
        c.sequence = c.fix_sequence = c.rec_no = i + 1;
        columns << c;
    }
    dsmain->DisableControls();
    CopyDataSet(&rows, dsmain.get());
    m_model->SetTable(dsmain.get());
    m_model->SetColumns(columns);
    dsmain->EnableControls();
    dsmain->First();
    lblRowsNote->setText(GetLangText(QStringLiteral("仅显示前100000行")));
    lblRowsNote->setVisible(truncated);
}
