// The side pages of the plan view: grades on the class page, teachers on
// the teacher page. Edit and delete act on the record the current node
// stands for (its grade_id or teacher_id), read by id; nodes without one
// have nothing to edit and nothing to delete.
#include "schooldata/plan/ClassHoursView.h"

#include "core/data/DatasetHelpers.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "schooldata/lists/Grades.h"
#include "schooldata/lists/SchoolDataList.h"
#include "schooldata/lists/SchoolImports.h"
#include "schooldata/lists/SchoolTreePanel.h"
#include "schooldata/lists/TeacherImports.h"
#include "schooldata/lists/Teachers.h"
#include "schooldata/plan/PlanTreePage.h"
#include "shell/exchange/ImportExport.h"

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Caption, field, integer: the columns both the import and the export of a
// side page carry.
struct TPanelField {
    const char *Caption;
    const char *Field;
    bool Integer;
};

// Import and export share these lists. A column added here must also be added to the field text
// that ExportGrades or ExportTeachers passes to its query.
const TPanelField kGradeFields[] = {
    {"年级名称", "name", false}, {"学部/院系/专业", "dept_name", false}, {"排序", "sequence", true}};
const TPanelField kTeacherFields[] = {
    {"教师姓名", "name", false}, {"教研组", "teacher_group_name", false}, {"排序", "sequence", true}};

// Builds the import or export descriptor of a side page. Taking the array by reference lets the
// compiler supply its length, so a table can grow with no count to keep. The file prefix is the
// title plus a dash, such as 全校年级-.
template <size_t N>
std::unique_ptr<TImportExport> panelExchange(bool exportMode, const char *title, const char *layoutKey,
                                             const TPanelField (&fields)[N], QWidget *parent)
{
    auto d = std::make_unique<TImportExport>(exportMode);
    d->Title = S(title);
    d->FilePrefix = d->Title + QLatin1Char('-');
    d->FormatType = QString::fromLatin1(layoutKey);
    d->ParentWidget = parent;
    const QString text = QStringLiteral("ftWideString");
    // Import alone gets this entry, with an empty field name, ahead of the real fields.
    if (!exportMode)
        d->AddField(S("不指定"), QString(), text, 32, false, false, false, false, false, 0);
    for (const TPanelField &f : fields)
        d->AddField(S(f.Caption), QString::fromLatin1(f.Field),
                    f.Integer ? QStringLiteral("ftInteger") : text, 32, true, false, false, false, false, 0);
    return d;
}

// Fills an export descriptor with the model's records and opens the export
// dialog; the plain messages of every list export otherwise.
bool exportRecords(TRemoteApi &api, TImportExport &d, const QString &model, const QString &fields)
{
    // The table is prepared first because the queried rows are copied into d.DataTable below.
    if (!d.BuildImportTable()) {
        ShowMessageBox(S("生成导入头出错，请检查"));
        return false;
    }
    TQMemTable rows;
    QString msg;
    api.ClearQuery();
    // 1=1 keeps every record and lets the order clause travel in the same text; id settles the
    // order of records with equal sequence.
    api.AddQueryWhere(QStringLiteral(" 1=1 order by sequence,id"));
    api.AddQueryModel(model);
    api.AddQueryFields(fields);
    if (!api.Query({&rows}, msg, true))
        return false;
    if (rows.Active())
        TRemoteApi::CopyDataset(d.DataTable.get(), &rows, false);
    // With no records the method ends here with a message, so the export dialog does not open on
    // an empty table.
    if (!d.DataTable->Active() || d.DataTable->IsEmpty()) {
        ShowMessageBox(S("选择先导出数据"));
        return false;
    }
    return d.ShowExportDialog();
}

// Opens a record editor, new (id 0) or on the stored record of that id;
// answers the id saved last, 0 when nothing was saved.
int openEditor(TRemoteApi &api, TfrmBaseInfoV *editor, int id, const QString &fields)
{
    // Takes ownership at once, so the editor is freed on each way out, early returns included.
    std::unique_ptr<TfrmBaseInfoV> dlg(editor);
    dlg->EnsureCreated();
    if (id <= 0) {
        dlg->exec();
        // The result of exec is not used: RecordAdded decides, so a record added before the dialog
        // was cancelled still counts.
        return dlg->RecordAdded ? dlg->EditContext->CurrentId : 0;
    }
    TQMemTable record;
    QString msg;
    api.ClearQuery();
    api.AddQueryWhere(QStringLiteral(" id = %1 ").arg(id));
    api.AddQueryModel(dlg->ModelName);
    api.AddQueryFields(fields);
    // The record is read afresh by id, since the tree may be older than the stored data; if it is
    // gone, the dialog is not shown.
    if (!api.Query({&record}, msg, true) || !HasRecords(&record))
        return 0;
    dlg->EditContext->SetEditMode(false);
    dlg->EditContext->CurrentId = id;
    dlg->EditContext->LoadValuesFromDataset(&record, false);
    return dlg->exec() == QDialog::Accepted ? id : 0;
}

const char *const kGradeEditorFields = "id,name,short_name,alias,dept_id,dept_name,sequence";
const char *const kTeacherEditorFields = "id,name,alias,teacher_group_id,teacher_group_name,sequence";
} // namespace

// ---- grades ---------------------------------------------------------------------------

void Tfrmcourseclasshours::NewGrade()
{
    // With id 0 no record is read, so the field list can be empty.
    const int id = openEditor(*DataApi, new Tfrmschoolgradeinfo(this), 0, QString());
    if (id <= 0)
        return;
    // The new grade can be selected only once the tree holds it, so the reload comes first.
    // m_treesReady is true again by then, so a node change reported by the selection queries the
    // list for that grade.
    ReloadClassTreeAndList();
    tsgroup->SelectKey(tsgroup->KeyOf("grade_id", id, "class_id"));
}

void Tfrmcourseclasshours::EditGrade()
{
    const int grade = tsgroup->CurrentInt("grade_id");
    if (grade <= 0)
        return;
    if (openEditor(*DataApi, new Tfrmschoolgradeinfo(this), grade, QString::fromLatin1(kGradeEditorFields)) <=
        0)
        return;
    // The edit may have moved the grade to another department, so the tree is loaded again and the
    // grade found by its key.
    ReloadClassTreeAndList();
    tsgroup->SelectKey(tsgroup->KeyOf("grade_id", grade, "class_id"));
}

void Tfrmcourseclasshours::DeleteGrade()
{
    // An empty tree is passed over silently, while a node without a grade is answered with a
    // message.
    if (!tsgroup->HasRows())
        return;
    const int grade = tsgroup->CurrentInt("grade_id");
    if (grade <= 0) {
        ShowMessageBox(GetLangText(S("此分类不能删除")));
        return;
    }
    if (DeleteCategoryRecord(*DataApi, QStringLiteral("school.grade"), grade))
        ReloadClassTreeAndList();
}

void Tfrmcourseclasshours::ImportGrades()
{
    auto d = panelExchange(false, "全校年级", "asselschoolgrade", kGradeFields, this);
    // The tests run left to right, so the table is touched only after the dialog was accepted and
    // the pointer checked. A cancel and an empty table both end here without a message.
    if (!d->ShowImportDialog() || !d->DataTable || !d->DataTable->Active() || d->DataTable->IsEmpty())
        return;
    ImportGradeTable(*d->DataTable);
}

// Takes rows already read, with no dialog. The leading :: picks the free function; without it the
// member ImportGrades, which takes no arguments, would hide it.
void Tfrmcourseclasshours::ImportGradeTable(TQMemTable &rows)
{
    // Missing departments are made in the same transaction as the grades.
    if (TfrmSchoolDataList::ReportImport(::ImportGrades(*DataApi, rows, false)))
        ReloadClassTreeAndList();
}

bool Tfrmcourseclasshours::ExportGrades()
{
    auto d = panelExchange(true, "全校年级", "asselschoolgrade", kGradeFields, this);
    return exportRecords(*DataApi, *d, QStringLiteral("school.grade"),
                         QStringLiteral("name,dept_name,sequence"));
}

// ---- teachers -------------------------------------------------------------------------

void Tfrmcourseclasshours::NewTeacher()
{
    const int id = openEditor(*DataApi, new Tfrmcourseteacherinfo(this), 0, QString());
    if (id <= 0)
        return;
    ReloadTeacherTreeAndList();
    tsteacher->SelectKey(tsteacher->KeyOf("teacher_id", id));
}

void Tfrmcourseclasshours::EditTeacher()
{
    const int teacher = tsteacher->CurrentInt("teacher_id");
    if (teacher <= 0)
        return;
    if (openEditor(*DataApi, new Tfrmcourseteacherinfo(this), teacher,
                   QString::fromLatin1(kTeacherEditorFields)) <= 0)
        return;
    // The teacher may now stand under another group; the key is built from teacher_id alone, so
    // the group does not matter.
    ReloadTeacherTreeAndList();
    tsteacher->SelectKey(tsteacher->KeyOf("teacher_id", teacher));
}

void Tfrmcourseclasshours::DeleteTeacher()
{
    if (!tsteacher->HasRows())
        return;
    const int teacher = tsteacher->CurrentInt("teacher_id");
    if (teacher <= 0) {
        ShowMessageBox(GetLangText(S("此分类不能删除")));
        return;
    }
    if (DeleteCategoryRecord(*DataApi, QStringLiteral("course.teacher"), teacher))
        ReloadTeacherTreeAndList();
}

void Tfrmcourseclasshours::ImportTeachers()
{
    auto d = panelExchange(false, "全校教师名单", "asselcourseteacher", kTeacherFields, this);
    if (!d->ShowImportDialog() || !d->DataTable || !d->DataTable->Active() || d->DataTable->IsEmpty())
        return;
    ImportTeacherTable(*d->DataTable);
}

// The tree and list are loaded again only if ReportImport answers true. The :: is needed here too,
// as a member has the same name.
void Tfrmcourseclasshours::ImportTeacherTable(TQMemTable &rows)
{
    // Missing groups are made in the same transaction as the teachers.
    if (TfrmSchoolDataList::ReportImport(::ImportTeachers(*DataApi, rows)))
        ReloadTeacherTreeAndList();
}

// False covers a failed query and an empty teacher table alike, so a caller cannot tell them apart
// by the result.
bool Tfrmcourseclasshours::ExportTeachers()
{
    auto d = panelExchange(true, "全校教师名单", "asselcourseteacher", kTeacherFields, this);
    return exportRecords(*DataApi, *d, QStringLiteral("course.teacher"),
                         QStringLiteral("name,teacher_group_name,sequence"));
}
