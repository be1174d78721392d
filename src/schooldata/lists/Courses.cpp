/*
 * Supplies the regular-course versions of the shared list, editor and batch-add dialog. The kind
 * is fixed in three places that must agree: kRegular for the editor's checks, CategoryCondition
 * for the rows shown, and the is_public_course value given to a new record. Imports go to
 * ImportCourses and pasted names to BatchAddCourses; an accepted batch reloads the list.
 */
#include "schooldata/lists/Courses.h"

#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "schooldata/lists/CourseAndPlaceImports.h"
#include "schooldata/lists/SchoolListSpec.h"

#include <QLineEdit>
#include <QSpinBox>

#include <memory>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// A public course of the same name is no duplicate.
const char *const kRegular = "is_public_course = 0";

const TBatchAddTexts kCourseBatch{"批量新增课程", "课程列表(一行一个课程，可从 Excel档复制)",
                                  "请先添加课程，操作被取消", "确认要批量添加以上课程吗？"};
} // namespace

const TSchoolListSpec &CourseListSpec()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const TSchoolListSpec spec{
        "全校课程",
        "course.course",
        "asselcoursecourse",
        "是否确认保存【课程】显示排序?",
        {{"name", "课程名称", 100},
         {"complete_name", "课程全名", 200},
         {"short_name", "课程简称", 70},
         {"sequence", "显示排序", 70}},
        "id,name,alias,complete_name,short_name,sequence,is_public_course",
        "order by sequence,id",
        true,
        true,
        {},
        "全校课程",
        "全校课程",
        {{"课程名称", "name", false, true},
         {"课程全名", "complete_name", false, false},
         {"课程简称", "short_name", false, true},
         {"排序", "sequence", true, true}},
        {"name", "short_name"},
        {"sequence"},
    };
    return spec;
}

// ---- editor ---------------------------------------------------------------------

Tfrmcourseinfo::Tfrmcourseinfo(QWidget *parent) : TfrmCourseNamesInfo("课程名称", kRegular, parent) {}

void Tfrmcourseinfo::WriteValues(TRemoteApi &api, const QString &name, bool isNew)
{
    WriteNames(api, name);
    // An edit stops here, so a stored course keeps its alias, code, kind and active state; only an
    // insert sets them.
    if (!isNew)
        return;
    api.SetDataString(QStringLiteral("alias"), QString());
    api.SetDataString(QStringLiteral("code"), QString());
    api.SetDataInt(QStringLiteral("is_public_course"), 0);
    api.SetDataInt(QStringLiteral("active"), 1);
}

void Tfrmcourseinfo::StartValues()
{
    edtcompletename->clear();
    // Counted anew for each start, so the course just saved is included: if it took 8 as the
    // largest number, the next one starts with 9.
    edtsequence->setValue(NextSequence());
}

// ---- batch add ------------------------------------------------------------------

Tfrmbatchaddcourseinfo::Tfrmbatchaddcourseinfo(QWidget *parent)
    : TfrmSchoolBatchAdd(kCourseBatch, &BatchAddCourses, parent)
{
}

// ---- list -----------------------------------------------------------------------

Tfrmselcourse::Tfrmselcourse(QWidget *parent) : TfrmSchoolDataList(CourseListSpec(), parent) {}

void Tfrmselcourse::InitView()
{
    TfrmSchoolDataList::InitView();
    Refresh();
}

QString Tfrmselcourse::CategoryCondition() const
{
    // The leading "and" makes this the continuation of another condition; unlike kRegular it can't
    // stand alone.
    return QStringLiteral("and is_public_course=0 ");
}

TImportOutcome Tfrmselcourse::WriteImport(TQMemTable &rows)
{
    return ImportCourses(*DataApi, rows);
}

void Tfrmselcourse::BatchAdd()
{
    // The pointer frees the dialog on both ways out; a dialog that isn't accepted shows no message
    // and leaves the list as loaded.
    std::unique_ptr<Tfrmbatchaddcourseinfo> dlg(CreateForm<Tfrmbatchaddcourseinfo>());
    if (dlg->exec() != QDialog::Accepted)
        return;
    ShowMessageBox(GetLangText(S("批量添加成功！")));
    Refresh();
}
