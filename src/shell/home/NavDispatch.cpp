/*
 * Routes a view id by kind to a page, a modal view or a menu command, or to the override if one is
 * set.
 */
#include "NavDispatch.h"

#include "shell/registry/ViewRegistry.h"
#include "shell/session/MenuCommands.h"

namespace
{
TNavAction &override_()
{
    static TNavAction a;
    return a;
}
} // namespace

void SetNavActionForTesting(TNavAction action)
{
    override_() = std::move(action);
}

void RunNavAction(int kind, int viewId)
{
    if (viewId <= 0)
        return;
    // Checked after the id, so the override never sees an id of 0 or below.
    if (override_()) {
        override_()(kind, viewId);
        return;
    }
    switch (kind) {
    case 0:
        OpenViewPage(viewId, 0, false, QString());
        break;
    case 1:
        ShowViewModal(viewId);
        break;
    case 2:
        RunMenuCommand(viewId);
        break;
    default:
        break;
    }
}
