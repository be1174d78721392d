/*
 * Edits one period exclusion rule of the kind handed to the constructor. InitControls builds the
 * controls around the in-memory list dsmain, LoadRecord fills them from EditContext or passes a
 * new rule on to ResetForNew, and DoSave checks the list before it writes the rule. The object
 * panel works on dsmain itself, so LoadGroupObjects follows each refill with a Rebind.
 */
#include "rules/mutex/SectionMutexEditor.h"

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
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>

namespace
{
const QString kRuleModel = QStringLiteral("course.mutex");
} // namespace

TSectionMutexEditor::TSectionMutexEditor(const TMutexRuleKind &kind, QWidget *parent)
    : TfrmBaseInfoV(parent), dsmain(std::make_unique<TQMemTable>()), FKind(kind),
      FUnused(std::make_unique<TQMemTable>())
{
    // mid(1) drops the first character of the class name: "TAbc" would give the object name "Abc".
    setObjectName(QString::fromLatin1(kind.EditorClass).mid(1));
    setWindowTitle(GetLangText(QString::fromUtf8(kind.EditorCaption)));
}

TSectionMutexEditor::~TSectionMutexEditor() = default;

void TSectionMutexEditor::InitControls()
{
    TfrmBaseInfoV::InitControls();
    ModelName = kRuleModel;
    // Runs before the object panel is built, because the panel is handed dsmain and needs its
    // layout in place.
    PrepareMutexObjectDataset(FKind.MutexType, *dsmain, *FUnused);

    QHBoxLayout *top = NewSequenceRow(pnlclient, edtsequence, chkactive);
    top->addStretch(1);
    ClientLayout->addLayout(top);
    WireEnterKey(edtsequence);

    pcMain = new QTabWidget(pnlclient);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    Objects = new TMutexObjectPanel(FKind, *dsmain, QString(), QString::fromLatin1(FKind.EditorKey1), pcMain);
    Objects->setObjectName(QString::fromLatin1(FKind.EditorPageName));
    pcMain->addTab(Objects, GetLangText(QString::fromUtf8(FKind.EditorPageCaption)));
    ClientLayout->addWidget(pcMain, 1);
    resize(560, 480);
}

int TSectionMutexEditor::GetNextSequence()
{
    return NextMutexSequence(*EditContext);
}

void TSectionMutexEditor::LoadGroupObjects(int id)
{
    // One list: every object row of the rule, whatever its group index.
    FilterMutexGroup(*EditContext, *dsmain, *FUnused, id, FKind.MutexType, false);
    Objects->Rebind();
}

void TSectionMutexEditor::LoadRecord()
{
    TfrmBaseInfoV::LoadRecord();
    TRemoteApi &api = *EditContext;
    chkContinue->setVisible(!api.EditMode);
    if (api.CurrentId < 1 && !api.CopyMode) {
        ResetForNew();
        return;
    }
    // A copy gets here too; with the source's id still in CurrentId it takes over the source's
    // objects.
    if (api.CurrentId > 0)
        LoadGroupObjects(api.CurrentId);
    ShowRuleSequence(api, edtsequence);
    chkactive->setChecked(api.GetValueInt(QStringLiteral("active")) == 1);
}

// Serves LoadRecord for a new rule and DoSave when the user goes on with another. CurrentId goes
// back to 0 so that the next save is not tied to the rule just written.
void TSectionMutexEditor::ResetForNew()
{
    TfrmBaseInfoV::ResetForNew();
    EditContext->CurrentId = 0;
    LoadGroupObjects(0);
    edtsequence->setValue(GetNextSequence());
}

void TSectionMutexEditor::DoSave()
{
    TfrmBaseInfoV::DoSave();
    TRemoteApi &api = *EditContext;
    if (!dsmain->Active() || dsmain->IsEmpty()) {
        ShowTextWindow(BulletLine(GetLangText(QString::fromUtf8(FKind.EmptyRefusal))));
        return;
    }
    QString refusals;
    // Fixed before the save, so whatever the save does to the context cannot change how the result
    // is treated below.
    const bool edit = api.EditMode && api.CurrentId > 0;
    if (MutexRuleGone(api, FKind.MutexType, {dsmain.get()}, refusals)) {
        ShowTextWindow(refusals);
        return;
    }
    QString msg;
    if (!SaveSectionMutexRule(api, FKind.MutexType, *dsmain, edtsequence->value(), chkactive->isChecked(),
                              msg)) {
        // The dialog stays open with its input after a failed save; an empty msg means there is no
        // text to show.
        if (!msg.isEmpty())
            ShowTextWindow(msg);
        return;
    }
    // Sent before the branch below, so other views hear of the change whether the editor closes or
    // starts another rule.
    NotifyAllViews(WinMsg::ViewNotice, ViewCode::RulesChanged, true);
    RecordAdded = !edit;
    if (!edit && chkContinue->isChecked()) {
        ResetForNew();
        return;
    }
    AcceptAndClose();
}
