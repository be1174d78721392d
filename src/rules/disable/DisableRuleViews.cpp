/*
 * Registers two factories per disable kind, one for its view and one for its editor; each factory
 * keeps a pointer to the kind, so the kinds must stay in place as long as the registry is used.
 */
#include "rules/disable/DisableRuleViews.h"

#include "rules/disable/DisableKinds.h"
#include "rules/disable/DisableRuleEditor.h"
#include "rules/disable/DisableRuleView.h"
#include "shell/registry/ViewRegistry.h"

void RegisterDisableRuleViews()
{
    for (const TDisableKind &kind : DisableKinds()) {
        const TDisableKind *k = &kind;
        RegisterViewClass(QString::fromLatin1(kind.ViewClass),
                          [k](QWidget *parent) -> QWidget * { return new TDisableRuleView(*k, parent); });
        RegisterViewClass(QString::fromLatin1(kind.EditorClass),
                          [k](QWidget *parent) -> QWidget * { return new TDisableRuleEditor(*k, parent); });
    }
}
