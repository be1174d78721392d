/*
 * Registers two factories for each kind, one for its list and one for its editor.
 */
#include "rules/mutex/WeeklyMutexViews.h"

#include "rules/mutex/WeeklyMutexEditor.h"
#include "rules/mutex/WeeklyMutexList.h"
#include "rules/mutex/WeeklyMutexMembers.h"
#include "shell/registry/ViewRegistry.h"

void RegisterWeeklyMutexViews()
{
    for (const TWeeklyMutexMember &m : WeeklyMutexMembers()) {
        // The factories outlive this loop, so they keep a pointer to the static entry, which the
        // views then refer to.
        const TWeeklyMutexMember *member = &m;
        RegisterViewClass(QString::fromLatin1(m.ListClass), [member](QWidget *parent) -> QWidget * {
            return new TWeeklyMutexList(*member, parent);
        });
        RegisterViewClass(QString::fromLatin1(m.EditorClass), [member](QWidget *parent) -> QWidget * {
            return new TWeeklyMutexEditor(*member, parent);
        });
    }
}
