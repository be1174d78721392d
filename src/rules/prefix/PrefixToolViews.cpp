/*
 * Registers eight tool dialogs by class name, so that they can be created from a string.
 */
#include "rules/prefix/PrefixToolViews.h"

#include "rules/prefix/BatchAddCourseHours.h"
#include "rules/prefix/ClearTimetableDialogs.h"
#include "rules/prefix/FixedTimetableDialogs.h"
#include "shell/registry/ViewRegistry.h"

namespace
{
// T is fixed at compile time, so the lambda captures nothing and name is needed only during the
// call. Name and T are given separately and nothing checks that they match; T needs a constructor
// taking a parent widget.
template <class T> void registerForm(const char *name)
{
    RegisterViewClass(QString::fromLatin1(name), [](QWidget *parent) -> QWidget * { return new T(parent); });
}
} // namespace

void RegisterPrefixToolViews()
{
    registerForm<Tfrmbatchaddcoursehours>("Tfrmbatchaddcoursehours");
    registerForm<Tfrmselclearclassfixed>("Tfrmselclearclassfixed");
    registerForm<Tfrmselclearteacherfixed>("Tfrmselclearteacherfixed");
    registerForm<Tfrmmakeclassfixedtimetable>("Tfrmmakeclassfixedtimetable");
    registerForm<Tfrmmaketeacherfixedtimetable>("Tfrmmaketeacherfixedtimetable");
    registerForm<Tfrmmakeclassfixed>("Tfrmmakeclassfixed");
    registerForm<Tfrmclearclasstimetable>("Tfrmclearclasstimetable");
    registerForm<Tfrmclearteachertimetable>("Tfrmclearteachertimetable");
}
