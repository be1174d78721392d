/*
 * Registers a list and an editor factory for each of the two limit kinds.
 */
#include "rules/limit/LimitRuleViews.h"

#include "rules/limit/LimitKinds.h"
#include "rules/limit/LimitRuleEditor.h"
#include "rules/limit/LimitRuleList.h"
#include "shell/registry/ViewRegistry.h"

void RegisterLimitRuleViews()
{
    for (const TLimitKind *kind : {&TeacherLimitKind(), &ClassHoursLimitKind()}) {
        // The factories run later and hold only a copied pointer, so each kind must outlive its
        // registration.
        RegisterViewClass(QString::fromLatin1(kind->ListClass),
                          [kind](QWidget *parent) -> QWidget * { return new TLimitRuleList(*kind, parent); });
        RegisterViewClass(QString::fromLatin1(kind->EditorClass), [kind](QWidget *parent) -> QWidget * {
            return new TLimitRuleEditor(*kind, parent);
        });
    }
}
