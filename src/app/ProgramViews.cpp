/*
 * Gathers the view libraries' registrations into one call, so that start-up needs to know a single
 * function and not a dozen headers. Nothing is kept here: a new view library joins the program by
 * adding its header above and its call to the list below.
 */
#include "app/ProgramViews.h"

#include "reports/designer/DesignerViews.h"
#include "reports/manage/Tfrmprinttemplate.h"
#include "reports/meta/ReportMetaViews.h"
#include "reports/ui/Tfrmselprinttemplet.h"
#include "rules/RuleViews.h"
#include "schooldata/SchoolDataViews.h"
#include "shell/home/frmnav.h"
#include "timetable/TimetableQueryView.h"
#include "timetable/adjust/AdjustViews.h"
#include "timetable/exam/ExamViews.h"
#include "timetable/frmAutoCourseSchedule.h"
#include "timetable/orders/OrderViews.h"
#include "timetable/stats/StatisticsViews.h"

void RegisterProgramViews()
{
    RegisterTimetableQueryViews();
    RegisterSchoolDataViews();
    RegisterRuleViews();
    RegisterAdjustViews();
    RegisterAutoCourseScheduleView();
    RegisterStatisticsViews();
    RegisterExamViews();
    RegisterOrderViews();
    RegisterReportTemplateViews();
    RegisterReportMetaViews();
    RegisterReportDesignerViews();
    RegisterReportManageViews();
    RegisterNavigationView();
}
