/*
 * Supplies the teacher list window, the editor for one teacher and the specification that shapes
 * the list. Both windows fill in hooks of their base classes: the editor adds a group chooser and
 * the values to be saved, the list adds its filters, tree and imports. A filter change leads to a
 * refresh, and CategoryCondition then joins the tree node, the ticked grades and the class-teacher
 * choice into one condition. The grades are reloaded together with the tree, so the filter follows
 * changes made elsewhere.
 */
#include "schooldata/lists/Teachers.h"

#include "controls/CheckComBo.h"
#include "controls/GridComboBox.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "core/util/Pinyin.h"
#include "coursedata/TableRows.h"
#include "schooldata/lists/SchoolListSpec.h"
#include "schooldata/lists/SchoolTreePanel.h"
#include "schooldata/lists/TeacherGroups.h"
#include "schooldata/lists/TeacherImports.h"
#include "schooldata/lists/TeacherQuery.h"
#include "shell/exchange/ImportExport.h"
#include "shell/images/ToolImageNumbers.h"
#include "shell/session/Lookups.h"
#include "shell/session/MenuCommands.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}
} // namespace

const TSchoolListSpec &TeacherListSpec()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The values are matched by position: a new entry must go where its member stands in
    // TSchoolListSpec.
    static const TSchoolListSpec spec{
        "全校教师名单",
        "course.teacher",
        "asselcourseteacher",
        "是否确认保存【教师】显示排序?",
        {{"name", "教师姓名", 150}, {"teacher_group_name", "教研组", 90}, {"sequence", "显示排序", 70}},
        "id,name,alias,teacher_group_id,teacher_group_name,sequence",
        // Without an order the saved display order would never show.
        "order by sequence,id",
        false,
        true,
        {{"教研组", "asteachergroup", ToolImageNo::TeacherGroup, true}},
        "全校教师名单",
        "全校教师名单",
        {{"教师姓名", "name", false, true},
         {"教研组", "teacher_group_name", false, true},
         {"排序", "sequence", true, true}},
        {"name", "teacher_group_name"},
        {"teacher_group_id"},
    };
    return spec;
}

// ---- editor ---------------------------------------------------------------------

Tfrmcourseteacherinfo::Tfrmcourseteacherinfo(QWidget *parent)
    : TfrmSchoolDataInfo("course.teacher", "教师名称", "教师姓名", parent),
      dsgroup(std::make_unique<TQMemTable>())
{
}

// Defaulted here, where QMemTable.h is included, because unique_ptr needs the complete TQMemTable
// to delete dsgroup.
Tfrmcourseteacherinfo::~Tfrmcourseteacherinfo() = default;

void Tfrmcourseteacherinfo::AddInputs(QFormLayout *form)
{
    // The chooser has to exist before LoadGroups, which passes cbbgroup on to the lookup.
    // WireChooser then receives the address of GroupId and a callback that captures this form, so
    // neither may be used once the form is gone.
    cbbgroup = AddChooser(form, "cbbgroup", "教研组");
    LoadGroups(true);
    WireChooser(
        cbbgroup, dsgroup.get(), &GroupId, [this](bool first) { LoadGroups(first); }, &PickTeacherGroups);
}

void Tfrmcourseteacherinfo::LoadGroups(bool first)
{
    LoadTeacherGroupLookup(*EditContext, *dsgroup, cbbgroup, QStringLiteral("1=1"), first);
}

QString Tfrmcourseteacherinfo::EmptyNameText() const
{
    return GetLangText(S("请输入教师名称"));
}

QString Tfrmcourseteacherinfo::DuplicateText() const
{
    return GetLangText(S("教师名称[%1]已存在，请重新输入"));
}

// Adds the values beyond the name. The pinyin initials are worked out again on each save, so they
// follow a changed name, and the group is saved from GroupId, not from the chooser's caption.
void Tfrmcourseteacherinfo::WriteValues(TRemoteApi &api, const QString &name, bool isNew)
{
    api.SetDataString(QStringLiteral("pycode"), GetPinyinInitials(name));
    api.SetDataInt(QStringLiteral("sequence"), edtsequence->value());
    api.SetDataInt(QStringLiteral("teacher_group_id"), GroupId);
    // Code and alias belong to other views: an edit keeps them.
    if (!isNew)
        return;
    api.SetDataString(QStringLiteral("code"), QString());
    api.SetDataString(QStringLiteral("alias"), QString());
    api.SetDataInt(QStringLiteral("active"), 1);
}

// Id and caption are both taken from the edited record, without a search in dsgroup. They must be
// set together: the caption is what the user sees, GroupId is what WriteValues saves.
void Tfrmcourseteacherinfo::FillInputs()
{
    GroupId = EditContext->GetValueInt(QStringLiteral("teacher_group_id"));
    cbbgroup->SetCaption(EditContext->GetValueString(QStringLiteral("teacher_group_name")));
}

void Tfrmcourseteacherinfo::StartValues()
{
    // The chosen group stays for the next teacher.
    edtsequence->setValue(NextSequence());
}

// ---- list -----------------------------------------------------------------------

Tfrmselcourseteacher::Tfrmselcourseteacher(QWidget *parent)
    : TfrmSchoolDataList(TeacherListSpec(), parent), dsGrade(std::make_unique<TQMemTable>())
{
    // The cast gives null if the panel has no box layout. The filter widgets are then still
    // created, since other methods use them, but they are not placed in a row.
    auto *row = qobject_cast<QBoxLayout *>(pnlmaintop->layout());
    cbbGrade = new TCheckComBo(pnlmaintop);
    cbbGrade->setObjectName(QStringLiteral("cbbGrade"));
    cbbGrade->setAccessibleName(GetLangText(S("选择年级")));
    cbbGrade->SetEmptyValue(GetLangText(S("选择年级")));
    // Grade ids go into the condition as numbers.
    cbbGrade->SetIsInt(true);
    cbbGrade->SetFieldName(QStringLiteral("grade_id"));
    cbbGrade->setMinimumWidth(150);
    Label1 = new QLabel(GetLangText(S("班主任")), pnlmaintop);
    Label1->setObjectName(QStringLiteral("Label1"));
    auto radio = [this](const char *name, const char *text) {
        auto *r = new QRadioButton(GetLangText(S(text)), pnlmaintop);
        r->setObjectName(QString::fromLatin1(name));
        r->setAccessibleName(r->text());
        // Changing the choice toggles two buttons, one off and one on. Reacting only to the one
        // switched on gives a single Refresh per change.
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                Refresh();
        });
        return r;
    };
    rbAll = radio("rbAll", "包含");
    rbNoClassTeacher = radio("rbNoClassTeacher", "不包含");
    rbClassTeacher = radio("rbClassTeacher", "仅显示");
    {
        // The initial choice is made with signals blocked; otherwise toggled would start a Refresh
        // from inside the constructor. The buttons share a parent, so Qt lets only one of them be
        // checked.
        const QSignalBlocker block(rbAll);
        rbAll->setChecked(true);
    }
    // Places the filters right behind the search box. With edttext at position 2 they take
    // positions 3 to 7; if the box is not in this layout, indexOf gives -1 and they start at 0.
    int at = row ? row->indexOf(edttext) + 1 : 0;
    for (QWidget *w :
         std::initializer_list<QWidget *>{cbbGrade, Label1, rbAll, rbNoClassTeacher, rbClassTeacher})
        if (row)
            row->insertWidget(at++, w);

    AddCategoryPanel(S("教研组"));
}

Tfrmselcourseteacher::~Tfrmselcourseteacher() = default;

void Tfrmselcourseteacher::InitView()
{
    TfrmSchoolDataList::InitView();
    LoadGradeFilter();
}

void Tfrmselcourseteacher::RegisterViewActions()
{
    RegisterAction(QStringLiteral("asteachergroup"), [this] { ShowGroups(); });
}

void Tfrmselcourseteacher::ShowGroups()
{
    // The teacher rows show the group's name, so a change made in the group list concerns both the
    // tree and the list.
    ShowTeacherGroupList();
    ReloadTreeAndList();
}

void Tfrmselcourseteacher::LoadGradeFilter()
{
    // Ticked grades that are still there stay ticked.
    QSet<QString> ticked;
    // The ticks must be read before ClearItems drops them. Position 0 is the "全部" item with its
    // empty key, so the loop starts at 1.
    const QStringList keys = cbbGrade->KeyValues();
    for (int i = 1; i < keys.size(); ++i)
        if (cbbGrade->IsChecked(i))
            ticked.insert(keys.at(i));
    cbbGrade->ClearItems();
    cbbGrade->AddItem(GetLangText(S("全部")), QString(), false);
    QString msg;
    DataApi->ClearQuery();
    DataApi->AddQueryWhere(QStringLiteral("1=1"));
    DataApi->AddQueryModel(QStringLiteral("school.grade"));
    DataApi->AddQueryFields(QStringLiteral("id,name"));
    if (!DataApi->Query({dsGrade.get()}, msg, true))
        return;
    const TTableRows rows(*dsGrade);
    const int cId = rows.Col("id"), cName = rows.Col("name");
    for (int i = 0; i < rows.Count(); ++i) {
        const QString key = QString::number(rows.Int(i, cId));
        // Ticks are restored by grade id, not by position. If 4 and 6 were ticked and 6 has been
        // deleted, 4 is ticked again wherever it now stands.
        cbbGrade->AddItem(rows.Text(i, cName), key, ticked.contains(key));
    }
}

void Tfrmselcourseteacher::LoadCategoryTree()
{
    // Grades added, renamed or deleted elsewhere reach the filter with the tree.
    LoadGradeFilter();
    LoadFlatCategoryTree(QStringLiteral("course.teacher.group"), QStringLiteral(" 1=1 order by id "));
}

// Rebuilt from the controls on each call, with nothing cached. A ticked grade costs one query for
// its teachers and a choice other than rbAll loads the classes, so a call can reach the server
// more than once.
QString Tfrmselcourseteacher::CategoryCondition() const
{
    // Every part is " and …": the order of the parts does not matter.
    QString where;
    // The current node is read only when the tree has rows; without rows the group part is left
    // out.
    if (CategoryPanel->HasRows())
        where += TeacherGroupCondition(CategoryPanel->CurrentInt("id"));
    where += GradeTeacherCondition(*DataApi, cbbGrade->BuildCondition(true));
    if (!rbAll->isChecked())
        where += ClassTeacherCondition(rbClassTeacher->isChecked() ? TClassTeacherFilter::Only
                                                                   : TClassTeacherFilter::Exclude,
                                       LoadClassTeacherIds(*DataApi));
    return where;
}

void Tfrmselcourseteacher::NewCategory()
{
    // The editor has a Qt parent and is also held by a unique_ptr. That does not delete it twice,
    // because a QObject that is deleted first removes itself from its parent.
    NewFlatCategory(std::make_unique<Tfrmcourseteachergroupinfo>(this));
}

void Tfrmselcourseteacher::EditCategory()
{
    EditFlatCategory(std::make_unique<Tfrmcourseteachergroupinfo>(this), QStringLiteral("id,name,sequence"));
}

void Tfrmselcourseteacher::DeleteCategory()
{
    DeleteFlatCategory(QStringLiteral("course.teacher.group"));
}

std::unique_ptr<TImportExport> Tfrmselcourseteacher::MakeCategoryExchange(bool exportMode)
{
    auto d = std::make_unique<TImportExport>(exportMode);
    d->Title = S("教研组");
    d->FilePrefix = d->Title + QLatin1Char('-');
    d->FormatType = QStringLiteral("ascourseteachergroupinfo");
    d->ParentWidget = this;
    const QString text = QStringLiteral("ftWideString");
    // Only an import gets the "不指定" entry, which has an empty field name. An export has the group
    // name as its single field.
    if (!exportMode)
        d->AddField(S("不指定"), QString(), text, 32, false, false, false, false, false, 0);
    d->AddField(S("教研组"), QStringLiteral("name"), text, 32, true, false, false, false, false, 0);
    return d;
}

void Tfrmselcourseteacher::ImportCategoryTable(TQMemTable &rows)
{
    // The teacher rows do not change: only the tree reloads.
    if (ReportImport(ImportTeacherGroups(*DataApi, rows)))
        ReloadTree();
}

TImportOutcome Tfrmselcourseteacher::WriteImport(TQMemTable &rows)
{
    // Hands the outcome back unreported, whereas ImportCategoryTable passes its own outcome to
    // ReportImport.
    return ImportTeachers(*DataApi, rows);
}
