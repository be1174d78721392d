/*
 * Ties the class names of the six statistics forms to factories in the view registry and then
 * registers the setting dialogs.
 */
#include "timetable/stats/StatisticsViews.h"

#include "shell/registry/ViewRegistry.h"
#include "timetable/admin/SettingDialogs.h"
#include "timetable/stats/LessonCountView.h"
#include "timetable/stats/SchoolHoursViews.h"
#include "timetable/stats/TeacherWorkViews.h"

namespace
{
template <class T> void registerForm(const char *name)
{
    // The lambda captures nothing, since the type comes from the template argument. Each call
    // builds a new form and hands it the given parent, which then owns it as Qt children are
    // owned.
    RegisterViewClass(QString::fromLatin1(name), [](QWidget *parent) -> QWidget * { return new T(parent); });
}
} // namespace

void RegisterStatisticsViews()
{
    registerForm<Tfrmcourseclasshourscount>("Tfrmcourseclasshourscount");
    registerForm<Tfrmschoolclasshourscount>("Tfrmschoolclasshourscount");
    registerForm<Tfrmschoolteacherhourscount>("Tfrmschoolteacherhourscount");
    registerForm<Tfrmschoolplacehourscount>("Tfrmschoolplacehourscount");
    registerForm<Tfrmteacherworkcount>("Tfrmteacherworkcount");
    registerForm<Tfrmteacherhourscount>("Tfrmteacherhourscount");
    RegisterSettingDialogs();
}
