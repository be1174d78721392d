/*
 * Shows the merged classes as a list that can be looked up, edited, deleted and imported, mostly
 * by configuring the shared school list. The spec supplies the titles, the query fields, the
 * lookup buttons and the workbook columns, and the constructor hands it to the base.
 * RegisterViewActions gives the buttons their actions and adds the grid columns in code. An import
 * runs through WriteImport, its outcome is reported, and the grid is read again if the report asks
 * for it.
 */
#include "schooldata/lists/ClassMerges.h"

#include "core/data/DatasetHelpers.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "schooldata/lists/ClassMergeInfo.h"
#include "schooldata/lists/ClassMergeWrites.h"
#include "schooldata/lists/LessonSets.h"
#include "schooldata/lists/SchoolImports.h"
#include "schooldata/lists/SchoolListSpec.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/images/ToolImageNumbers.h"
#include "shell/session/MenuCommands.h"

#include <QPushButton>

#include <memory>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Captions of the nine count columns, in the order of MergeCountField.
const char *const kCountTitles[MergeCountCount] = {"正课|单堂|节数", "正课|连堂|次数", "正课|连堂|节数",
                                                   "早读|单堂|节数", "早读|连堂|次数", "早读|连堂|节数",
                                                   "晚修|单堂|节数", "晚修|连堂|次数", "晚修|连堂|节数"};
} // namespace

const TSchoolListSpec &ClassMergeListSpec()
{
    // Built once on the first call, so the reference handed out stays valid. The action names of
    // the buttons must match those registered in RegisterViewActions, and the count fields of the
    // workbook columns must match MergeCountField, by which the import finds them. The workbook's
    // name column is not read by ImportClassMerges, which builds the name from the resolved
    // members.
    static const TSchoolListSpec spec{
        "合班走班课设置",
        "course.class.merge",
        "asselcourseclassmerge",
        "是否确认保存【合班走班课】显示排序?",
        {}, // the columns need alignment and a tick box: AddColumns
        "id,name,code,merge_class_line,single_qty,continuous_count,continuous_qty,morning_single_qty,"
        "morning_continuous_count,morning_continuous_qty,evening_single_qty,evening_continuous_count,"
        "evening_continuous_qty,sequence,active",
        "order by sequence,id",
        false,
        false,
        {{"学部", "asschooldept", ToolImageNo::Department, false},
         {"年级", "asschoolgrade", ToolImageNo::Grade, false},
         {"班级", "asschoolclass", ToolImageNo::SchoolClass, true},
         {"教师", "ascourseteacher", ToolImageNo::Teacher, false},
         {"课程", "ascoursecourse", ToolImageNo::Course, false},
         {"场地", "ascourseplace", ToolImageNo::Place, true}},
        "合班走班课",
        "合班走班课",
        {{"课程名称", "name", false, true},
         {"合并班级明细", "merge_class_line", false, true},
         {"单堂节数", "single_qty", true, true},
         {"连堂次数", "continuous_count", true, true},
         {"连堂节数", "continuous_qty", true, true},
         {"早读单堂节数", "morning_single_qty", true, true},
         {"早读连堂次数", "morning_continuous_count", true, true},
         {"早读连堂节数", "morning_continuous_qty", true, true},
         {"晚自习单堂节数", "evening_single_qty", true, true},
         {"晚自习连堂次数", "evening_continuous_count", true, true},
         {"晚自习连堂节数", "evening_continuous_qty", true, true}},
        {"name"},
        {"sequence"},
    };
    return spec;
}

Tfrmselcourseclassmerge::Tfrmselcourseclassmerge(QWidget *parent)
    : TfrmSchoolDataList(ClassMergeListSpec(), parent)
{
    // This list has no moves and no save-order button.
    btnMoveUp->setVisible(false);
    btnMoveDown->setVisible(false);
    btnsavesequence->setVisible(false);
}

void Tfrmselcourseclassmerge::InitView()
{
    // The base set-up comes first; the refresh then fills the list as the view opens.
    TfrmSchoolDataList::InitView();
    Refresh();
}

void Tfrmselcourseclassmerge::RegisterViewActions()
{
    // The function pointer is copied into the action, since the helper's parameters are gone by
    // the time a button is pressed. The bool answered by the lookup is dropped, so closing one
    // does not reload this list.
    auto lookup = [this](const char *name, bool (*show)()) {
        RegisterAction(QString::fromLatin1(name), [show] { show(); });
    };
    lookup("asschooldept", ShowDepartmentList);
    lookup("asschoolgrade", ShowGradeList);
    lookup("asschoolclass", ShowClassList);
    lookup("asSchoolSetting", ShowSchoolSettings);
    lookup("ascourseteacher", ShowTeacherList);
    lookup("ascoursecourse", ShowCourseList);
    lookup("ascourseplace", ShowPlaceList);
    // Before the list's own column pass (which has nothing to add).
    AddColumns();
}

void Tfrmselcourseclassmerge::AddColumns()
{
    // The helper is dereferenced at once, so this may run only after the base has created the
    // grid.
    TBaseDBGridEh &g = *MainGridHelper;
    g.AddColumn(QStringLiteral("name"), S("合并课程"), 90, 1, false, false, false, clNone, clNone,
                QStringLiteral("align_left"));
    g.AddColumn(QStringLiteral("merge_class_line"), S("合并走班明细"), 350, 1, false, false, false, clNone,
                clNone, QStringLiteral("align_left"));
    // Field and caption share the index. A count added without a caption would leave a null entry
    // in kCountTitles, which S turns into an empty title.
    for (int i = 0; i < MergeCountCount; ++i)
        g.AddColumn(QString::fromLatin1(MergeCountField(i)), S(kCountTitles[i]), 41, 1, false, false, false,
                    clNone, clNone, QStringLiteral("align_right"));
    g.AddCheckColumn(QStringLiteral("active"), S("启用"), 41, 1);
}

TfrmBaseInfoV *Tfrmselcourseclassmerge::CreateEditor()
{
    return new Tfrmcourseclassmergeinfo(this);
}

void Tfrmselcourseclassmerge::DoDelete()
{
    // Members that stand together in the week with a shared teacher would
    // put him into two classes once apart: the week gate names them, and 否
    // deletes nothing.
    DeleteCheckedWithLines(QStringLiteral("course.class.merge.line"));
}

// Only writes and answers the outcome; reporting it and refreshing the list are left to
// ImportTable.
TImportOutcome Tfrmselcourseclassmerge::WriteImport(TQMemTable &rows)
{
    return ImportClassMerges(*DataApi, rows);
}

// The import is written before anything is reported, and the list is read again only when the
// report answers true.
void Tfrmselcourseclassmerge::ImportTable(TQMemTable &rows)
{
    // Nothing to write: only the parts that matched no lesson are told.
    if (ReportLessonSetImport(WriteImport(rows)))
        Refresh();
}
