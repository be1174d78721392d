#pragma once
// The tool-bar strip at the top of the list, tool and statistics views:
// panel "pnlOPTools" (63 high) holding the bar "tlbMain" with captions
// under the images.
class QToolBar;
class QWidget;

void MakeToolBarPanel(QWidget *form, QWidget *&panel, QToolBar *&bar);
