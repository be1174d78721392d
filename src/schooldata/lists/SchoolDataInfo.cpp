/*
 * Edits one named record of a model: InitControls lays out the inputs, LoadRecord fills or clears
 * them, and DoSave checks and writes them. EditContext carries the state between these steps:
 * EditMode, CopyMode and CurrentId decide whether values are loaded and whether the save updates
 * or inserts. RecordAdded tells the caller that a record was inserted even if the dialog is later
 * closed without OK. Members plug in through virtual hooks that run at fixed points of this path.
 */
#include "schooldata/lists/SchoolDataInfo.h"

#include "controls/GridComboBox.h"
#include "controls/GridComboIdChooser.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/NameTaken.h"
#include "core/remote/RemoteApi.h"
#include "core/task/TaskEvents.h"
#include "core/util/NameText.h"
#include "schooldata/lists/RuleNameCopies.h"
#include "shell/session/Lookups.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

// Only the pointers model and nameLabel are kept, for InitControls to read later, so their text
// must live at least until then.
TfrmSchoolDataInfo::TfrmSchoolDataInfo(const char *model, const char *caption, const char *nameLabel,
                                       QWidget *parent)
    : TfrmBaseInfoV(parent), m_model(model), m_nameLabel(nameLabel)
{
    setWindowTitle(GetLangText(QString::fromUtf8(caption)));
}

void TfrmSchoolDataInfo::InitControls()
{
    TfrmBaseInfoV::InitControls();
    ModelName = QString::fromLatin1(m_model);
    auto *form = new QFormLayout;
    form->setContentsMargins(24, 16, 24, 8);
    form->setVerticalSpacing(10);
    const QString label = GetLangText(QString::fromUtf8(m_nameLabel));
    edtname = new QLineEdit(pnlclient);
    edtname->setObjectName(QStringLiteral("edtname"));
    edtname->setAccessibleName(label);
    form->addRow(label, edtname);
    // AddInputs is virtual and therefore called from here: in the constructor a member's override
    // would not be reached yet. Its rows land between the name and the order.
    AddInputs(form);
    edtsequence = new QSpinBox(pnlclient);
    edtsequence->setObjectName(QStringLiteral("edtsequence"));
    edtsequence->setRange(0, 10000);
    edtsequence->setAccessibleName(GetLangText(QStringLiteral("排序")));
    form->addRow(GetLangText(QStringLiteral("排序")), edtsequence);
    ClientLayout->addLayout(form);
    ClientLayout->addStretch(1);
    WireEnterKey(edtname);
    // The height follows the rows: name and order alone give 120 + 2 * 40 = 200, and each row a
    // member adds gives 40 more.
    resize(460, 120 + form->rowCount() * 40);
}

TGridComboBox *TfrmSchoolDataInfo::AddChooser(QFormLayout *form, const char *name, const char *label)
{
    auto *c = new TGridComboBox(pnlclient);
    c->setObjectName(QString::fromLatin1(name));
    c->setAccessibleName(GetLangText(QString::fromUtf8(label)));
    c->SetLikeWord(QStringLiteral("%%"));
    form->addRow(GetLangText(QString::fromUtf8(label)), c);
    return c;
}

void TfrmSchoolDataInfo::WireChooser(TGridComboBox *box, TQMemTable *list, int *id,
                                     std::function<void(bool)> load, bool (*pick)(TSqlParams &))
{
    WireIdChooser(
        box, list, id, [load] { load(false); }, pick);
}

int TfrmSchoolDataInfo::NextSequence()
{
    // The condition 1=1 leaves no record of the model out; a member that numbers within a group
    // overrides this method.
    return NextSequenceNumber(*EditContext, ModelName, QStringLiteral("1=1"));
}

void TfrmSchoolDataInfo::LoadRecord()
{
    TfrmBaseInfoV::LoadRecord();
    TRemoteApi &api = *EditContext;
    chkContinue->setVisible(!api.EditMode);
    if (api.CurrentId > 0 || api.CopyMode) {
        if (api.CopyMode) {
            // A copy drops the source's id and takes a new order number, but the name and the
            // member's inputs below still start from the source's values.
            api.CurrentId = 0;
            edtsequence->setValue(NextSequence());
        } else {
            edtsequence->setValue(api.GetValueInt(QStringLiteral("sequence")));
        }
        edtname->setText(api.GetValueString(QStringLiteral("name")));
        FillInputs();
    } else {
        ResetForNew();
    }
    edtname->setFocus();
}

void TfrmSchoolDataInfo::ResetForNew()
{
    TfrmBaseInfoV::ResetForNew();
    // Everything typed for the last record goes; the choosers (the parent
    // the next record belongs to) keep their choice.
    for (QLineEdit *edit : pnlclient->findChildren<QLineEdit *>()) {
        // A spin box holds an inner QLineEdit whose parent is the spin box; clearing that would
        // blank its number, so it is passed over.
        if (!qobject_cast<TGridComboBox *>(edit) && !qobject_cast<QAbstractSpinBox *>(edit->parentWidget()) &&
            !edit->isReadOnly())
            edit->clear();
    }
    for (QPlainTextEdit *edit : pnlclient->findChildren<QPlainTextEdit *>())
        if (!edit->isReadOnly())
            edit->clear();
    EditContext->CurrentId = 0;
    StartValues();
}

void TfrmSchoolDataInfo::SetResults(const QString &name)
{
    EditContext->SetResultString(QStringLiteral("name"), name);
}

void TfrmSchoolDataInfo::DoSave()
{
    TfrmBaseInfoV::DoSave();
    TRemoteApi &api = *EditContext;
    QString message;
    // Stored cleaned: a name of blanks and invisible characters only is
    // empty, and a look-alike of a stored name is that name.
    const QString name = CleanName(edtname->text());
    QString msg;
    QString equal;
    // At most one line is added: an empty name is not looked up, and a failed lookup blocks the
    // save with its own message instead of passing as "no duplicate".
    if (name.isEmpty())
        message += BulletLine(EmptyNameText());
    else if (!FindEqualName(api, ModelName, QStringLiteral("name"), name, api.EditMode ? api.CurrentId : 0,
                            DuplicateCondition(), equal, msg))
        message += BulletLine(msg);
    else if (!equal.isEmpty())
        message += BulletLine(DuplicateText().arg(equal));
    if (!message.isEmpty()) {
        ShowTextWindow(message);
        return;
    }
    api.ResetRequest();
    api.DefaultModel = ModelName;
    api.AddGroup(ModelName);
    if (api.EditMode)
        api.AddUpdate(QStringLiteral("id=%1").arg(api.CurrentId), api.CurrentId);
    else
        api.AddInsert();
    api.SetDataString(QStringLiteral("name"), name);
    WriteValues(api, name, !api.EditMode);
    // Plan rows, classes, merges and rules keep copies of these names: they
    // change with it, and the open views are told (a save that keeps the
    // name tells them nothing).
    int copies = 0;
    const qint64 id =
        api.EditMode ? ExecuteWithNameCopies(api, msg, true, copies) : api.Execute(msg, true, true, false);
    if (id <= 0)
        return;
    if (api.EditMode) {
        SetResults(name);
        AcceptAndClose();
        return;
    }
    api.CurrentId = int(id);
    RecordAdded = true;
    if (chkContinue->isChecked()) {
        // ResetForNew sets CurrentId to 0, so the saved id has to be put back after it. The next
        // save still inserts, because EditMode and not CurrentId makes that choice.
        ResetForNew();
        // The list locates the record saved last.
        api.CurrentId = int(id);
        return;
    }
    SetResults(name);
    AcceptAndClose();
}
