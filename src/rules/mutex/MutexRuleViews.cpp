/*
 * Registers a creator for the view class and the editor class of each kind, so that both can be
 * opened by name.
 */
#include "rules/mutex/MutexRuleViews.h"

#include "rules/mutex/MutexRuleEditor.h"
#include "rules/mutex/MutexRuleKinds.h"
#include "rules/mutex/MutexRuleView.h"
#include "rules/mutex/SectionMutexEditor.h"
#include "shell/registry/ViewRegistry.h"

void RegisterMutexRuleViews()
{
    for (const TMutexRuleKind &kind : MutexRuleKinds()) {
        // Creators can run after this loop has ended, so each keeps a pointer into the static kind
        // table, whose rows do not move.
        const TMutexRuleKind *k = &kind;
        RegisterViewClass(QString::fromLatin1(kind.ViewClass),
                          [k](QWidget *parent) -> QWidget * { return new TMutexRuleView(*k, parent); });
        // The mode picks the editor class; the view class is the same for both modes.
        if (kind.Mode == TMutexRuleMode::Period)
            RegisterViewClass(QString::fromLatin1(kind.EditorClass), [k](QWidget *parent) -> QWidget * {
                return new TSectionMutexEditor(*k, parent);
            });
        else
            RegisterViewClass(QString::fromLatin1(kind.EditorClass),
                              [k](QWidget *parent) -> QWidget * { return new TMutexRuleEditor(*k, parent); });
    }
}
