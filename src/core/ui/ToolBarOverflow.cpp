#include "core/ui/ToolBarOverflow.h"

#include <QAbstractButton>
#include <QToolBar>

void NameToolBarOverflow(QToolBar *bar)
{
    if (!bar)
        return;
    // Qt makes the overflow button with the tool bar and names it so.
    if (auto *more = bar->findChild<QAbstractButton *>(QStringLiteral("qt_toolbar_ext_button"))) {
        more->setAccessibleName(QStringLiteral("更多按钮"));
        more->setToolTip(QStringLiteral("更多按钮"));
    }
}
