/*
 * Edits one field record of the catalogue. InitControls builds the widgets and wires the two model
 * pickers, LoadRecord copies the values held by EditContext into them or blanks them through
 * ResetForNew, and DoSave checks the name and writes them to ir.model.fields. ModelId runs beside
 * the cbbModel text through all of this: the picker shows a name, while the id that goes with it
 * is kept there until the save.
 */
#include "reports/meta/TfrmModelFieldsInfo.h"

#include "controls/GridComboBox.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "reports/meta/MetaRecordEditing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace
{
QString S(const char *s)
{
    return GetLangText(QString::fromUtf8(s));
}
} // namespace

TfrmModelFieldsInfo::TfrmModelFieldsInfo(QWidget *parent)
    : TfrmBaseInfoV(parent), dsModel(std::make_unique<TQMemTable>()),
      dsRelation(std::make_unique<TQMemTable>())
{
    setObjectName(QStringLiteral("frmmodelfieldsinfo"));
    setWindowTitle(S("模型字段信息"));
}

TfrmModelFieldsInfo::~TfrmModelFieldsInfo() = default;

void TfrmModelFieldsInfo::InitControls()
{
    TfrmBaseInfoV::InitControls();
    auto *form = new QFormLayout;
    form->setContentsMargins(24, 12, 24, 8);
    form->setVerticalSpacing(6);
    auto edit = [&](const char *name, const char *label) {
        return AddFormLineEdit(form, pnlclient, name, S(label));
    };
    auto combo = [&](const char *name, const char *label, const QStringList &items) {
        auto *c = new QComboBox(pnlclient);
        c->setObjectName(QString::fromLatin1(name));
        // Editable, so setCurrentText can show a stored value that isn't in the list, or nothing
        // at all; a fixed list would ignore both.
        c->setAccessibleName(S(label));
        c->setEditable(true);
        c->addItems(items);
        form->addRow(S(label), c);
        return c;
    };
    auto picker = [&](const char *name, const char *label) {
        auto *c = new TGridComboBox(pnlclient);
        c->setObjectName(QString::fromLatin1(name));
        c->setAccessibleName(S(label));
        form->addRow(S(label), c);
        return c;
    };
    auto check = [&](const char *name, const char *label) {
        auto *c = new QCheckBox(S(label), pnlclient);
        c->setObjectName(QString::fromLatin1(name));
        form->addRow(QString(), c);
        return c;
    };
    edtname = edit("edtname", "字段名");
    cbbttype = combo("cbbttype", "数据类型",
                     {QStringLiteral("char"), QStringLiteral("boolean"), QStringLiteral("integer"),
                      QStringLiteral("float")});
    edtsize = edit("edtsize", "字段长度");
    chkispk = check("chkispk", "主键");
    // The user can't tick it, but LoadRecord still sets it and DoSave sends its state back, so an
    // edit keeps the stored key flag.
    chkispk->setEnabled(false);
    cbbModel = picker("cbbModel", "模型");
    cbbrelation = picker("cbbrelation", "关联模型");
    edtrelation_field = edit("edtrelation_field", "关联字段");
    chkstop = check("chkstop", "激活扩展");
    edtdisplay_alias = edit("edtdisplay_alias", "显示别名");
    edtdisplay_name = edit("edtdisplay_name", "显示字段");
    cbbcomponent =
        combo("cbbcomponent", "控件名称",
              {QStringLiteral("TEdit"), QStringLiteral("TDBNumberEditEh"), QStringLiteral("TComboBox"),
               QStringLiteral("TCheckBox"), QStringLiteral("TDBLookupComboBox"),
               QStringLiteral("TGridComboBox"), QStringLiteral("TSelDBTreeView"), QStringLiteral("TMemo")});
    edtCompleteName = edit("edtCompleteName", "界面显示");
    mmodomain = new QPlainTextEdit(pnlclient);
    mmodomain->setObjectName(QStringLiteral("mmodomain"));
    mmodomain->setAccessibleName(S("扩展字段"));
    mmodomain->setMaximumHeight(80);
    form->addRow(S("扩展字段"), mmodomain);
    ClientLayout->addLayout(form);
    WireEnterKey(edtname);
    resize(520, 640);
    LoadModels();
    // The field's model id comes with the model picked (0 would hide the
    // field from its model's list).
    connect(cbbModel, &TGridComboBox::ResultClick, this, [this] {
        if (!HasRecords(dsModel.get()))
            return;
        // Moves dsModel to the picked row first, as the id is read from there.
        cbbModel->SyncListRecord();
        ModelId = dsModel->FieldByName(QStringLiteral("id"))->AsInteger();
    });
    // Emptying the text also drops the id, so a field isn't saved with the id of a model it no
    // longer names. Spaces alone count as empty.
    connect(cbbModel, &QLineEdit::textChanged, this, [this] {
        if (cbbModel->text().trimmed().isEmpty())
            ModelId = 0;
    });
    // Only the name of the related model is saved, so no id is kept for this picker.
    connect(cbbrelation, &TGridComboBox::ResultClick, this, [this] { cbbrelation->SyncListRecord(); });
}

// Runs the same query once per picker into its own table, so each list has its own current row and
// syncing one doesn't move the other. InitControls calls it, and LoadRecord calls it again.
void TfrmModelFieldsInfo::LoadModels()
{
    for (auto [table, box] : {std::pair{dsModel.get(), cbbModel}, std::pair{dsRelation.get(), cbbrelation}}) {
        EditContext->ClearQuery();
        EditContext->AddQueryWhere(QStringLiteral("1=1"));
        EditContext->AddQueryModel(QStringLiteral("ir.model"));
        EditContext->AddQueryFields(QStringLiteral(" id,name,model "));
        if (table->Active())
            table->EmptyDataSet();
        QString msg;
        // A failed query skips this picker alone; the other one has its own turn.
        if (!EditContext->Query({table}, msg, true))
            continue;
        // Set up on the first successful load only, or each reload would add the two columns
        // again.
        if (box->ListFields().isEmpty()) {
            box->SetupFields(QStringLiteral("model"), QStringLiteral("model"), 320, 300,
                             QStringLiteral("id"));
            box->AddColumn(QStringLiteral("name"), S("名称"), QStringLiteral("name"), 100);
            box->AddColumn(QStringLiteral("model"), S("模型名称"), QStringLiteral("model"), 200);
        }
        box->SetListSource(table);
        box->BindListSource();
    }
}

// CurrentId and CopyMode decide what is shown: an id above 0 or a copy fills the widgets, anything
// else starts blank. The pickers' lists are loaded before their captions are set.
void TfrmModelFieldsInfo::LoadRecord()
{
    TfrmBaseInfoV::LoadRecord();
    LoadModels();
    TRemoteApi &api = *EditContext;
    chkContinue->setVisible(!api.EditMode);
    if (api.CurrentId > 0 || api.CopyMode) {
        // A copy of record 12 keeps its values but not its id: CurrentId becomes 0 before the
        // save, so record 12 isn't the one written.
        if (api.CopyMode)
            api.CurrentId = 0;
        auto v = [&](const char *f) { return api.GetValueString(QString::fromLatin1(f)); };
        edtname->setText(v("name"));
        cbbttype->setCurrentText(v("ttype"));
        edtsize->setText(v("size"));
        chkispk->setChecked(api.GetValueInt(QStringLiteral("ispk")) == 1);
        cbbModel->SetCaption(v("model"));
        cbbrelation->SetCaption(v("relation"));
        edtrelation_field->setText(v("relation_field"));
        chkstop->setChecked(api.GetValueInt(QStringLiteral("stop")) == 1);
        edtdisplay_alias->setText(v("display_alias"));
        edtdisplay_name->setText(v("display_name"));
        cbbcomponent->setCurrentText(v("component_name"));
        edtCompleteName->setText(v("complete_name"));
        mmodomain->setPlainText(v("domain"));
        // Set after the captions, because an empty model caption can put ModelId to 0 through
        // textChanged.
        ModelId = api.GetValueInt(QStringLiteral("model_id"));
    } else {
        ResetForNew();
    }
    edtname->setFocus();
}

// Besides the widgets it resets both mode flags and the id, so a record entered after a save
// doesn't aim at the one just stored. DoSave hands it to ExecuteRecordSave for that.
void TfrmModelFieldsInfo::ResetForNew()
{
    TfrmBaseInfoV::ResetForNew();
    for (QLineEdit *e :
         {edtname, edtsize, edtrelation_field, edtdisplay_alias, edtdisplay_name, edtCompleteName})
        e->clear();
    cbbttype->setCurrentText(QString());
    cbbcomponent->setCurrentText(QString());
    cbbModel->SetCaption(QString());
    cbbrelation->SetCaption(QString());
    mmodomain->clear();
    ModelId = 0;
    chkispk->setChecked(false);
    // New fields start with this flag on, unlike the key flag.
    chkstop->setChecked(true);
    EditContext->EditMode = false;
    EditContext->CopyMode = false;
    EditContext->CurrentId = 0;
}

// A blank name stops it before anything is written. After that BeginRecordWrite has to come before
// the values, and ExecuteRecordSave after the last of them.
void TfrmModelFieldsInfo::DoSave()
{
    TfrmBaseInfoV::DoSave();
    TRemoteApi &api = *EditContext;
    if (edtname->text().trimmed().isEmpty()) {
        ShowTextWindow(BulletLine(S("请输入字段名称")));
        return;
    }
    BeginRecordWrite(api, QStringLiteral("ir.model.fields"));
    api.SetDataString(QStringLiteral("name"), edtname->text());
    api.SetDataString(QStringLiteral("ttype"), cbbttype->currentText());
    api.SetDataString(QStringLiteral("model"), cbbModel->text());
    api.SetDataInt(QStringLiteral("model_id"), ModelId);
    api.SetDataString(QStringLiteral("relation"), cbbrelation->text());
    api.SetDataString(QStringLiteral("relation_field"), edtrelation_field->text());
    api.SetDataString(QStringLiteral("display_name"), edtdisplay_name->text());
    api.SetDataString(QStringLiteral("display_alias"), edtdisplay_alias->text());
    api.SetDataString(QStringLiteral("component_name"), cbbcomponent->currentText());
    api.SetDataString(QStringLiteral("complete_name"), edtCompleteName->text());
    api.SetDataString(QStringLiteral("domain"), mmodomain->toPlainText());
    // toInt gives 0 for empty or non-numeric text, so a length typed as 64 with spaces around it
    // is stored as 64 and abc as 0.
    api.SetDataInt(QStringLiteral("size"), edtsize->text().trimmed().toInt());
    api.SetDataInt(QStringLiteral("ispk"), chkispk->isChecked() ? 1 : 0);
    api.SetDataInt(QStringLiteral("stop"), chkstop->isChecked() ? 1 : 0);
    // These columns have no widget here, so each save, an edit included, sends fixed values: 0 for
    // the two flags and empty text for the five below.
    api.SetDataInt(QStringLiteral("translate"), 0);
    api.SetDataInt(QStringLiteral("readonly"), 0);
    for (const char *f : {"comment", "model_type", "on_delete", "field_description", "select_level"})
        api.SetDataString(QString::fromLatin1(f), QString());
    ExecuteRecordSave(*this, [this] { ResetForNew(); });
}
