/*
 * Edits one model of the catalogue: its names on top, longer texts on a first tab and three SQL
 * editors on tabs of their own. LoadRecord fills them from EditContext or blanks them through
 * ResetForNew; DoSave shows what is refused, or else writes to ir.model. The caller has to put the
 * full row, custom views included, into EditContext first, because the editors show only what they
 * find there.
 */
#include "reports/meta/TfrmModelInfo.h"

#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "reports/meta/MetaRecordEditing.h"
#include "reports/meta/ModelCatalogueRules.h"
#include "reports/meta/SqlEditor.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{
QString S(const char *s)
{
    return GetLangText(QString::fromUtf8(s));
}
} // namespace

TfrmModelInfo::TfrmModelInfo(QWidget *parent) : TfrmBaseInfoV(parent)
{
    setObjectName(QStringLiteral("frmmodelinfo"));
    setWindowTitle(S("模型信息"));
}

void TfrmModelInfo::InitControls()
{
    TfrmBaseInfoV::InitControls();
    auto *top = new QFormLayout;
    // Form and parent are passed in because edtcomment sits on the tab page, while the other line
    // edits stand above the tabs.
    auto edit = [&](QFormLayout *form, QWidget *parent, const char *name, const char *label) {
        return AddFormLineEdit(form, parent, name, S(label));
    };
    edtname = edit(top, pnlclient, "edtname", "名称");
    edtmodel = edit(top, pnlclient, "edtmodel", "模型名称");
    edtpkname = edit(top, pnlclient, "edtpkname", "主键字段名");
    ClientLayout->addLayout(top);
    pcMain = new QTabWidget(pnlclient);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    auto *basic = new QWidget(pcMain);
    auto *form = new QFormLayout(basic);
    auto memo = [&](const char *name, const char *label) {
        auto *m = new QPlainTextEdit(basic);
        m->setObjectName(QString::fromLatin1(name));
        m->setAccessibleName(S(label));
        form->addRow(S(label), m);
        return m;
    };
    mmofields = memo("mmofields", "外接字段列表");
    mmojoins = memo("mmojoins", "外接joins");
    mmoexceptmodel = memo("mmoexceptmodel", "除外表删除检查");
    edtcomment = edit(form, basic, "edtcomment", "备注");
    pcMain->addTab(basic, S("基本信息"));
    syndtSQL1 = CreateSqlEditor(pcMain, QStringLiteral("syndtSQL1"), S("自定义视图1"));
    syndtSQL2 = CreateSqlEditor(pcMain, QStringLiteral("syndtSQL2"), S("自定义视图2"));
    syndtSQL3 = CreateSqlEditor(pcMain, QStringLiteral("syndtSQL3"), S("自定义视图3"));
    pcMain->addTab(syndtSQL1, S("自定义视图1"));
    pcMain->addTab(syndtSQL2, S("自定义视图2"));
    pcMain->addTab(syndtSQL3, S("自定义视图3"));
    ClientLayout->addWidget(pcMain, 1);
    WireEnterKey(edtname);
    resize(760, 620);
}

// Fills the widgets for an id above 0 or for a copy; a new model goes through ResetForNew instead.
void TfrmModelInfo::LoadRecord()
{
    TfrmBaseInfoV::LoadRecord();
    TRemoteApi &api = *EditContext;
    chkContinue->setVisible(!api.EditMode);
    if (api.CurrentId > 0 || api.CopyMode) {
        // The copied values are already held by the context, so only the id goes: with 0 the save
        // doesn't land on the source model.
        if (api.CopyMode)
            api.CurrentId = 0;
        auto v = [&](const char *f) { return api.GetValueString(QString::fromLatin1(f)); };
        edtname->setText(v("name"));
        edtmodel->setText(v("model"));
        edtpkname->setText(v("pkname"));
        mmofields->setPlainText(v("fields"));
        mmojoins->setPlainText(v("joins"));
        mmoexceptmodel->setPlainText(v("except_model"));
        edtcomment->setText(v("comment"));
        syndtSQL1->setText(v("custom_sql1"));
        syndtSQL2->setText(v("custom_sql2"));
        syndtSQL3->setText(v("custom_sql3"));
    } else {
        ResetForNew();
    }
    edtname->setFocus();
}

// Also handed to ExecuteRecordSave, so besides the widgets it has to clear the mode flags and the
// id, or the next model entered would carry those of the last one.
void TfrmModelInfo::ResetForNew()
{
    TfrmBaseInfoV::ResetForNew();
    for (QLineEdit *e : {edtname, edtmodel, edtpkname, edtcomment})
        e->clear();
    for (QPlainTextEdit *m : {mmofields, mmojoins, mmoexceptmodel})
        m->clear();
    for (QsciScintilla *s : {syndtSQL1, syndtSQL2, syndtSQL3})
        s->clear();
    EditContext->EditMode = false;
    EditContext->CopyMode = false;
    EditContext->CurrentId = 0;
}

void TfrmModelInfo::DoSave()
{
    TfrmBaseInfoV::DoSave();
    TRemoteApi &api = *EditContext;
    // Gathers the complaints, so a blank name and a refused view are shown in one window.
    QString message;
    if (edtname->text().trimmed().isEmpty())
        message += BulletLine(S("请输入模型名称"));
    message += CustomSqlRefusals({syndtSQL1->text(), syndtSQL2->text(), syndtSQL3->text()});
    // Empty text means nothing was refused; otherwise the method ends before BeginRecordWrite and
    // no value is sent.
    if (!message.isEmpty()) {
        ShowTextWindow(message);
        return;
    }
    BeginRecordWrite(api, QStringLiteral("ir.model"));
    api.SetDataString(QStringLiteral("model"), edtmodel->text());
    api.SetDataString(QStringLiteral("pkname"), edtpkname->text());
    api.SetDataString(QStringLiteral("name"), edtname->text());
    api.SetDataString(QStringLiteral("fields"), mmofields->toPlainText());
    api.SetDataString(QStringLiteral("joins"), mmojoins->toPlainText());
    api.SetDataString(QStringLiteral("comment"), edtcomment->text());
    // Trimmed like the three views below, so an editor left with only blanks or line breaks is
    // stored as empty.
    api.SetDataString(QStringLiteral("except_model"), mmoexceptmodel->toPlainText().trimmed());
    api.SetDataString(QStringLiteral("custom_sql1"), syndtSQL1->text().trimmed());
    api.SetDataString(QStringLiteral("custom_sql2"), syndtSQL2->text().trimmed());
    api.SetDataString(QStringLiteral("custom_sql3"), syndtSQL3->text().trimmed());
    ExecuteRecordSave(*this, [this] { ResetForNew(); });
}
