#include "schooldata/SchoolDataViews.h"

#include "schooldata/lists/Classes.h"
#include "schooldata/lists/Departments.h"
#include "schooldata/lists/Grades.h"
#include "shell/registry/ViewRegistry.h"

namespace
{
template <class T> void registerForm(const char *name)
{
    RegisterViewClass(QString::fromLatin1(name), [](QWidget *parent) -> QWidget * { return new T(parent); });
}
} // namespace

void RegisterSchoolDataViews()
{
    registerForm<Tfrmselschooldept>("Tfrmselschooldept");
    registerForm<Tfrmschooldeptinfo>("Tfrmschooldeptinfo");
    registerForm<Tfrmbatchadddeptinfo>("Tfrmbatchadddeptinfo");
    registerForm<Tfrmselschoolgrade>("Tfrmselschoolgrade");
    registerForm<Tfrmschoolgradeinfo>("Tfrmschoolgradeinfo");
    registerForm<Tfrmselschoolclass>("Tfrmselschoolclass");
    registerForm<Tfrmschoolclassinfo>("Tfrmschoolclassinfo");
}
