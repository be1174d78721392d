/*
 * Supplies the teacher-group parts of the shared school-data list and editor: the spec, the
 * message texts, the columns to write and the import. The base classes take these through the
 * constructor arguments and the overridden methods.
 */
#include "schooldata/lists/TeacherGroups.h"

#include "core/lang/LangText.h"
#include "core/remote/RemoteApi.h"
#include "schooldata/lists/SchoolListSpec.h"
#include "schooldata/lists/TeacherImports.h"

#include <QLineEdit>
#include <QSpinBox>

// Built once on first call, with values in the member order of TSchoolListSpec. Sequence is a
// required integer in the exchange fields.
const TSchoolListSpec &TeacherGroupListSpec()
{
    static const TSchoolListSpec spec{
        "选择教研组",
        "course.teacher.group",
        "selcourseteachergroup",
        "是否确认保存【教研组】显示排序?",
        {{"name", "教研组", 150}, {"sequence", "显示排序", 70}},
        "id,name,alias,sequence",
        "order by sequence,id",
        false,
        true,
        {},
        "教研组",
        "教研组",
        {{"教研组", "name", false, true}, {"排序", "sequence", true, true}},
        {"name"},
        {"sequence"},
    };
    return spec;
}

// ---- editor ---------------------------------------------------------------------

Tfrmcourseteachergroupinfo::Tfrmcourseteachergroupinfo(QWidget *parent)
    : TfrmSchoolDataInfo("course.teacher.group", "教研组", "教研组", parent)
{
}

QString Tfrmcourseteachergroupinfo::EmptyNameText() const
{
    return GetLangText(QStringLiteral("请输入教研组"));
}

// The %1 is returned unfilled, as the place for the group name, so a translation has to keep it.
QString Tfrmcourseteachergroupinfo::DuplicateText() const
{
    return GetLangText(QStringLiteral("教研组[%1]已存在，请重新输入"));
}

// Sequence is written on every save; code, alias and active are given starting values only for a
// new group, so an edit leaves them alone.
void Tfrmcourseteachergroupinfo::WriteValues(TRemoteApi &api, const QString &, bool isNew)
{
    api.SetDataInt(QStringLiteral("sequence"), edtsequence->value());
    if (!isNew)
        return;
    api.SetDataString(QStringLiteral("code"), QString());
    api.SetDataString(QStringLiteral("alias"), QString());
    api.SetDataInt(QStringLiteral("active"), 1);
}

// ---- list -----------------------------------------------------------------------

Tfrmselcourseteachergroup::Tfrmselcourseteachergroup(QWidget *parent)
    : TfrmSchoolDataList(TeacherGroupListSpec(), parent)
{
}

void Tfrmselcourseteachergroup::InitView()
{
    // The base class sets up the view before the list is refreshed.
    TfrmSchoolDataList::InitView();
    Refresh();
}

TImportOutcome Tfrmselcourseteachergroup::WriteImport(TQMemTable &rows)
{
    return ImportTeacherGroups(*DataApi, rows);
}
