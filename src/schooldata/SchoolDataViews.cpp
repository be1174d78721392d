/*
 * Fills the view registry with the school-data dialogs, so that code holding only a class name can
 * have one built. RegisterSchoolDataViews first hands over the one-key import command, then pairs
 * each name with a small factory through registerForm, and last lets RegisterPlanViews add the
 * plan views. No dialog is built here: a factory runs when the registry is asked for its name, and
 * it gives the new form the parent passed at that moment.
 */
#include "schooldata/SchoolDataViews.h"

#include "schooldata/calendar/ClassBreakTime.h"
#include "schooldata/calendar/SectionInfo.h"
#include "schooldata/calendar/SectionTimeSetting.h"
#include "schooldata/calendar/SettingPlanTime.h"
#include "schooldata/calendar/WeeklyInfo.h"
#include "schooldata/lists/ClassMergeInfo.h"
#include "schooldata/lists/ClassMerges.h"
#include "schooldata/lists/Classes.h"
#include "schooldata/lists/Courses.h"
#include "schooldata/lists/Departments.h"
#include "schooldata/lists/Grades.h"
#include "schooldata/lists/Places.h"
#include "schooldata/lists/TeacherGroups.h"
#include "schooldata/lists/Teachers.h"
#include "schooldata/pickers/SelCheckedPickers.h"
#include "schooldata/plan/OneKeyImport.h"
#include "schooldata/plan/PlanViews.h"
#include "shell/registry/ViewRegistry.h"
#include "shell/session/MenuCommands.h"

namespace
{
// T must derive from QWidget and have a constructor taking a parent widget, or the factory does
// not compile. The name is a separate argument, and nothing checks that it matches T.
template <class T> void registerForm(const char *name)
{
    // The lambda captures nothing, so it stays valid after this call returns. The form is made
    // with new and belongs to its Qt parent; with a null parent the caller has to see to its
    // deletion.
    RegisterViewClass(QString::fromLatin1(name), [](QWidget *parent) -> QWidget * { return new T(parent); });
}
} // namespace

void RegisterSchoolDataViews()
{
    // Passing the function's address lets the menu side start the import without including this
    // module's headers.
    SetOneKeyImportCommand(&RunOneKeyImport);
    registerForm<Tfrmselschooldept>("Tfrmselschooldept");
    registerForm<Tfrmschooldeptinfo>("Tfrmschooldeptinfo");
    registerForm<Tfrmbatchadddeptinfo>("Tfrmbatchadddeptinfo");
    registerForm<Tfrmselschoolgrade>("Tfrmselschoolgrade");
    registerForm<Tfrmschoolgradeinfo>("Tfrmschoolgradeinfo");
    registerForm<Tfrmselschoolclass>("Tfrmselschoolclass");
    registerForm<Tfrmschoolclassinfo>("Tfrmschoolclassinfo");
    registerForm<Tfrmsectioninfo>("Tfrmsectioninfo");
    registerForm<Tfrmweeklyinfo>("Tfrmweeklyinfo");
    registerForm<Tfrmclassbreaktime>("Tfrmclassbreaktime");
    registerForm<Tfrmselcourseclassmerge>("Tfrmselcourseclassmerge");
    registerForm<Tfrmcourseclassmergeinfo>("Tfrmcourseclassmergeinfo");
    registerForm<Tfrmselcourseteachergroup>("Tfrmselcourseteachergroup");
    registerForm<Tfrmcourseteachergroupinfo>("Tfrmcourseteachergroupinfo");
    registerForm<Tfrmselcourseteacher>("Tfrmselcourseteacher");
    registerForm<Tfrmcourseteacherinfo>("Tfrmcourseteacherinfo");
    registerForm<Tfrmselcourse>("Tfrmselcourse");
    registerForm<Tfrmcourseinfo>("Tfrmcourseinfo");
    registerForm<Tfrmbatchaddcourseinfo>("Tfrmbatchaddcourseinfo");
    registerForm<Tfrmselcourseplace>("Tfrmselcourseplace");
    registerForm<Tfrmcourseplaceinfo>("Tfrmcourseplaceinfo");
    // The three t's are part of the key as well as of the class name; correcting the spelling in
    // one place would break lookups that use the other.
    registerForm<TfrmSetttingPlanTime>("TfrmSetttingPlanTime");
    registerForm<Tfrmsectiontimesetting>("Tfrmsectiontimesetting");
    registerForm<Tfrmselcheckedclass>("Tfrmselcheckedclass");
    registerForm<Tfrmselcheckedclasshours>("Tfrmselcheckedclasshours");
    registerForm<Tfrmselcheckedclassteacher>("Tfrmselcheckedclassteacher");
    registerForm<Tfrmselcheckedcourse>("Tfrmselcheckedcourse");
    registerForm<Tfrmselcheckedplace>("Tfrmselcheckedplace");
    registerForm<Tfrmselcheckedteacher>("Tfrmselcheckedteacher");
    registerForm<Tfrmselcheckedteachergroup>("Tfrmselcheckedteachergroup");
    RegisterPlanViews();
}
