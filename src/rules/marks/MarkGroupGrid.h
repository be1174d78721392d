#pragma once
// The tab and grid of rule groups that the clear and copy mark dialogs
// tick alike.
class QBoxLayout;
class QString;
class QTabWidget;
class QWidget;
class TBaseDBGridEh;
class TDataGrid;
class TQMemTable;

// Adds a "pcMain" tab widget with one page holding the grid "dbgrdhmain",
// both named by caption; tabs receives the tab widget.
TDataGrid *AddMarkGroupPage(QWidget *parent, QBoxLayout *layout, const QString &caption, QTabWidget *&tabs);

// The group grid: one name column, the check column, read only, sortable,
// the copy and refresh popups; a double click does nothing.
void SetUpMarkGroupGrid(TBaseDBGridEh &g, TDataGrid *grid, TQMemTable *groups, const QString &columnCaption,
                        int columnWidth, const char *layoutKey);
