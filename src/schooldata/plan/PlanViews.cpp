/*
 * Hands the view registry one factory per plan form, keyed by its class name; no form is
 * constructed here, only when a factory runs.
 */
#include "schooldata/plan/PlanViews.h"

#include "schooldata/plan/ClassHoursView.h"
#include "schooldata/plan/CopyClassHours.h"
#include "schooldata/plan/CourseClassHoursInfo.h"
#include "schooldata/plan/CourseTeacherPlaceInfo.h"
#include "shell/registry/ViewRegistry.h"

namespace
{
template <class T> void registerForm(const char *name)
{
    // The lambda captures nothing: the parent comes from whoever calls the factory.
    RegisterViewClass(QString::fromLatin1(name), [](QWidget *parent) -> QWidget * { return new T(parent); });
}
} // namespace

void RegisterPlanViews()
{
    registerForm<Tfrmcourseclasshoursinfo>("Tfrmcourseclasshoursinfo");
    registerForm<Tfrmcourseteacherplaceinfo>("Tfrmcourseteacherplaceinfo");
    registerForm<Tfrmcopyclasshours>("Tfrmcopyclasshours");
    registerForm<Tfrmcourseclasshours>("Tfrmcourseclasshours");
}
