#include "schooldata/lists/Grades.h"

#include "controls/GridComboBox.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "core/util/Pinyin.h"
#include "schooldata/lists/Departments.h"
#include "schooldata/lists/SchoolImports.h"
#include "schooldata/lists/SchoolListSpec.h"
#include "schooldata/lists/SchoolTreePanel.h"
#include "shell/exchange/ImportExport.h"
#include "shell/session/Lookups.h"
#include "shell/session/MenuCommands.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}
} // namespace

// ---- editor ---------------------------------------------------------------------

Tfrmschoolgradeinfo::Tfrmschoolgradeinfo(QWidget *parent)
    : TfrmSchoolDataInfo("school.grade", "年级信息", "年级名称", parent),
      dsdept(std::make_unique<TQMemTable>())
{
}

Tfrmschoolgradeinfo::~Tfrmschoolgradeinfo() = default;

void Tfrmschoolgradeinfo::AddInputs(QFormLayout *form)
{
    edtshortname = new QLineEdit(pnlclient);
    edtshortname->setObjectName(QStringLiteral("edtshortname"));
    edtshortname->setAccessibleName(GetLangText(S("年级简称")));
    form->addRow(GetLangText(S("年级简称")), edtshortname);
    cbbdept = new TGridComboBox(pnlclient);
    cbbdept->setObjectName(QStringLiteral("cbbdept"));
    cbbdept->setAccessibleName(GetLangText(S("学部/院系/专业")));
    cbbdept->SetLikeWord(QStringLiteral("%%"));
    form->addRow(GetLangText(S("学部/院系/专业")), cbbdept);
    LoadDepartments(true);
    connect(cbbdept, &QLineEdit::textChanged, this, [this] {
        if (cbbdept->text().trimmed().isEmpty())
            DeptId = 0;
    });
    connect(cbbdept, &TGridComboBox::ResultClick, this, [this] {
        if (!HasRecords(dsdept.get()))
            return;
        cbbdept->SyncListRecord();
        DeptId = dsdept->FieldByName(QStringLiteral("id"))->AsInteger();
    });
    connect(cbbdept, &TGridComboBox::RefreshClick, this, [this] { LoadDepartments(); });
    connect(cbbdept, &TGridComboBox::SearchClick, this, [this] { cbbdeptSearchClick(); });
}

void Tfrmschoolgradeinfo::LoadDepartments(bool first)
{
    LoadDepartmentLookup(*EditContext, *dsdept, cbbdept, QStringLiteral("1=1"), first);
}

void Tfrmschoolgradeinfo::cbbdeptSearchClick()
{
    TSqlParams params;
    if (PickDepartments(params)) {
        for (const TSqlParam &p : params) {
            if (p.Name == QLatin1String("id"))
                DeptId = p.Value.toInt();
            else if (p.Name == QLatin1String("name"))
                cbbdept->SetCaption(p.Value.toString());
        }
    }
    LoadDepartments();
}

QString Tfrmschoolgradeinfo::EmptyNameText() const
{
    return GetLangText(S("请输入年级名称"));
}

QString Tfrmschoolgradeinfo::DuplicateText() const
{
    return GetLangText(S("年级名称[%1]已存在，请重新输入"));
}

void Tfrmschoolgradeinfo::WriteValues(TRemoteApi &api, const QString &name, bool isNew)
{
    api.SetDataString(QStringLiteral("pycode"), GetPinyinInitials(name));
    api.SetDataInt(QStringLiteral("dept_id"), DeptId);
    api.SetDataInt(QStringLiteral("sequence"), edtsequence->value());
    api.SetDataString(QStringLiteral("short_name"), edtshortname->text());
    if (!isNew)
        return;
    api.SetDataString(QStringLiteral("alias"), QString());
    for (const char *c : {"class_count", "weekly_class_hours", "enrol_year"})
        api.SetDataInt(QString::fromLatin1(c), 0);
    api.SetDataInt(QStringLiteral("active"), 1);
}

void Tfrmschoolgradeinfo::FillInputs()
{
    edtshortname->setText(EditContext->GetValueString(QStringLiteral("short_name")));
    DeptId = EditContext->GetValueInt(QStringLiteral("dept_id"));
    cbbdept->SetCaption(EditContext->GetValueString(QStringLiteral("dept_name")));
}

void Tfrmschoolgradeinfo::StartValues()
{
    edtsequence->setValue(NextSequence());
}

// ---- list -----------------------------------------------------------------------

Tfrmselschoolgrade::Tfrmselschoolgrade(QWidget *parent) : TfrmSchoolDataList(GradeListSpec(), parent)
{
    TSchoolTreePanel *panel = AddCategoryPanel(S("学部/院系/专业"));
    panel->OnNew = [this] { NewCategory(); };
    panel->OnEdit = [this] { EditCategory(); };
    panel->OnDelete = [this] { DeleteCategory(); };
    panel->OnImport = [this] {
        auto d = MakeDepartmentExchange(false, QStringLiteral("asselschooldepartmentinfo"), this);
        if (d->ShowImportDialog() && d->DataTable && d->DataTable->Active())
            ImportCategoryTable(*d->DataTable);
    };
    panel->OnExport = [this] { ExportCategories(); };
}

void Tfrmselschoolgrade::InitView()
{
    TfrmSchoolDataList::InitView();
}

void Tfrmselschoolgrade::RegisterViewActions()
{
    RegisterAction(QStringLiteral("asschooldept"), [this] {
        ShowDepartmentList();
        ReloadTreeAndList();
    });
}

void Tfrmselschoolgrade::LoadCategoryTree()
{
    TQMemTable rows;
    QString msg;
    DataApi->ClearQuery();
    DataApi->AddQueryWhere(QStringLiteral(" 1=1 order by sequence "));
    DataApi->AddQueryModel(QStringLiteral("school.department"));
    DataApi->AddQueryFields(QStringLiteral("id,name,0 as parent_id,0 as img_state"));
    if (!DataApi->Query({&rows}, msg, true))
        return;
    TQMemTable &tree = *CategoryPanel->dscategory;
    tree.Close();
    tree.ClearFields();
    tree.AddField(QStringLiteral("id"), ftInteger);
    tree.AddField(QStringLiteral("name"), ftWideString, 32);
    tree.AddField(QStringLiteral("parent_id"), ftInteger);
    tree.AddField(QStringLiteral("img_state"), ftInteger);
    tree.Open();
    tree.AppendRecord({0, S("全部"), -1, 0});
    const int cId = rows.FieldIndex(QStringLiteral("id")), cName = rows.FieldIndex(QStringLiteral("name"));
    for (int r = 0; r < rows.RecordCount(); ++r)
        tree.AppendRecord({rows.RowValue(r, cId), rows.RowValue(r, cName), 0, 0});
    tree.First();
    CategoryPanel->Rebind();
    CategoryPanel->SelectKey(0);
}

QString Tfrmselschoolgrade::CategoryCondition() const
{
    if (!CategoryPanel->HasRows())
        return QString();
    const int id = CategoryPanel->CurrentInt("id");
    if (id > 1)
        return QStringLiteral(" and dept_id = %1 ").arg(id);
    if (id == 1)
        return QStringLiteral(" and dept_id = 0 ");
    return QString();
}

void Tfrmselschoolgrade::NewCategory()
{
    const int id = OpenCategoryEditor(new Tfrmschooldeptinfo(this), 0, QString());
    if (id <= 0)
        return;
    ReloadTree();
    CategoryPanel->SelectKey(id);
}

void Tfrmselschoolgrade::EditCategory()
{
    const int node = CategoryPanel->CurrentInt("id");
    if (node <= 0)
        return;
    if (OpenCategoryEditor(new Tfrmschooldeptinfo(this), node,
                           QStringLiteral("id,name,short_name,sequence")) <= 0)
        return;
    ReloadTree();
    CategoryPanel->SelectKey(node);
}

void Tfrmselschoolgrade::DeleteCategory()
{
    if (!CategoryPanel->HasRows())
        return;
    if (DeleteCategoryRecord(*DataApi, QStringLiteral("school.department"), CategoryPanel->CurrentInt("id")))
        ReloadTree();
}

void Tfrmselschoolgrade::ImportCategoryTable(TQMemTable &rows)
{
    if (ReportImport(ImportDepartments(*DataApi, rows)))
        ReloadTree();
}

void Tfrmselschoolgrade::ExportCategories()
{
    auto d = MakeDepartmentExchange(true, QStringLiteral("asselschooldepartmentinfo"), this);
    if (!d->BuildImportTable()) {
        ShowMessageBox(S("生成导入头出错，请检查"));
        return;
    }
    TQMemTable &tree = *CategoryPanel->dscategory;
    if (tree.Active()) {
        TQMemTable &out = *d->DataTable;
        const int cId = tree.FieldIndex(QStringLiteral("id")),
                  cName = tree.FieldIndex(QStringLiteral("name"));
        for (int r = 0; r < tree.RecordCount(); ++r)
            if (tree.RowValue(r, cId).toInt() > 0)
                out.AppendRecord({tree.RowValue(r, cName), QString()});
    }
    if (d->DataTable->Active() && !d->DataTable->IsEmpty())
        d->ShowExportDialog();
    else
        ShowMessageBox(S("选择先导出数据"));
}

TImportOutcome Tfrmselschoolgrade::WriteImport(TQMemTable &rows)
{
    return ImportGrades(*DataApi, rows, true);
}

void Tfrmselschoolgrade::ImportTable(TQMemTable &rows)
{
    if (ReportImport(WriteImport(rows)))
        ReloadTreeAndList();
}
