/*
 * Edits classes and lists them beside a tree of departments and grades. The editor keeps the
 * picked grade and teacher as ids next to the choosers' captions: FillInputs sets both from the
 * loaded record, the choosers work on the ids, and WriteValues stores them. The list turns the
 * selected tree node into a query condition. Its category methods work on grades, not classes, and
 * reload the tree, or tree and list together, once a grade has changed.
 */
#include "schooldata/lists/Classes.h"

#include "controls/GridComboBox.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "coursedata/SchoolTrees.h"
#include "schooldata/lists/Grades.h"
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

Tfrmschoolclassinfo::Tfrmschoolclassinfo(QWidget *parent)
    : TfrmSchoolDataInfo("school.class", "班级名称", "班级名称", parent),
      dsgrade(std::make_unique<TQMemTable>()), dsclassteacher(std::make_unique<TQMemTable>())
{
}

Tfrmschoolclassinfo::~Tfrmschoolclassinfo() = default;

void Tfrmschoolclassinfo::AddInputs(QFormLayout *form)
{
    auto edit = [&](const char *name, const char *label) {
        auto *e = new QLineEdit(pnlclient);
        e->setObjectName(QString::fromLatin1(name));
        e->setAccessibleName(GetLangText(S(label)));
        form->addRow(GetLangText(S(label)), e);
        return e;
    };
    // The inputs are created in the order they appear on the form, and the choosers have to exist
    // before the loads and the wiring below use them.
    edtcompletename = edit("edtcompletename", "班级全称");
    cbbgrade = AddChooser(form, "cbbgrade", "所属年级");
    cbbclassteacher = AddChooser(form, "cbbclassteacher", "班主任");
    edtclassroomname = edit("edtclassroomname", "教室名称");
    LoadGrades(true);
    LoadClassTeachers(true);
    // The chooser is handed the address of GradeId, the member FillInputs sets and WriteValues
    // stores, so the editor has to live as long as the chooser may use it. The teacher chooser is
    // wired the same way.
    WireChooser(
        cbbgrade, dsgrade.get(), &GradeId, [this](bool first) { LoadGrades(first); }, &PickGrades);
    WireChooser(
        cbbclassteacher, dsclassteacher.get(), &ClassTeacherId,
        [this](bool first) { LoadClassTeachers(first); }, &PickTeachers);
}

void Tfrmschoolclassinfo::LoadGrades(bool first)
{
    // The condition 1=1 holds for every row, so the choice of grades is not narrowed.
    LoadGradeLookup(*EditContext, *dsgrade, cbbgrade, QStringLiteral("1=1"), first);
}

void Tfrmschoolclassinfo::LoadClassTeachers(bool first)
{
    LoadTeacherLookup(*EditContext, *dsclassteacher, cbbclassteacher, QStringLiteral("1=1"), first);
}

QString Tfrmschoolclassinfo::EmptyNameText() const
{
    return GetLangText(S("请输入班级名称"));
}

QString Tfrmschoolclassinfo::DuplicateText() const
{
    return GetLangText(S("班级名称[%1]已存在，请重新输入"));
}

// Sets the class columns on the request; the name is passed in but not set here. Grade and teacher
// go out as ids, with 0 when none was picked.
void Tfrmschoolclassinfo::WriteValues(TRemoteApi &api, const QString &name, bool isNew)
{
    api.SetDataString(QStringLiteral("complete_name"), edtcompletename->text());
    api.SetDataInt(QStringLiteral("sequence"), edtsequence->value());
    api.SetDataInt(QStringLiteral("grade_id"), GradeId);
    api.SetDataInt(QStringLiteral("class_teacher_id"), ClassTeacherId);
    // The room, code, alias and head count belong to other views: an edit
    // keeps them.
    if (!isNew)
        return;
    // A new class starts active, with no room and no students.
    api.SetDataInt(QStringLiteral("class_room_id"), 0);
    api.SetDataString(QStringLiteral("alias"), QString());
    api.SetDataString(QStringLiteral("code"), QString());
    api.SetDataInt(QStringLiteral("student_count"), 0);
    api.SetDataInt(QStringLiteral("active"), 1);
}

// Reads the record held by EditContext, so it must run after that record was loaded.
void Tfrmschoolclassinfo::FillInputs()
{
    TRemoteApi &api = *EditContext;
    edtcompletename->setText(api.GetValueString(QStringLiteral("complete_name")));
    edtclassroomname->setText(api.GetValueString(QStringLiteral("class_room_name")));
    // Id and caption are filled as a pair from the same record: the id is what gets stored, the
    // caption is what the user sees. Setting one without the other would show one grade and save
    // another.
    GradeId = api.GetValueInt(QStringLiteral("grade_id"));
    cbbgrade->SetCaption(api.GetValueString(QStringLiteral("grade_name")));
    ClassTeacherId = api.GetValueInt(QStringLiteral("class_teacher_id"));
    cbbclassteacher->SetCaption(api.GetValueString(QStringLiteral("class_teacher_name")));
}

void Tfrmschoolclassinfo::StartValues()
{
    edtsequence->setValue(NextSequence());
}

void Tfrmschoolclassinfo::SetResults(const QString &name)
{
    TfrmSchoolDataInfo::SetResults(name);
    // The grade goes back as the text shown in the chooser, not as its id, and is added after the
    // base's own results.
    EditContext->SetResultString(QStringLiteral("grade_name"), cbbgrade->text());
}

// ---- list -----------------------------------------------------------------------

Tfrmselschoolclass::Tfrmselschoolclass(QWidget *parent) : TfrmSchoolDataList(ClassListSpec(), parent)
{
    AddCategoryPanel(S("学部/院系/专业>年级"));
}

void Tfrmselschoolclass::RegisterViewActions()
{
    // Grades and departments are the nodes of the tree, so both lookups are followed by a reload,
    // whatever they answered. Teachers do not appear in the tree, so their lookup needs none.
    RegisterAction(QStringLiteral("asschoolgrade"), [this] {
        ShowGradeList();
        ReloadTreeAndList();
    });
    RegisterAction(QStringLiteral("asschooldept"), [this] {
        ShowDepartmentList();
        ReloadTreeAndList();
    });
    RegisterAction(QStringLiteral("ascourseteacher"), [] { ShowTeacherList(); });
}

void Tfrmselschoolclass::LoadCategoryTree()
{
    int firstGrade = 0;
    if (!LoadDeptGradeTree(*DataApi, *CategoryPanel->dscategory, firstGrade))
        return;
    // The panel is bound to the refilled table before a node is selected in it. SelectKey takes
    // the tree's own node id, not a grade id. When loading fails, neither step runs.
    CategoryPanel->Rebind();
    CategoryPanel->SelectKey(0);
}

// Answers text to be appended to an existing condition, hence the leading "and". A node with
// department 3 and grade 12 gives " and dept_id = 3  and grade_id = 12 "; ids of 0 or 1 add
// nothing, and an empty tree gives an empty text.
QString Tfrmselschoolclass::CategoryCondition() const
{
    if (!CategoryPanel->HasRows())
        return QString();
    QString where;
    const int dept = CategoryPanel->CurrentInt("dept_id");
    const int grade = CategoryPanel->CurrentInt("grade_id");
    if (dept > 1)
        where += QStringLiteral(" and dept_id = %1 ").arg(dept);
    if (grade > 1)
        where += QStringLiteral(" and grade_id = %1 ").arg(grade);
    return where;
}

void Tfrmselschoolclass::NewCategory()
{
    const int id = OpenCategoryEditor(new Tfrmschoolgradeinfo(this), 0, QString());
    if (id <= 0)
        return;
    // The new grade has no node until the tree is read again. Its node id is then looked up from
    // the grade id, because SelectKey works with node ids.
    ReloadTree();
    const QVariant node =
        CategoryPanel->dscategory->Lookup(QStringLiteral("grade_id"), {id}, QStringLiteral("id"));
    CategoryPanel->SelectKey(node.toInt());
}

void Tfrmselschoolclass::EditCategory()
{
    // A node without a grade, such as a department, has nothing to edit here.
    const int grade = CategoryPanel->CurrentInt("grade_id");
    if (grade <= 0)
        return;
    // Noted before the reload, because LoadCategoryTree ends with key 0 selected; the edited node
    // is then selected again.
    const int node = CategoryPanel->CurrentInt("id");
    if (OpenCategoryEditor(new Tfrmschoolgradeinfo(this), grade,
                           QStringLiteral("id,name,short_name,dept_id,dept_name,sequence")) <= 0)
        return;
    ReloadTree();
    CategoryPanel->SelectKey(node);
}

void Tfrmselschoolclass::DeleteCategory()
{
    // An empty tree has no current node to take a grade id from.
    if (!CategoryPanel->HasRows())
        return;
    if (DeleteCategoryRecord(*DataApi, QStringLiteral("school.grade"), CategoryPanel->CurrentInt("grade_id")))
        ReloadTree();
}

std::unique_ptr<TImportExport> Tfrmselschoolclass::MakeCategoryExchange(bool exportMode)
{
    auto d = std::make_unique<TImportExport>(exportMode);
    d->Title = S("全校年级");
    d->FilePrefix = d->Title + QLatin1Char('-');
    d->FormatType = QStringLiteral("asselschoolgrade");
    d->ParentWidget = this;
    const QString text = QStringLiteral("ftWideString");
    // Only the import gets a choice with no field behind it, so that a workbook column can be left
    // unassigned.
    if (!exportMode)
        d->AddField(S("不指定"), QString(), text, 32, false, false, false, false, false, 0);
    d->AddField(S("年级名称"), QStringLiteral("name"), text, 32, true, false, false, false, false, 0);
    d->AddField(S("学部/院系/专业"), QStringLiteral("dept_name"), text, 32, true, false, false, false, false,
                0);
    d->AddField(S("排序"), QStringLiteral("sequence"), QStringLiteral("ftInteger"), 32, true, false, false,
                false, false, 0);
    return d;
}

void Tfrmselschoolclass::ExportCategories()
{
    auto d = MakeCategoryExchange(true);
    // This has to succeed before the copy below, which fills the table it prepares.
    if (!d->BuildImportTable()) {
        ShowMessageBox(S("生成导入头出错，请检查"));
        return;
    }
    // The grades in the columns the panel's import reads.
    TQMemTable grades;
    QString msg;
    DataApi->ClearQuery();
    // The sort order travels inside the condition text, so 1=1 stands in as the condition before
    // it.
    DataApi->AddQueryWhere(QStringLiteral(" 1=1 order by sequence,id"));
    DataApi->AddQueryModel(QStringLiteral("school.grade"));
    DataApi->AddQueryFields(QStringLiteral("name,dept_name,sequence"));
    if (DataApi->Query({&grades}, msg, true))
        TRemoteApi::CopyDataset(d->DataTable.get(), &grades, false);
    if (d->DataTable->Active() && !d->DataTable->IsEmpty())
        d->ShowExportDialog();
    else
        ShowMessageBox(S("选择先导出数据"));
}

void Tfrmselschoolclass::ImportCategoryTable(TQMemTable &rows)
{
    // Imported grades can change both the tree and the grade names shown in the list, so both are
    // read again.
    if (ReportImport(ImportGrades(*DataApi, rows, false)))
        ReloadTreeAndList();
}

TImportOutcome Tfrmselschoolclass::WriteImport(TQMemTable &rows)
{
    return ImportClasses(*DataApi, rows);
}
