/*
 * Shows grades beside a panel of departments and edits a grade together with the department it
 * belongs to. The panel's current row is turned into the SQL condition that filters the grades.
 * Changes to departments go through the editor, exchange and import used by the department list,
 * so both places write them alike. In the grade editor DeptId is what gets saved; the chooser only
 * displays a caption for it.
 */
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

// Defined here, where the full TQMemTable type is included, because destroying dsdept needs it.
Tfrmschoolgradeinfo::~Tfrmschoolgradeinfo() = default;

void Tfrmschoolgradeinfo::AddInputs(QFormLayout *form)
{
    edtshortname = new QLineEdit(pnlclient);
    edtshortname->setObjectName(QStringLiteral("edtshortname"));
    edtshortname->setAccessibleName(GetLangText(S("年级简称")));
    form->addRow(GetLangText(S("年级简称")), edtshortname);
    cbbdept = AddChooser(form, "cbbdept", "学部/院系/专业");
    LoadDepartments(true);
    // cbbdept must be set by now, since its pointer is copied into this call and into the lookup
    // load above. DeptId goes by address, so a choice can land directly in the member that
    // WriteValues saves.
    WireChooser(
        cbbdept, dsdept.get(), &DeptId, [this](bool first) { LoadDepartments(first); }, &PickDepartments);
}

void Tfrmschoolgradeinfo::LoadDepartments(bool first)
{
    // The condition 1=1 holds for each row, so the chooser isn't narrowed to some departments.
    LoadDepartmentLookup(*EditContext, *dsdept, cbbdept, QStringLiteral("1=1"), first);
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
    // An edit ends here. Without this return each edit would set the stored class count, weekly
    // hours and enrolment year back to 0.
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
    // The id and the caption must be set together: with the caption alone, the editor would show
    // one department and save the id of another.
    DeptId = EditContext->GetValueInt(QStringLiteral("dept_id"));
    cbbdept->SetCaption(EditContext->GetValueString(QStringLiteral("dept_name")));
}

void Tfrmschoolgradeinfo::StartValues()
{
    // Only the display order is set here; this method leaves the short name and the chosen
    // department alone.
    edtsequence->setValue(NextSequence());
}

// ---- list -----------------------------------------------------------------------

Tfrmselschoolgrade::Tfrmselschoolgrade(QWidget *parent) : TfrmSchoolDataList(GradeListSpec(), parent)
{
    AddCategoryPanel(S("学部/院系/专业"));
}

void Tfrmselschoolgrade::RegisterViewActions()
{
    RegisterAction(QStringLiteral("asschooldept"), [this] {
        ShowDepartmentList();
        // Departments may have been added, renamed or removed in that list, which affects the
        // panel and the filter of the grades, so both are loaded again.
        ReloadTreeAndList();
    });
}

void Tfrmselschoolgrade::LoadCategoryTree()
{
    // The sort order rides on the condition: 1=1 lets each department through and the rest puts
    // them in display order.
    LoadFlatCategoryTree(QStringLiteral("school.department"), QStringLiteral(" 1=1 order by sequence "));
}

QString Tfrmselschoolgrade::CategoryCondition() const
{
    // An empty panel has no current row to read an id from, so the grades stay unfiltered.
    if (!CategoryPanel->HasRows())
        return QString();
    const int id = CategoryPanel->CurrentInt("id");
    // A row with id 7 gives "and dept_id = 7". The row with id 1 stands for grades without a
    // department, which are stored with dept_id 0. An id of 0 or less adds no filter.
    if (id > 1)
        return QStringLiteral(" and dept_id = %1 ").arg(id);
    if (id == 1)
        return QStringLiteral(" and dept_id = 0 ");
    return QString();
}

void Tfrmselschoolgrade::NewCategory()
{
    // The editor has this list as its Qt parent and is also held by a unique_ptr. Deleting it
    // takes it out of the parent's children, so it isn't freed twice.
    NewFlatCategory(std::make_unique<Tfrmschooldeptinfo>(this));
}

void Tfrmselschoolgrade::EditCategory()
{
    // short_name has to be among these fields because the department editor's FillInputs reads it.
    EditFlatCategory(std::make_unique<Tfrmschooldeptinfo>(this),
                     QStringLiteral("id,name,short_name,sequence"));
}

void Tfrmselschoolgrade::DeleteCategory()
{
    DeleteFlatCategory(QStringLiteral("school.department"));
}

std::unique_ptr<TImportExport> Tfrmselschoolgrade::MakeCategoryExchange(bool exportMode)
{
    return MakeDepartmentExchange(exportMode, QStringLiteral("asselschooldepartmentinfo"), this);
}

void Tfrmselschoolgrade::ImportCategoryTable(TQMemTable &rows)
{
    // The panel is reloaded only when ReportImport answers true; the rows of the grade list are
    // not reloaded here.
    if (ReportImport(ImportDepartments(*DataApi, rows)))
        ReloadTree();
}

TImportOutcome Tfrmselschoolgrade::WriteImport(TQMemTable &rows)
{
    return ImportGrades(*DataApi, rows, true);
}
