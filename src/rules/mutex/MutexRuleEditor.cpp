/*
 * Drives the editing of one exclusion rule from load to save. InitControls prepares two object
 * tables and gives each to a panel; LoadRecord then fills the boxes and tables through
 * EditContext, or leaves that to ResetForNew for a new rule. DoSave checks the lists by
 * themselves, then looks for records deleted meanwhile, and writes only when both checks pass.
 * EditContext is the shared state: its CurrentId, EditMode and CopyMode tell new, copied and
 * edited rules apart.
 */
#include "rules/mutex/MutexRuleEditor.h"

#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/notice/ViewNotice.h"
#include "core/remote/RemoteApi.h"
#include "core/task/TaskEvents.h"
#include "grids/rules/MutexRules.h"
#include "rules/mutex/MutexEditorParts.h"
#include "rules/mutex/MutexRuleKinds.h"
#include "rules/mutex/MutexRuleObjectPanel.h"
#include "rules/mutex/MutexRuleSaveChecks.h"
#include "shell/session/Lookups.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{
const QString kRuleModel = QStringLiteral("course.mutex");

QWidget *groupBox(const QString &title, QWidget *content, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(2, 2, 2, 2);
    // The panels are created without a parent; from here the box owns them.
    content->setParent(box);
    layout->addWidget(content);
    return box;
}
} // namespace

TMutexRuleEditor::TMutexRuleEditor(const TMutexRuleKind &kind, QWidget *parent)
    : TfrmBaseInfoV(parent), dsmain1(std::make_unique<TQMemTable>()), dsmain2(std::make_unique<TQMemTable>()),
      FKind(kind)
{
    // Drops the first character of the class name, so "Tabc" would become "abc".
    setObjectName(QString::fromLatin1(kind.EditorClass).mid(1));
    setWindowTitle(GetLangText(QString::fromUtf8(kind.EditorCaption)));
}

TMutexRuleEditor::~TMutexRuleEditor() = default;

void TMutexRuleEditor::InitControls()
{
    TfrmBaseInfoV::InitControls();
    ModelName = kRuleModel;
    // The tables are prepared before the panels below receive them.
    PrepareMutexObjectDataset(FKind.MutexType, *dsmain1, *dsmain2);

    QHBoxLayout *top = NewSequenceRow(pnlclient, edtsequence, chkactive);
    chkglobal = new QCheckBox(GetLangText(QStringLiteral("全局互斥")), pnlclient);
    chkglobal->setObjectName(QStringLiteral("chkglobal"));
    chkgroups = new QCheckBox(GetLangText(QStringLiteral("组与组之间互斥")), pnlclient);
    chkgroups->setObjectName(QStringLiteral("chkgroups"));
    for (QCheckBox *c : {chkglobal, chkgroups})
        top->addWidget(c);
    top->addStretch(1);
    ClientLayout->addLayout(top);
    WireEnterKey(edtsequence);

    pcMain = new QTabWidget(pnlclient);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    auto *page = new QWidget(pcMain);
    page->setObjectName(QString::fromLatin1(FKind.EditorPageName));
    auto *pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(4, 4, 4, 4);
    Group1 =
        new TMutexObjectPanel(FKind, *dsmain1, QStringLiteral("1"), QString::fromLatin1(FKind.EditorKey1));
    QWidget *box1 = groupBox(GetLangText(QString::fromUtf8(FKind.Group1Caption)), Group1, page);
    box1->setObjectName(QStringLiteral("pnlLeft1"));
    pageLayout->addWidget(box1, 1);

    pnlLeft2 = new QWidget(page);
    pnlLeft2->setObjectName(QStringLiteral("pnlLeft2"));
    auto *left2 = new QHBoxLayout(pnlLeft2);
    left2->setContentsMargins(0, 0, 0, 0);
    lblequ = new QLabel(QStringLiteral(">> <<"), pnlLeft2);
    lblequ->setObjectName(QStringLiteral("lblequ"));
    left2->addWidget(lblequ);
    Group2 =
        new TMutexObjectPanel(FKind, *dsmain2, QStringLiteral("2"), QString::fromLatin1(FKind.EditorKey2));
    left2->addWidget(groupBox(GetLangText(QString::fromUtf8(FKind.Group2Caption)), Group2, pnlLeft2), 1);
    pageLayout->addWidget(pnlLeft2, 1);
    pcMain->addTab(page, GetLangText(QString::fromUtf8(FKind.EditorPageCaption)));
    ClientLayout->addWidget(pcMain, 1);

    // The box starts unticked and toggled fires only on a change, so the second list has to be
    // hidden by hand once.
    pnlLeft2->setVisible(false);
    connect(chkgroups, &QCheckBox::toggled, pnlLeft2, &QWidget::setVisible);
    resize(760, 520);
}

int TMutexRuleEditor::GetNextSequence()
{
    return NextMutexSequence(*EditContext);
}

void TMutexRuleEditor::LoadGroupObjects(int id)
{
    FilterMutexGroup(*EditContext, *dsmain1, *dsmain2, id, FKind.MutexType, chkgroups->isChecked());
    // Both panels are rebound after the filter has worked on the tables they show, even when group
    // 2 is hidden.
    Group1->Rebind();
    Group2->Rebind();
}

void TMutexRuleEditor::LoadRecord()
{
    TfrmBaseInfoV::LoadRecord();
    TRemoteApi &api = *EditContext;
    const QString caption =
        QString::fromUtf8(api.EditMode ? FKind.EditorEditCaption : FKind.EditorNewCaption);
    setWindowTitle(GetLangText(caption));
    chkContinue->setVisible(!api.EditMode);
    // Only a rule that has no id and is no copy counts as new; a copy goes on and takes over the
    // flags of its source.
    if (api.CurrentId < 1 && !api.CopyMode) {
        ResetForNew();
        return;
    }
    chkglobal->setChecked(api.GetValueInt(QStringLiteral("is_global")) == 1);
    // Has to come before LoadGroupObjects, which passes the state of this box to the filter.
    chkgroups->setChecked(api.GetValueInt(QStringLiteral("is_group")) == 1);
    chkactive->setChecked(api.GetValueInt(QStringLiteral("active")) == 1);
    if (api.CurrentId > 0)
        LoadGroupObjects(api.CurrentId);
    // Stands last because a copy loses its CurrentId here, while the object load above still needs
    // the id of the source.
    ShowRuleSequence(api, edtsequence);
}

void TMutexRuleEditor::ResetForNew()
{
    TfrmBaseInfoV::ResetForNew();
    // With id 0 the next save counts as a new rule. The sequence is asked for again below, since
    // after a save with "continue" the rule just written may have taken the number shown.
    EditContext->CurrentId = 0;
    LoadGroupObjects(0);
    edtsequence->setValue(GetNextSequence());
}

void TMutexRuleEditor::DoSave()
{
    TfrmBaseInfoV::DoSave();
    TRemoteApi &api = *EditContext;
    QString refusals;
    const bool isGroup = chkgroups->isChecked();
    // True means refused. This check needs no remote access, so it runs first and spares the
    // look-ups when the lists are already wrong.
    if (ValidateMutexGroups(FKind.MutexType, *dsmain1, *dsmain2, isGroup, refusals)) {
        ShowTextWindow(refusals);
        return;
    }
    // Only the lists the rule keeps.
    QList<const TQMemTable *> kept{dsmain1.get()};
    if (isGroup)
        kept << dsmain2.get();
    // Fixed before the save, so RecordAdded and the continue branch go by the state in which the
    // save began.
    const bool edit = api.EditMode && api.CurrentId > 0;
    if (MutexRuleGone(api, FKind.MutexType, kept, refusals)) {
        ShowTextWindow(refusals);
        return;
    }
    QString msg;
    if (!SaveMutexRule(api, FKind.MutexType, *dsmain1, *dsmain2, edtsequence->value(), chkglobal->isChecked(),
                       isGroup, chkactive->isChecked(), msg)) {
        // The data layer showed its own failure; a refusal comes back here.
        if (!msg.isEmpty())
            ShowTextWindow(msg);
        return;
    }
    // Timetable and rule views read the rules afresh on their next show.
    NotifyAllViews(WinMsg::ViewNotice, ViewCode::RulesChanged, true);
    RecordAdded = !edit;
    // An edited rule closes the window in any case; a new or copied one can keep it open and start
    // the next rule.
    if (!edit && chkContinue->isChecked()) {
        ResetForNew();
        return;
    }
    AcceptAndClose();
}
