/*
 * Turns short constant descriptions of the school's base models into filled drop-down pickers, and
 * runs list dialogs from which records are picked. Each Load function hands one description to
 * loadLookup, which queries the model into the caller's dataset and then sets up and binds the
 * picker. Each Pick function names a registered form class, and pick copies the chosen values into
 * the caller's parameters. The loaders and NextSequenceNumber rebuild the query held by the
 * caller's TRemoteApi, so a half-built query on that object is lost. The remaining functions reach
 * open views through the page host, or cut text.
 */
#include "shell/session/Lookups.h"

#include "controls/GridComboBox.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "shell/baseforms/frmbasesview.h"
#include "shell/pages/QPages.h"
#include "shell/registry/ViewRegistry.h"

#include <QPointer>

#include <memory>

namespace
{
struct TLookupColumn {
    const char *field;
    const char *title;
    int width;
};

// Everything loadLookup needs to know about one model. The constants below fill it by position, so
// a new member or a changed order must be carried through all of them. The texts are UTF-8 and are
// decoded only when used. A column's field has to be among those listed in fields, or the query
// does not ask for it.
struct TLookup {
    const char *model;
    const char *fields;
    const char *listField;
    int width;
    int height;
    QList<TLookupColumn> columns;
    bool teacher;
};

const TLookup kDepartment{
    "school.department", "id,name", "name", 250, 200, {{"name", "学部/院系/专业", 150}}, false};
const TLookup kGrade{"school.grade",
                     "id,name,dept_name,dept_id",
                     "name",
                     300,
                     200,
                     {{"name", "年级名称", 120}, {"dept_name", "学部名称", 70}},
                     false};
// The list field is complete_name while the columns show name, grade and department separately;
// the query therefore asks for both names.
const TLookup kClass{
    "school.class",
    "id,name,complete_name,grade_id,grade_name,dept_id,dept_name",
    "complete_name",
    280,
    200,
    {{"name", "班级名称", 80}, {"grade_name", "所属年级", 70}, {"dept_name", "所属学部", 70}},
    false};
const TLookup kCourse{"course.course", "id,name", "name", 250, 200, {{"name", "课程名称", 150}}, false};
const TLookup kTeacher{"course.teacher",
                       "id,name,pycode,teacher_group_id,teacher_group_name",
                       "name",
                       250,
                       200,
                       {{"name", "教师姓名", 150}},
                       true};
const TLookup kTeacherGroup{"course.teacher.group",    "id,name", "name", 250, 200,
                            {{"name", "教研组", 150}}, false};
const TLookup kPlace{"course.place", "id,name", "name", 250, 200, {{"name", "场地名称", 150}}, false};

// Without a picker only the dataset is filled. With one, the columns and buttons are added only
// when the query succeeded and the caller asked for them.
void loadLookup(const TLookup &l, TRemoteApi &api, TQMemTable &dataset, TGridComboBox *picker,
                const QString &condition, bool setUpPicker)
{
    // The query is built up on the shared api object, so whatever an earlier caller left there has
    // to go first.
    api.ClearQuery();
    api.AddQueryWhere(condition);
    api.AddQueryModel(QString::fromUtf8(l.model));
    api.AddQueryFields(QString::fromUtf8(l.fields));
    // Rows of an earlier load go before the query runs, so a failed query does not leave them on
    // offer.
    if (dataset.Active())
        dataset.EmptyDataSet();
    QString msg;
    const bool ok = api.Query({&dataset}, msg, true);
    if (!picker)
        return;
    if (ok && setUpPicker) {
        const QString list = QString::fromUtf8(l.listField);
        picker->SetupFields(list, list, l.width, l.height, QStringLiteral("id"));
        for (const TLookupColumn &c : l.columns) {
            const QString field = QString::fromUtf8(c.field);
            picker->AddColumn(field, QString::fromUtf8(c.title), field, c.width);
        }
        // Only the teacher description sets this flag, and only its field list includes pycode.
        if (l.teacher)
            picker->AddJMField(QStringLiteral("pycode"));
        picker->SetupButtons(true, false, false, true, false, false);
        picker->SetupToolButtons();
    }
    picker->SetListSource(&dataset);
    picker->BindListSource();
}

// Answers false and leaves params alone when the class yields no form, the form is not a
// Tfrmbasesview, or the dialog is cancelled.
bool pick(const QString &formClass, TSqlParams &params)
{
    std::unique_ptr<QWidget> form(CreateViewForm(formClass, 0));
    auto *list = qobject_cast<Tfrmbasesview *>(form.get());
    if (!list)
        return false;
    list->EnsureCreated();
    list->SetPickMode(2);
    list->Refresh();
    if (list->exec() != QDialog::Accepted)
        return false;
    // The results are read while the form still exists; the unique_ptr destroys it on return.
    list->DataApi->ResultsToParams(params);
    return true;
}
} // namespace

void LoadDepartmentLookup(TRemoteApi &api, TQMemTable &dataset, TGridComboBox *picker,
                          const QString &condition, bool setUpPicker)
{
    loadLookup(kDepartment, api, dataset, picker, condition, setUpPicker);
}
void LoadGradeLookup(TRemoteApi &api, TQMemTable &dataset, TGridComboBox *picker, const QString &condition,
                     bool setUpPicker)
{
    loadLookup(kGrade, api, dataset, picker, condition, setUpPicker);
}
void LoadClassLookup(TRemoteApi &api, TQMemTable &dataset, TGridComboBox *picker, const QString &condition,
                     bool setUpPicker)
{
    loadLookup(kClass, api, dataset, picker, condition, setUpPicker);
}
void LoadCourseLookup(TRemoteApi &api, TQMemTable &dataset, TGridComboBox *picker, const QString &condition,
                      bool setUpPicker)
{
    loadLookup(kCourse, api, dataset, picker, condition, setUpPicker);
}
void LoadTeacherLookup(TRemoteApi &api, TQMemTable &dataset, TGridComboBox *picker, const QString &condition,
                       bool setUpPicker)
{
    loadLookup(kTeacher, api, dataset, picker, condition, setUpPicker);
}
// Uses the same description as LoadTeacherLookup, so a change to kTeacher reaches both.
void LoadTeacherLookupCopy(TRemoteApi &api, TQMemTable &dataset, TGridComboBox *picker,
                           const QString &condition, bool setUpPicker)
{
    loadLookup(kTeacher, api, dataset, picker, condition, setUpPicker);
}
void LoadTeacherGroupLookup(TRemoteApi &api, TQMemTable &dataset, TGridComboBox *picker,
                            const QString &condition, bool setUpPicker)
{
    loadLookup(kTeacherGroup, api, dataset, picker, condition, setUpPicker);
}
void LoadPlaceLookup(TRemoteApi &api, TQMemTable &dataset, TGridComboBox *picker, const QString &condition,
                     bool setUpPicker)
{
    loadLookup(kPlace, api, dataset, picker, condition, setUpPicker);
}

// The class names given to pick are the registry's keys and have to match them exactly. The menu
// opens some of the same classes, but without switching them to pick mode.
bool PickTeacherGroups(TSqlParams &params)
{
    return pick(QStringLiteral("Tfrmselcourseteachergroup"), params);
}
bool PickDepartments(TSqlParams &params)
{
    return pick(QStringLiteral("Tfrmselschooldept"), params);
}
bool PickGrades(TSqlParams &params)
{
    return pick(QStringLiteral("Tfrmselschoolgrade"), params);
}
bool PickClasses(TSqlParams &params)
{
    return pick(QStringLiteral("Tfrmselschoolclass"), params);
}
bool PickCourses(TSqlParams &params)
{
    return pick(QStringLiteral("Tfrmselcourse"), params);
}
bool PickTeachers(TSqlParams &params)
{
    return pick(QStringLiteral("Tfrmselcourseteacher"), params);
}
bool PickPlaces(TSqlParams &params)
{
    return pick(QStringLiteral("Tfrmselcourseplace"), params);
}

int NextSequenceNumber(TRemoteApi &api, const QString &model, const QString &condition)
{
    api.ClearQuery();
    api.AddQueryWhere(condition);
    api.AddQueryModel(model);
    // An aggregate without grouping gives one row even when nothing matches, and coalesce turns
    // its null into 0. No rows thus lead to 0 + 1 = 1, and a highest sequence of 7 leads to 8.
    api.AddQueryFields(QStringLiteral("coalesce(max(sequence),0)  as sequence"));
    TQMemTable table;
    QString msg;
    if (!api.Query({&table}, msg, true) || !table.Active() || table.IsEmpty())
        return 0;
    table.First();
    return table.FieldByName(QStringLiteral("sequence"))->AsInteger() + 1;
}

bool NotifyAllViews(int message, int code, bool includeActive)
{
    TQPages *host = ViewPageHost();
    return host && host->BroadcastToPages(message, code, includeActive);
}

QWidget *ActiveViewHandle()
{
    TQPages *host = ViewPageHost();
    return host ? host->ActiveForm() : nullptr;
}

// With "a[bc]d" and the markers "[" and "]", s is 1, p is 2 and q is 4, so two characters from
// position 2 give "bc". An end marker standing before the start marker is ignored, because the
// search for it begins at p.
QString ExtractTextBetween(const QString &text, const QString &startMarker, const QString &endMarker)
{
    const int s = text.indexOf(startMarker);
    // indexOf finds an empty marker at once, so empty markers need their own test to count as
    // missing; the end marker gets the same treatment below.
    if (startMarker.isEmpty() || s < 0)
        return QString();
    const int p = s + startMarker.size();
    const int q = endMarker.isEmpty() ? -1 : text.indexOf(endMarker, p);
    if (q < 0)
        return QString();
    return text.mid(p, q - p);
}
