/*
 * Registers factories that create the cross-class rule list and its editor by class name.
 */
#include "rules/lists/CrossClassViews.h"

#include "rules/lists/CrossClassConsecutive.h"
#include "rules/lists/CrossClassConsecutiveInfo.h"
#include "shell/registry/ViewRegistry.h"

void RegisterCrossClassViews()
{
    // Each name equals the object name its window sets in the constructor; change them together.
    RegisterViewClass(QStringLiteral("Tfrmselcoursecrossclassconsecutive"), [](QWidget *parent) -> QWidget * {
        return new Tfrmselcoursecrossclassconsecutive(parent);
    });
    RegisterViewClass(
        QStringLiteral("Tfrmcoursecrossclassconsecutiveinfo"),
        [](QWidget *parent) -> QWidget * { return new Tfrmcoursecrossclassconsecutiveinfo(parent); });
}
