#include "schooldata/pickers/TickTreeSetup.h"

#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "schooldata/pickers/TickPickerSpec.h"
#include "shell/grids/BaseDBGridEh.h"

void FillTickTree(TQMemTable &tree, const TQMemTable &rows)
{
    QList<TFieldDef> defs = rows.FieldDefs();
    defs.append({QStringLiteral("checked"), ftInteger, 0, false});
    tree.Close();
    tree.SetFieldDefs(defs);
    tree.Open();
    const int fields = rows.FieldCount();
    for (int r = 0; r < rows.RecordCount(); ++r) {
        QVariantList values;
        values.reserve(fields + 1);
        for (int f = 0; f < fields; ++f)
            values << rows.RowValue(r, f);
        values << 0;
        tree.AppendRecord(values);
    }
}

void SetUpChosenGrid(TBaseDBGridEh &g, TDataGrid *grid, const TTickPickerSpec &spec, TQMemTable *chosen)
{
    g.SetGrid(grid);
    for (const TPickerColumn &c : spec.Columns)
        g.AddColumn(QString::fromLatin1(c.Field), GetLangText(QString::fromUtf8(c.Caption)), c.Width, 1,
                    false, false, false, clNone, clNone, QStringLiteral("align_left"));
    g.ModuleNo = QString::fromLatin1(spec.LayoutKey);
    g.SetDataSet(chosen);
    g.LoadLayout(24);
    g.SetCheckColumnVisible(false);
    g.SetTitleSort(true);
    g.ApplyEditMode(false);
    g.AddPopupItem(QString::fromUtf8("复制当前内容"), QStringLiteral("CopyCurText"));
    g.AddPopupItem(QString::fromUtf8("刷新"), QStringLiteral("asrefresh"));
}
