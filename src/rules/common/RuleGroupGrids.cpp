/*
 * Applies one fixed run of settings to a grid that already has its columns, setting the layout key
 * in ModuleNo before LoadLayout runs.
 */
#include "rules/common/RuleGroupGrids.h"

#include "shell/datagrid/BaseDBGridEh.h"

void FinishRuleGroupGrid(TBaseDBGridEh &g, const char *layoutKey, TQMemTable *data, bool checkColumn)
{
    g.ModuleNo = QString::fromLatin1(layoutKey);
    g.SetTitleSort(true);
    g.AddPopupItem(QString::fromUtf8("复制当前内容"), QStringLiteral("CopyCurText"));
    g.AddPopupItem(QString::fromUtf8("刷新"), QStringLiteral("asrefresh"));
    g.SetDataSet(data);
    g.LoadLayout(24);
    g.SetCheckColumnVisible(checkColumn);
    g.SetEditMode(false);
}
