/*
 * Supplies the department versions of the shared list, editor and batch-add dialog, and builds the
 * import and export description that other lists use for their departments. The editor adds a
 * short name, writes it together with the name's pinyin initials, and hands it back after an edit.
 * File imports go to ImportDepartments and pasted names to BatchAddDepartments; an accepted batch
 * reloads the list.
 */
#include "schooldata/lists/Departments.h"

#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "core/util/Pinyin.h"
#include "schooldata/lists/SchoolImports.h"
#include "schooldata/lists/SchoolListSpec.h"
#include "shell/exchange/ImportExport.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

#include <memory>

Tfrmschooldeptinfo::Tfrmschooldeptinfo(QWidget *parent)
    : TfrmSchoolDataInfo("school.department", "学部/院系/专业", "学部/院系/专业", parent)
{
}

void Tfrmschooldeptinfo::AddInputs(QFormLayout *form)
{
    edtshortname = new QLineEdit(pnlclient);
    edtshortname->setObjectName(QStringLiteral("edtshortname"));
    edtshortname->setAccessibleName(GetLangText(QStringLiteral("简称")));
    form->addRow(GetLangText(QStringLiteral("简称")), edtshortname);
}

QString Tfrmschooldeptinfo::EmptyNameText() const
{
    return GetLangText(QStringLiteral("请输入学部/院系/专业"));
}

QString Tfrmschooldeptinfo::DuplicateText() const
{
    return GetLangText(QStringLiteral("学部/院系/专业[%1]已存在，请重新输入"));
}

void Tfrmschooldeptinfo::WriteValues(TRemoteApi &api, const QString &name, bool isNew)
{
    // The alias is blanked for an insert only, and active is set to 1 below under the same test,
    // so saving an edit doesn't touch either of them.
    if (isNew)
        api.SetDataString(QStringLiteral("alias"), QString());
    api.SetDataString(QStringLiteral("short_name"), edtshortname->text());
    api.SetDataString(QStringLiteral("pycode"), GetPinyinInitials(name));
    api.SetDataInt(QStringLiteral("sequence"), edtsequence->value());
    if (isNew)
        api.SetDataInt(QStringLiteral("active"), 1);
}

void Tfrmschooldeptinfo::FillInputs()
{
    edtshortname->setText(EditContext->GetValueString(QStringLiteral("short_name")));
}

void Tfrmschooldeptinfo::SetResults(const QString &name)
{
    // The base puts its own results in place first. The short name is added for an edit only;
    // after an insert this method passes none on.
    TfrmSchoolDataInfo::SetResults(name);
    if (EditContext->EditMode)
        EditContext->SetResultString(QStringLiteral("short_name"), edtshortname->text());
}

// The caller owns the result. Import and export share the name and short-name columns in the same
// order, so an exported file has the columns an import offers.
std::unique_ptr<TImportExport> MakeDepartmentExchange(bool exportMode, const QString &formatType,
                                                      QWidget *parent)
{
    auto d = std::make_unique<TImportExport>(exportMode);
    d->Title = QStringLiteral("学部院系专业");
    d->FilePrefix = d->Title + QLatin1Char('-');
    d->FormatType = formatType;
    d->ParentWidget = parent;
    const QString text = QStringLiteral("ftWideString");
    // An import gets one extra entry at the front, labelled as unassigned and with an empty field
    // name, so a file column can be tied to no field. An export has no use for it.
    if (!exportMode)
        d->AddField(QStringLiteral("不指定"), QString(), text, 32, false, false, false, false, false, 0);
    d->AddField(QStringLiteral("学部/院系/专业"), QStringLiteral("name"), text, 32, true, false, false, false,
                false, 0);
    d->AddField(QStringLiteral("简称"), QStringLiteral("short_name"), text, 32, true, false, false, false,
                false, 0);
    return d;
}

namespace
{
// Lives at namespace scope, so the texts outlast each dialog built from them.
const TBatchAddTexts kDeptBatch{"批量新增学部/院系/专业",
                                "名称列表(一行一个学部/院系/专业名称，可从 Excel档复制)",
                                "请先添加学部/院系/专业，操作被取消", "确认要批量添加以上学部/院系/专业吗？"};
}

Tfrmbatchadddeptinfo::Tfrmbatchadddeptinfo(QWidget *parent)
    : TfrmSchoolBatchAdd(kDeptBatch, &BatchAddDepartments, parent)
{
}

Tfrmselschooldept::Tfrmselschooldept(QWidget *parent) : TfrmSchoolDataList(DepartmentListSpec(), parent) {}

void Tfrmselschooldept::InitView()
{
    TfrmSchoolDataList::InitView();
    // The rows are loaded as soon as the base has set up the view, without waiting for a search.
    Refresh();
}

TImportOutcome Tfrmselschooldept::WriteImport(TQMemTable &rows)
{
    return ImportDepartments(*DataApi, rows);
}

void Tfrmselschooldept::BatchAdd()
{
    // The dialog has done its writing by the time it is accepted, so all that is left here is the
    // message and a reload that brings in the new rows.
    std::unique_ptr<Tfrmbatchadddeptinfo> dlg(CreateForm<Tfrmbatchadddeptinfo>());
    if (dlg->exec() != QDialog::Accepted)
        return;
    ShowMessageBox(GetLangText(QStringLiteral("批量添加成功！")));
    Refresh();
}
