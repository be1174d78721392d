/*
 * Prepares the tree table and the grid of a tick-tree dialog and carries out the searches over the
 * tree. FillTickTree builds the table, after which MarkLeaves can set pictures on it.
 * ShowNodeContaining moves the current node without ticking, while TickNodesNamed replaces the
 * ticks. TPendingRebuild gathers a burst of tick changes into one rebuild on the event loop.
 */
#include "schooldata/pickers/TickTreeSetup.h"

#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTreeModel.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/util/StrUtils.h"
#include "schooldata/pickers/TickPickerRows.h"
#include "schooldata/pickers/TickPickerSpec.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/images/ToolImageNumbers.h"

#include <QSet>
#include <QTimer>
#include <QTreeView>

// The two tables must be different ones: rows is read up to its current record count while tree
// grows.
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
        // Matches "checked", which was appended as the last field definition.
        values << 0;
        tree.AppendRecord(values);
    }
}

// Parents are collected in a first pass, since a child may stand anywhere in the table. With rows
// (id 1, parent 0) and (id 2, parent 1), the parents are 0 and 1, so only row 2 gets the picture.
// A group with no children counts as a leaf too.
void MarkLeaves(TQMemTable &tree, int image)
{
    const int imageField = tree.FieldIndex(QStringLiteral("img_state"));
    const int idField = tree.FieldIndex(QStringLiteral("id"));
    const int parentField = tree.FieldIndex(QStringLiteral("parent_id"));
    if (image < 0 || imageField < 0 || idField < 0 || parentField < 0)
        return;
    QSet<QString> parents;
    for (int r = 0; r < tree.RecordCount(); ++r)
        parents.insert(tree.RowValue(r, parentField).toString());
    for (int r = 0; r < tree.RecordCount(); ++r) {
        if (parents.contains(tree.RowValue(r, idField).toString()))
            continue;
        // Record numbers start at 1, row indexes at 0. This moves the table's cursor and does not
        // put it back.
        tree.SetRecNo(r + 1);
        tree.Edit();
        tree.Field(imageField)->SetValue(image);
        tree.Post();
    }
}

int LeafPictureOf(const char *model)
{
    const QString m = QString::fromLatin1(model);
    if (m == QLatin1String("course.class"))
        return ToolImageNo::SchoolClass;
    if (m == QLatin1String("course.class.hours"))
        return ToolImageNo::TeachingPlan;
    if (m == QLatin1String("course.course"))
        return ToolImageNo::Course;
    if (m == QLatin1String("course.place"))
        return ToolImageNo::Place;
    if (m == QLatin1String("course.teacher"))
        return ToolImageNo::Teacher;
    if (m == QLatin1String("course.teacher.group"))
        return ToolImageNo::TeacherGroup;
    // MarkLeaves skips only negative numbers, so it would write this 0 as a picture.
    return 0;
}

void SetUpChosenGrid(TBaseDBGridEh &g, TDataGrid *grid, const TTickPickerSpec &spec, TQMemTable *chosen)
{
    g.SetGrid(grid);
    for (const TPickerColumn &c : spec.Columns)
        g.AddColumn(QString::fromLatin1(c.Field), GetLangText(QString::fromUtf8(c.Caption)), c.Width, 1,
                    false, false, false, clNone, clNone, QStringLiteral("align_left"));
    // The layout key goes in before LoadLayout, which is given no key of its own.
    g.ModuleNo = QString::fromLatin1(spec.LayoutKey);
    g.SetDataSet(chosen);
    g.LoadLayout(24);
    g.SetCheckColumnVisible(false);
    g.SetTitleSort(true);
    g.ApplyEditMode(false);
    g.AddPopupItem(QString::fromUtf8("复制当前内容"), QStringLiteral("CopyCurText"));
    g.AddPopupItem(QString::fromUtf8("刷新"), QStringLiteral("asrefresh"));
}

// nodes must be the table behind model, since a row number found in one is turned into an index of
// the other.
bool ShowNodeContaining(QTreeView &tree, TMemTreeModel &model, const TQMemTable &nodes, const QString &text)
{
    const QString wanted = TrimControl(text);
    if (wanted.isEmpty())
        return false;
    const int row = FirstRowContaining(nodes, wanted);
    if (row < 0)
        return false;
    const QModelIndex node = model.IndexOfTableRow(row);
    tree.setCurrentIndex(node);
    tree.scrollTo(node);
    return true;
}

bool TickNodesNamed(TMemTreeModel &model, const TQMemTable &nodes, const QString &text)
{
    const QString names = TrimControl(text);
    if (names.isEmpty()) {
        ShowMessageBox(GetLangText(
            QString::fromUtf8("请选输入勾选的课程名称,（多课程，请用逗号或分号隔开如：语文,数学）")));
        return false;
    }
    const QSet<QString> keys = KeysOfNamesContaining(nodes, SplitCourseNames(names));
    // Also reached by a text of separators alone, such as ",", which leaves no names; no message
    // appears then.
    if (keys.isEmpty())
        return false;
    // A department, grade or class named so comes with what it holds.
    model.TickKeysWithSubtrees(keys);
    return true;
}

void TPendingRebuild::Queue()
{
    // The flag is cleared by Done alone, so the rebuild callback has to call it; otherwise later
    // ticks would queue nothing.
    if (m_pending)
        return;
    m_pending = true;
    // With the owner as context, Qt drops the call if the owner is destroyed first. The flag is
    // tested again because a direct rebuild may have called Done meanwhile.
    QTimer::singleShot(0, m_owner, [this] {
        if (m_pending)
            m_rebuild();
    });
}
