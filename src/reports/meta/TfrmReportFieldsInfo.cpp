/*
 * Lets the user edit one report field, with the values passing through EditContext: LoadRecord
 * fills the inputs from it, and DoSave checks them and writes them back. InitControls uses the
 * same context earlier to query the forms for the picker. The form a field belongs to is held as
 * an id in FormId, apart from the picker's text, so code that changes one has to keep the other in
 * step. ResetForNew supplies the defaults of a new field and also serves as the callback handed to
 * the save helper.
 */
#include "reports/meta/TfrmReportFieldsInfo.h"

#include "controls/GridComboBox.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "reports/meta/MetaRecordEditing.h"
#include "reports/meta/ReportFieldRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{
QString S(const char *s)
{
    return GetLangText(QString::fromUtf8(s));
}
} // namespace

TfrmReportFieldsInfo::TfrmReportFieldsInfo(QWidget *parent)
    : TfrmBaseInfoV(parent), dsCategory(std::make_unique<TQMemTable>())
{
    setObjectName(QStringLiteral("frmreportfieldsinfo"));
    setWindowTitle(S("打印字段"));
}

// Defined here because the header only forward-declares TQMemTable, and the unique_ptr dsCategory
// needs the complete type to delete it.
TfrmReportFieldsInfo::~TfrmReportFieldsInfo() = default;

void TfrmReportFieldsInfo::InitControls()
{
    TfrmBaseInfoV::InitControls();
    auto *form = new QFormLayout;
    form->setContentsMargins(24, 16, 24, 8);
    form->setVerticalSpacing(8);
    auto edit = [&](const char *name, const char *label) {
        return AddFormLineEdit(form, pnlclient, name, S(label));
    };
    auto spin = [&](const char *name, const char *label, int max) {
        auto *e = new QSpinBox(pnlclient);
        e->setObjectName(QString::fromLatin1(name));
        e->setRange(0, max);
        e->setAccessibleName(S(label));
        form->addRow(S(label), e);
        return e;
    };
    edtfieldname = edit("edtfieldname", "字段名称");
    edtdisplayname = edit("edtdisplayname", "显示名称");
    edtfieldtype = new QComboBox(pnlclient);
    edtfieldtype->setObjectName(QStringLiteral("edtfieldtype"));
    edtfieldtype->setAccessibleName(S("字段类型"));
    // The texts of this list are what DoSave stores, and LoadRecord finds a stored type again by
    // its text.
    edtfieldtype->addItems(ReportFieldTypeNames());
    form->addRow(S("字段类型"), edtfieldtype);
    cbbcategory = new TGridComboBox(pnlclient);
    cbbcategory->setObjectName(QStringLiteral("cbbcategory"));
    cbbcategory->setAccessibleName(S("所属类别"));
    cbbcategory->SetLikeWord(QStringLiteral("%%"));
    form->addRow(S("所属类别"), cbbcategory);
    // Table indexes run from 0 to 4, so five tables can be addressed, the same as the highest
    // table number the form editor accepts.
    edttableindex = spin("edttableindex", "表单顺序", 4);
    edtsequence = spin("edtsequence", "顺序", 100000);
    edtfieldsize = spin("edtfieldsize", "字段长度", 100000);
    chkisshow = new QCheckBox(S("是否显示"), pnlclient);
    chkisshow->setObjectName(QStringLiteral("chkisshow"));
    chktranslate = new QCheckBox(S("是否翻译"), pnlclient);
    chktranslate->setObjectName(QStringLiteral("chktranslate"));
    form->addRow(QString(), chkisshow);
    form->addRow(QString(), chktranslate);
    ClientLayout->addLayout(form);
    ClientLayout->addStretch(1);
    WireEnterKey(edtfieldname);
    resize(480, 470);

    // The forms for the picker.
    EditContext->ClearQuery();
    EditContext->AddQueryWhere(QStringLiteral("1=1"));
    EditContext->AddQueryModel(QStringLiteral("ir.report.form"));
    EditContext->AddQueryFields(QStringLiteral("id,name,code"));
    // Rows left from an earlier load are removed before the query fills the table again.
    if (dsCategory->Active())
        dsCategory->EmptyDataSet();
    QString msg;
    // If the query fails, the picker has no list but the dialog still opens. An existing field
    // keeps its form, because LoadRecord takes the id from the record and not from this list.
    if (EditContext->Query({dsCategory.get()}, msg, true)) {
        cbbcategory->SetupFields(QStringLiteral("name"), QStringLiteral("name"), 180, 300,
                                 QStringLiteral("id"));
        cbbcategory->AddColumn(QStringLiteral("name"), S("名称"), QStringLiteral("name"), 200);
        cbbcategory->SetListSource(dsCategory.get());
        cbbcategory->BindListSource();
    }
    // Connected only after the picker is set up, so text changes during the setup do not reach the
    // handler.
    connect(cbbcategory, &QLineEdit::textChanged, this, [this] { cbbcategoryChange(); });
    connect(cbbcategory, &TGridComboBox::ResultClick, this, [this] { cbbcategoryResultClick(); });
}

// An emptied picker means that no form is chosen; DoSave refuses the resulting 0.
void TfrmReportFieldsInfo::cbbcategoryChange()
{
    if (cbbcategory->text().trimmed().isEmpty())
        FormId = 0;
}

void TfrmReportFieldsInfo::cbbcategoryResultClick()
{
    if (!HasRecords(dsCategory.get()))
        return;
    // The id is read from the current row of dsCategory, so the table has to be brought to the
    // picked row first.
    cbbcategory->SyncListRecord();
    FormId = dsCategory->FieldByName(QStringLiteral("id"))->AsInteger();
}

void TfrmReportFieldsInfo::LoadRecord()
{
    TfrmBaseInfoV::LoadRecord();
    TRemoteApi &api = *EditContext;
    chkContinue->setVisible(!api.EditMode);
    // CopyMode is tested beside the id because a copy has its id set to 0 just below. By the id
    // alone, a second load of the copy would be taken for a new field and lose its values.
    if (api.CurrentId > 0 || api.CopyMode) {
        if (api.CopyMode)
            api.CurrentId = 0; // the save inserts
        edtfieldname->setText(api.GetValueString(QStringLiteral("fieldname")));
        edtdisplayname->setText(api.GetValueString(QStringLiteral("displayname")));
        // A type the data layer does not know shows none and must be chosen.
        edtfieldtype->setCurrentIndex(
            edtfieldtype->findText(CanonicalFieldType(api.GetValueString(QStringLiteral("fieldtype")))));
        edtfieldsize->setValue(api.GetValueInt(QStringLiteral("fieldsize")));
        edtsequence->setValue(api.GetValueInt(QStringLiteral("sequence")));
        edttableindex->setValue(api.GetValueInt(QStringLiteral("table_index")));
        // The caption comes before the id. Setting it can run cbbcategoryChange, which zeroes
        // FormId when the text is empty, so an id assigned earlier could be lost.
        cbbcategory->SetCaption(api.GetValueString(QStringLiteral("order_name")));
        FormId = api.GetValueInt(QStringLiteral("order_id"));
        // Only a stored 1 ticks the box; 0 or another number leaves it empty. DoSave writes 1 or 0
        // in return.
        chkisshow->setChecked(api.GetValueInt(QStringLiteral("isshow")) == 1);
        chktranslate->setChecked(api.GetValueInt(QStringLiteral("translate")) == 1);
    } else {
        ResetForNew();
    }
    edtfieldname->setFocus();
}

void TfrmReportFieldsInfo::ResetForNew()
{
    TfrmBaseInfoV::ResetForNew();
    edtfieldname->clear();
    edtdisplayname->clear();
    // findText answers -1 if the list lacks this type. Nothing is then selected, and DoSave asks
    // for a type.
    edtfieldtype->setCurrentIndex(edtfieldtype->findText(QStringLiteral("ftWideString")));
    edtfieldsize->setValue(0);
    edtsequence->setValue(0);
    edttableindex->setValue(0);
    cbbcategory->SetCaption(QString());
    FormId = 0;
    // A new field starts out as shown and not translated.
    chkisshow->setChecked(true);
    chktranslate->setChecked(false);
    EditContext->EditMode = false;
    EditContext->CopyMode = false;
}

void TfrmReportFieldsInfo::DoSave()
{
    TfrmBaseInfoV::DoSave();
    TRemoteApi &api = *EditContext;
    QString message;
    if (edtfieldname->text().trimmed().isEmpty())
        message += BulletLine(S("请输入字段名称"));
    // The index is -1 when LoadRecord did not find the stored type in the list, so such a field
    // cannot be saved again until a type is chosen.
    if (edtfieldtype->currentIndex() < 0)
        message += BulletLine(S("请选择字段类型"));
    // 0 stands for no form, so the smallest id accepted is 1.
    if (FormId < 1)
        message += BulletLine(S("请选择所属类别"));
    if (!message.isEmpty()) {
        ShowTextWindow(message);
        return;
    }
    // TfrmReportFields sets ModelName before it opens the dialog; the fixed name serves an opener
    // that does not.
    BeginRecordWrite(api, ModelName.isEmpty() ? QStringLiteral("ir.report.fields") : ModelName);
    api.SetDataString(QStringLiteral("fieldname"), edtfieldname->text());
    api.SetDataString(QStringLiteral("displayname"), edtdisplayname->text());
    api.SetDataString(QStringLiteral("fieldtype"), edtfieldtype->currentText());
    // The size goes out through the float setter but is read back as an integer. The spin box
    // yields whole numbers up to 100000, so no fraction is lost.
    api.SetDataFloat(QStringLiteral("fieldsize"), edtfieldsize->value());
    api.SetDataInt(QStringLiteral("order_id"), FormId);
    api.SetDataInt(QStringLiteral("table_index"), edttableindex->value());
    api.SetDataInt(QStringLiteral("sequence"), edtsequence->value());
    api.SetDataInt(QStringLiteral("translate"), chktranslate->isChecked() ? 1 : 0);
    api.SetDataInt(QStringLiteral("isshow"), chkisshow->isChecked() ? 1 : 0);
    ExecuteRecordSave(*this, [this] { ResetForNew(); });
}
