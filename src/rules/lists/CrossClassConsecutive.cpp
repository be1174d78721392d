/*
 * Supplies the list of cross-class consecutive rules: its specification, its workbook descriptors
 * and the list window. The specification drives the shared school-data list, while this class adds
 * the columns, the look-up actions and the editor itself. InitView lets the base class set up the
 * window and then loads the rows. An import passes from ImportTable through WriteImport to
 * ImportCrossClassRules, and the outcome decides whether the list reloads.
 */
#include "rules/lists/CrossClassConsecutive.h"

#include "core/data/DatasetHelpers.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "rules/lists/CrossClassConsecutiveInfo.h"
#include "rules/lists/CrossClassWrites.h"
#include "schooldata/lists/LessonSets.h"
#include "schooldata/lists/SchoolImports.h"
#include "schooldata/lists/SchoolListSpec.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/exchange/ImportExport.h"
#include "shell/images/ToolImageNumbers.h"
#include "shell/session/MenuCommands.h"

#include <QPushButton>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

const QString kLineModel = QStringLiteral("course.cross.class.consecutive.line");
} // namespace

// The specification is built on the first call and the same object is returned after that, so the
// constructor may hand it on by reference.
const TSchoolListSpec &CrossClassConsecutiveListSpec()
{
    // The values are matched to the members of TSchoolListSpec by position, so a value added or
    // moved here must follow the order of that struct. The action names in the tool list must
    // equal those registered in RegisterViewActions, or a button finds no action.
    static const TSchoolListSpec spec{
        "跨班连课设置",
        "course.cross.class.consecutive",
        "asselcoursecrossclassconsecutive",
        "是否确认保存【跨班连课】显示排序?",
        {}, // the columns need alignment and a tick box: AddColumns
        "id,name,code,cross_class_consecutive_line,continuous_count,morning_continuous_count,"
        "evening_continuous_count,sequence,active",
        "order by sequence,id",
        false,
        false,
        {{"学部", "asschooldept", ToolImageNo::Department, false},
         {"年级", "asschoolgrade", ToolImageNo::Grade, false},
         {"班级", "asschoolclass", ToolImageNo::SchoolClass, true},
         {"教师", "ascourseteacher", ToolImageNo::Teacher, false},
         {"课程", "ascoursecourse", ToolImageNo::Course, false},
         {"场地", "ascourseplace", ToolImageNo::Place, true}},
        "跨班课程",
        "跨班连堂课",
        {},
        {"name"},
        {"sequence"},
    };
    return spec;
}

// Both directions share one FormatType but differ in title and fields. The title also starts the
// file name: an export gets the prefix "跨班课程-". The caller owns the returned descriptor.
std::unique_ptr<TImportExport> MakeCrossClassExchange(bool exportMode, QWidget *parent)
{
    auto d = std::make_unique<TImportExport>(exportMode);
    d->Title = exportMode ? S("跨班课程") : S("跨班连堂课");
    d->FilePrefix = d->Title + QLatin1Char('-');
    d->FormatType = QStringLiteral("asselcoursecrossclassconsecutive");
    d->ParentWidget = parent;
    const QString text = QStringLiteral("ftWideString"), integer = QStringLiteral("ftInteger");
    // The lambda holds d by reference, so it can serve only inside this function, while d is
    // alive. Text fields pass their maximum size and integer fields pass 0.
    auto add = [&d](const char *caption, const char *field, const QString &type, int size, bool required) {
        d->AddField(S(caption), QString::fromLatin1(field), type, size, required, false, false, false, false,
                    0);
    };
    // The export descriptor is complete after three fields and returns here, before the import
    // fields are added.
    if (exportMode) {
        add("课程名称", "name", text, 32, true);
        add("跨班连堂明细", "cross_class_consecutive_line", text, 512, true);
        add("连课次数", "continuous_count", integer, 0, true);
        return d;
    }
    add("不指定", "", text, 32, false);
    add("课程名称", "name", text, 32, true);
    add("跨班连堂明细", "cross_class_consecutive_line", text, 512, true);
    add("连课次数", "continuous_count", integer, 0, true);
    add("早读连课次数", "morning_continuous_count", integer, 0, true);
    add("晚自习连课次数", "evening_continuous_count", integer, 0, true);
    return d;
}

Tfrmselcoursecrossclassconsecutive::Tfrmselcoursecrossclassconsecutive(QWidget *parent)
    : TfrmSchoolDataList(CrossClassConsecutiveListSpec(), parent)
{
    setObjectName(QStringLiteral("Tfrmselcoursecrossclassconsecutive"));
}

// The rows are loaded last, when the base class has prepared the window and its grid.
void Tfrmselcoursecrossclassconsecutive::InitView()
{
    TfrmSchoolDataList::InitView();
    Refresh();
}

void Tfrmselcoursecrossclassconsecutive::RegisterViewActions()
{
    // The lambda wraps each look-up function in an action without a result, so the bool it returns
    // is dropped and the list is not reloaded after a look-up.
    auto lookup = [this](const char *name, bool (*show)()) {
        RegisterAction(QString::fromLatin1(name), [show] { show(); });
    };
    lookup("asschooldept", ShowDepartmentList);
    lookup("asschoolgrade", ShowGradeList);
    lookup("asschoolclass", ShowClassList);
    lookup("ascourseteacher", ShowTeacherList);
    lookup("ascoursecourse", ShowCourseList);
    lookup("ascourseplace", ShowPlaceList);
    // Before the list's own column pass (which has nothing to add).
    AddColumns();
}

void Tfrmselcoursecrossclassconsecutive::AddColumns()
{
    TBaseDBGridEh &g = *MainGridHelper;
    g.AddColumn(QStringLiteral("name"), S("跨班课程"), 90, 1, false, false, false, clNone, clNone,
                QStringLiteral("align_left"));
    g.AddColumn(QStringLiteral("cross_class_consecutive_line"), S("跨班连堂明细"), 500, 1, false, false,
                false, clNone, clNone, QStringLiteral("align_left"));
    // Writing std::pair out turns the literals into plain pointers. All three pairs then have one
    // type, which the braced list needs, although the field names differ in length.
    for (const auto &[field, caption] : {std::pair{"continuous_count", "连堂次数|正课"},
                                         std::pair{"morning_continuous_count", "连堂次数|早读"},
                                         std::pair{"evening_continuous_count", "连堂次数|晚修"}})
        g.AddColumn(QString::fromLatin1(field), S(caption), 70, 1, false, false, false, clNone, clNone,
                    QStringLiteral("align_right"));
    g.AddCheckColumn(QStringLiteral("active"), S("启用"), 41, 1);
}

TfrmBaseInfoV *Tfrmselcoursecrossclassconsecutive::CreateEditor()
{
    return new Tfrmcoursecrossclassconsecutiveinfo(this);
}

// The method is const but the descriptor wants a changeable parent widget, hence the const_cast.
// The descriptor only borrows this window as its parent.
std::unique_ptr<TImportExport> Tfrmselcoursecrossclassconsecutive::MakeExchange(bool exportMode) const
{
    return MakeCrossClassExchange(exportMode, const_cast<Tfrmselcoursecrossclassconsecutive *>(this));
}

// The line model is passed along so that the lines of the ticked rules go with them.
void Tfrmselcoursecrossclassconsecutive::DoDelete()
{
    DeleteCheckedWithLines(kLineModel);
}

// Only the writing is done here; telling the user and reloading are left to ImportTable.
TImportOutcome Tfrmselcoursecrossclassconsecutive::WriteImport(TQMemTable &rows)
{
    return ImportCrossClassRules(*DataApi, rows);
}

void Tfrmselcoursecrossclassconsecutive::ImportTable(TQMemTable &rows)
{
    // Nothing to write: only the rows and parts that were left out are told.
    if (ReportLessonSetImport(WriteImport(rows)))
        Refresh();
}
