/*
 * Binds two class names to factories, so the public-course list and its editor can be created by
 * name with a given parent.
 */
#include "rules/lists/PublicCourseViews.h"

#include "rules/lists/PublicCourses.h"
#include "shell/registry/ViewRegistry.h"

void RegisterPublicCourseViews()
{
    RegisterViewClass(QStringLiteral("Tfrmselpubliccourse"),
                      [](QWidget *parent) -> QWidget * { return new Tfrmselpubliccourse(parent); });
    RegisterViewClass(QStringLiteral("Tfrmpubliccourseinfo"),
                      [](QWidget *parent) -> QWidget * { return new Tfrmpubliccourseinfo(parent); });
}
