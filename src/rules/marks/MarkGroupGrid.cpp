/*
 * Builds the tab page with the group grid and then binds that grid to a table of groups. The two
 * steps are separate calls: AddMarkGroupPage only creates widgets, while SetUpMarkGroupGrid needs
 * the finished grid together with a grid helper and the group table.
 */
#include "rules/marks/MarkGroupGrid.h"

#include "controls/grid/DataGrid.h"
#include "core/lang/LangText.h"
#include "shell/datagrid/BaseDBGridEh.h"

#include <QTabWidget>
#include <QVBoxLayout>

TDataGrid *AddMarkGroupPage(QWidget *parent, QBoxLayout *layout, const QString &caption, QTabWidget *&tabs)
{
    tabs = new QTabWidget(parent);
    tabs->setObjectName(QStringLiteral("pcMain"));
    // The widgets hang on one another as Qt children, so the parent of the tab widget frees them
    // all and callers hold plain pointers.
    auto *page = new QWidget(tabs);
    page->setObjectName(QStringLiteral("tsteacher"));
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto *grid = new TDataGrid(page);
    grid->setObjectName(QStringLiteral("dbgrdhmain"));
    grid->setAccessibleName(caption);
    pageLayout->addWidget(grid);
    tabs->addTab(page, caption);
    layout->addWidget(tabs, 1);
    return grid;
}

void SetUpMarkGroupGrid(TBaseDBGridEh &g, TDataGrid *grid, TQMemTable *groups, const QString &columnCaption,
                        int columnWidth, const char *layoutKey)
{
    g.SetGrid(grid);
    g.AddColumn(QStringLiteral("name"), columnCaption, columnWidth, 1, false, false, false, clNone, clNone,
                QStringLiteral("align_left"));
    g.ModuleNo = QString::fromLatin1(layoutKey);
    g.SetDataSet(groups);
    g.LoadLayout(24);
    g.SetCheckColumnVisible(true);
    g.SetTitleSort(true);
    g.ApplyEditMode(false);
    g.AddPopupItem(GetLangText(QStringLiteral("复制当前内容")), QStringLiteral("CopyCurText"));
    // The item carries the action name asrefresh, under which the copy dialog registers its
    // reload.
    g.AddPopupItem(GetLangText(QStringLiteral("刷新")), QStringLiteral("asrefresh"));
    // A double click picks nothing here.
    g.OnCellDblClick = [] {};
}
