/*
 * Supplies the place list with its column, import and query description, and the editor with its
 * capacity input. The generic base classes run both and call the overrides here: the editor
 * creates its input once, fills it from a record or with start values, and hands the values over
 * when saving. An import passes its rows to ImportPlaces through the list's own DataApi.
 */
#include "schooldata/lists/Places.h"

#include "core/lang/LangText.h"
#include "core/remote/RemoteApi.h"
#include "schooldata/lists/CourseAndPlaceImports.h"
#include "schooldata/lists/SchoolListSpec.h"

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

const TSchoolListSpec &PlaceListSpec()
{
    // Built at the first call and kept until the program ends, so callers may hold the returned
    // reference.
    static const TSchoolListSpec spec{
        "教室场地名称",
        "course.place",
        "selcourseplace",
        "是否确认保存【教室场地】显示排序?",
        {{"name", "场地名称", 100}, {"class_max_count", "班级容量", 70}, {"sequence", "显示排序", 70}},
        "id,name,alias,code,class_max_count,sequence",
        "order by sequence,id",
        false,
        true,
        {},
        "教室场地名称",
        "教室场地名称",
        {{"场地名称", "name", false, true},
         {"班级容量", "class_max_count", true, true},
         {"排序", "sequence", true, false}},
        {"name"},
        {"sequence"},
    };
    return spec;
}

// ---- editor ---------------------------------------------------------------------

Tfrmcourseplaceinfo::Tfrmcourseplaceinfo(QWidget *parent)
    : TfrmSchoolDataInfo("course.place", "教室场地信息", "场地名称", parent)
{
}

void Tfrmcourseplaceinfo::AddInputs(QFormLayout *form)
{
    const QString label = GetLangText(S("班级容量"));
    edtclassmaxcount = new QSpinBox(pnlclient);
    edtclassmaxcount->setObjectName(QStringLiteral("edtclassmaxcount"));
    // QSpinBox clamps every setValue to this range, so a stored capacity of 120 would show as 100
    // in FillInputs, and WriteValues would then send 100.
    edtclassmaxcount->setRange(0, 100);
    edtclassmaxcount->setAccessibleName(label);
    form->addRow(label, edtclassmaxcount);
}

QString Tfrmcourseplaceinfo::EmptyNameText() const
{
    return GetLangText(S("请输入场地名称"));
}

QString Tfrmcourseplaceinfo::DuplicateText() const
{
    return GetLangText(S("场地名称[%1]已存在，请重新输入"));
}

void Tfrmcourseplaceinfo::WriteValues(TRemoteApi &api, const QString &, bool isNew)
{
    api.SetDataInt(QStringLiteral("class_max_count"), edtclassmaxcount->value());
    api.SetDataInt(QStringLiteral("sequence"), edtsequence->value());
    // An update stops here, so the alias, code and active state already stored stay as they are;
    // only a new record gets these defaults.
    if (!isNew)
        return;
    api.SetDataString(QStringLiteral("alias"), QString());
    api.SetDataString(QStringLiteral("code"), QString());
    api.SetDataInt(QStringLiteral("active"), 1);
}

void Tfrmcourseplaceinfo::FillInputs()
{
    edtclassmaxcount->setValue(EditContext->GetValueInt(QStringLiteral("class_max_count")));
}

void Tfrmcourseplaceinfo::StartValues()
{
    // Both inputs are set explicitly because the widgets may still hold the values of a record
    // shown before.
    edtclassmaxcount->setValue(0);
    edtsequence->setValue(0);
}

// ---- list -----------------------------------------------------------------------

Tfrmselcourseplace::Tfrmselcourseplace(QWidget *parent) : TfrmSchoolDataList(PlaceListSpec(), parent) {}

void Tfrmselcourseplace::InitView()
{
    // The base sets up the view first; the rows are loaded into it afterwards.
    TfrmSchoolDataList::InitView();
    Refresh();
}

TImportOutcome Tfrmselcourseplace::WriteImport(TQMemTable &rows)
{
    return ImportPlaces(*DataApi, rows);
}
