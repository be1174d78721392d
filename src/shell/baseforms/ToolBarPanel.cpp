/*
 * Builds the tool bar strip for a form and hands back the panel and the bar through the reference
 * parameters.
 */
#include "shell/baseforms/ToolBarPanel.h"

#include "core/ui/ToolBarOverflow.h"

#include <QHBoxLayout>
#include <QToolBar>

// Ownership follows the Qt parents: the form owns the panel and the panel owns the bar. The panel
// joins no layout of the form here, so placing it is left to the caller.
void MakeToolBarPanel(QWidget *form, QWidget *&panel, QToolBar *&bar)
{
    panel = new QWidget(form);
    panel->setObjectName(QStringLiteral("pnlOPTools"));
    panel->setFixedHeight(63);
    auto *l = new QHBoxLayout(panel);
    l->setContentsMargins(4, 0, 4, 0);
    bar = new QToolBar(panel);
    NameToolBarOverflow(bar);
    bar->setObjectName(QStringLiteral("tlbMain"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(32, 32));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    l->addWidget(bar);
    // Hidden until a tool bar builder takes the bar.
    panel->setVisible(false);
}
