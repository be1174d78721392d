/*
 * Turns ticks into chosen rows and matches names and caller keys to tree rows. RebuildChosenList
 * walks the model, asks TChosenRows which ticked rows are objects, and appends the rows it builds.
 * DefineChosenFields must have run on the same spec first, because rows are appended by position
 * in the order of spec.Fields. The matching functions read the tree table directly and hand back
 * keys or row numbers without changing ticks. OneLessonChecking does change ticks, and has to be
 * asked before the requested change is made.
 */
#include "schooldata/pickers/TickPickerRows.h"

#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTreeModel.h"
#include "schooldata/pickers/TickPickerSpec.h"

#include <QVector>

namespace
{
QString L(const char *s)
{
    return QString::fromLatin1(s);
}

// Text counts by its numeric value: "12" passes, while "", "0" and "abc" fail, since toLongLong
// yields 0 for what it can't convert.
bool positive(const QVariant &v)
{
    return v.isValid() && !v.isNull() && v.toLongLong() > 0;
}
} // namespace

void DefineChosenFields(const TTickPickerSpec &spec, TQMemTable &chosen)
{
    chosen.Close();
    chosen.ClearFields();
    // The order of spec.Fields fixes the column order here and the value order in
    // TChosenRows::build; the two must stay the same.
    for (const TChosenField &f : spec.Fields)
        chosen.AddField(L(f.Field), f.Text ? ftWideString : ftInteger, f.Text ? 32 : 0);
    chosen.Open();
}

// Keeps references to the spec and the tree and remembers column numbers and row numbers, so the
// object is good only while both live and the tree's fields and rows stay unchanged.
TChosenRows::TChosenRows(const TTickPickerSpec &spec, const TQMemTable &tree, bool oneLessonPerClass)
    : m_spec(spec), m_tree(tree), m_oneLesson(oneLessonPerClass)
{
    m_id = tree.FieldIndex(QStringLiteral("id"));
    m_key = tree.FieldIndex(L(spec.KeyField));
    m_condition = tree.FieldIndex(L(spec.ConditionField));
    m_classId = tree.FieldIndex(QStringLiteral("class_id"));
    for (const TChosenField &f : spec.Fields) {
        m_sources.push_back(f.Source ? tree.FieldIndex(L(f.Source)) : -1);
        // Without a CallerSource the field falls back to the source pushed just above, so the
        // order of these two lines matters.
        m_callerSources.push_back(f.CallerSource ? tree.FieldIndex(L(f.CallerSource)) : m_sources.back());
    }
    // Without a key column no object is indexed and FindObject answers -1 throughout; IsObject and
    // FromTick still work.
    if (m_key < 0 || !tree.Active())
        return;
    const int rows = tree.RecordCount();
    m_objects.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        if (!IsObject(r))
            continue;
        const QString k = tree.RowValue(r, m_key).toString();
        // When several object rows share a key, the first in table order is kept. Keys are
        // compared as text, so the number 12 and the text "12" meet.
        if (!m_objects.contains(k))
            m_objects.insert(k, r);
    }
}

bool TChosenRows::IsObject(int treeRow) const
{
    return m_condition >= 0 && positive(m_tree.RowValue(treeRow, m_condition));
}

// A tree without class_id gives 0 for each row, so under the one-lesson rule all its rows count as
// one class.
int TChosenRows::ClassId(int treeRow) const
{
    return m_classId >= 0 ? m_tree.RowValue(treeRow, m_classId).toInt() : 0;
}

QVariant TChosenRows::NodeKey(int treeRow) const
{
    return m_id >= 0 ? m_tree.RowValue(treeRow, m_id) : QVariant();
}

int TChosenRows::FindObject(const QVariant &key) const
{
    // A blank or zero key names no object (the root and the group rows
    // carry 0 there).
    if (!positive(key))
        return -1;
    return m_objects.value(key.toString(), -1);
}

// Yields exactly one value per spec field. A ticked class-hours row takes class_hours_name from
// course_name, or leaves it empty under the one-lesson rule; a caller's row takes it from the
// tree's class_hours_name, whatever the rule.
QVariantList TChosenRows::build(int treeRow, bool fromCaller, const QVariant &callerKey) const
{
    QVariantList row;
    row.reserve(int(m_spec.Fields.size()));
    for (size_t i = 0; i < m_spec.Fields.size(); ++i) {
        const TChosenField &f = m_spec.Fields[i];
        const int source = fromCaller ? m_callerSources[i] : m_sources[i];
        QVariant v;
        // The key field repeats the caller's own value instead of the tree's.
        if (fromCaller && qstrcmp(f.Field, m_spec.KeyField) == 0)
            v = callerKey;
        else if (!fromCaller && f.EmptyForOneLesson && m_oneLesson)
            v = QString();
        else if (source >= 0)
            v = m_tree.RowValue(treeRow, source);
        // Covers a field with no source, a column the tree lacks and a null cell alike: text
        // becomes empty, a number becomes 0, so no null reaches the chosen list.
        if (!v.isValid() || v.isNull())
            v = f.Text ? QVariant(QString()) : QVariant(0);
        row << v;
    }
    return row;
}

QVariantList TChosenRows::FromTick(int treeRow) const
{
    return build(treeRow, false, QVariant());
}

QVariantList TChosenRows::FromCaller(int treeRow, const QVariant &callerKey) const
{
    return build(treeRow, true, callerKey);
}

// The list is emptied even when the model has no table, so old choices never survive a rebuild.
// Controls stay off until the cursor is back on the first row, and no path may return between the
// two calls.
void RebuildChosenList(const TTickPickerSpec &spec, const TMemTreeModel &model, TQMemTable &chosen,
                       bool oneLessonPerClass)
{
    chosen.DisableControls();
    chosen.EmptyDataSet();
    if (const TQMemTable *tree = model.Table()) {
        const TChosenRows rows(spec, *tree, oneLessonPerClass);
        QSet<int> classes;
        // Depth first in child order: the tree's order.
        QVector<QModelIndex> stack;
        // Pushed in reverse because the stack hands out its last entry first. With roots A
        // (children A1, A2) and B, the visits run A, A1, A2, B.
        for (int i = model.rowCount() - 1; i >= 0; --i)
            stack.append(model.index(i, 0));
        while (!stack.isEmpty()) {
            const QModelIndex node = stack.takeLast();
            const int treeRow = model.TableRowOf(node);
            // A partly ticked node is not Checked and is left out, as is a ticked group row, which
            // is no object. Their children are still visited below.
            if (node.data(Qt::CheckStateRole).toInt() == Qt::Checked && rows.IsObject(treeRow) &&
                rows.NodeKey(treeRow).toLongLong() > 0) {
                bool take = true;
                if (oneLessonPerClass) {
                    const int classId = rows.ClassId(treeRow);
                    // With lessons 31 and 32 of class 7 both ticked, 31 comes first in the tree
                    // and is taken; 32 finds 7 in the set and is dropped. The tick on 32 is not
                    // touched here.
                    take = !classes.contains(classId);
                    classes.insert(classId);
                }
                if (take)
                    chosen.AppendRecord(rows.FromTick(treeRow));
            }
            for (int i = model.rowCount(node) - 1; i >= 0; --i)
                stack.append(model.index(i, 0, node));
        }
    }
    chosen.First();
    chosen.EnableControls();
}

// Null cells are skipped; a missing field or a closed table gives an empty set.
QSet<QString> KeysInField(const TQMemTable &table, const QString &field)
{
    QSet<QString> keys;
    const int col = table.FieldIndex(field);
    if (col < 0 || !table.Active())
        return keys;
    for (int r = 0; r < table.RecordCount(); ++r) {
        const QVariant v = table.RowValue(r, col);
        if (v.isValid() && !v.isNull())
            keys.insert(v.toString());
    }
    return keys;
}

QStringList SplitCourseNames(const QString &text)
{
    QString separator;
    // Separators are tried in this order, not by their place in the text, and just one is used:
    // "a;b,c" splits at the comma into "a;b" and "c".
    for (const QString &s :
         {QStringLiteral(","), QStringLiteral(";"), QStringLiteral("，"), QStringLiteral("；")}) {
        if (text.contains(s)) {
            separator = s;
            break;
        }
    }
    const QStringList pieces = separator.isEmpty() ? QStringList{text} : text.split(separator);
    QStringList names;
    for (const QString &p : pieces) {
        const QString name = p.trimmed();
        // An empty name must not get through: every label contains the empty text, so it would
        // match the whole tree.
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

// Matching ignores case and looks at rows of every kind, so a department or class name can match
// as well as a lesson.
QSet<QString> KeysOfNamesContaining(const TQMemTable &tree, const QStringList &names)
{
    QSet<QString> keys;
    const int id = tree.FieldIndex(QStringLiteral("id"));
    const int name = tree.FieldIndex(QStringLiteral("name"));
    if (id < 0 || name < 0 || names.isEmpty() || !tree.Active())
        return keys;
    for (int r = 0; r < tree.RecordCount(); ++r) {
        const QString label = tree.RowValue(r, name).toString();
        for (const QString &n : names) {
            if (label.contains(n, Qt::CaseInsensitive)) {
                keys.insert(tree.RowValue(r, id).toString());
                break;
            }
        }
    }
    return keys;
}

// "First" means table order, which need not be the order the tree shows.
int FirstRowContaining(const TQMemTable &tree, const QString &text)
{
    const int name = tree.FieldIndex(QStringLiteral("name"));
    if (name < 0 || text.isEmpty() || !tree.Active())
        return -1;
    for (int r = 0; r < tree.RecordCount(); ++r) {
        if (tree.RowValue(r, name).toString().contains(text, Qt::CaseInsensitive))
            return r;
    }
    return -1;
}

namespace
{
bool tickedLeaf(const QModelIndex &i)
{
    return i.data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

// The childless nodes below node, depth first in child order.
QVector<QModelIndex> leavesBelow(const TMemTreeModel &model, const QModelIndex &node)
{
    QVector<QModelIndex> leaves;
    QVector<QModelIndex> stack{node};
    while (!stack.isEmpty()) {
        const QModelIndex n = stack.takeLast();
        const int children = model.rowCount(n);
        // The starting node is not its own leaf, so a childless node gives an empty list.
        if (children == 0 && n != node)
            leaves << n;
        for (int i = children - 1; i >= 0; --i)
            stack.append(model.index(i, 0, n));
    }
    return leaves;
}

// Nodes already unticked are skipped, which spares the model a setData that changes nothing.
void untick(TMemTreeModel &model, const QVector<QModelIndex> &nodes)
{
    for (const QModelIndex &n : nodes) {
        if (n.data(Qt::CheckStateRole).toInt() != Qt::Unchecked)
            model.setData(n, Qt::Unchecked, Qt::CheckStateRole);
    }
}
} // namespace

// An example: a class holds lessons a (ticked) and b. Ticking b unticks a and answers true,
// leaving the caller to tick b. Had nothing been ticked, ticking the class would tick a and answer
// false, so the class's own tick must not be applied.
bool OneLessonChecking(TMemTreeModel &model, const QModelIndex &node, Qt::CheckState requested)
{
    if (!node.isValid())
        return true;
    if (model.rowCount(node) > 0) {
        const QVector<QModelIndex> leaves = leavesBelow(model, node);
        if (requested == Qt::Checked) {
            bool anyTicked = false;
            for (const QModelIndex &l : leaves)
                anyTicked = anyTicked || tickedLeaf(l);
            if (!anyTicked) {
                // Follows first children down to a leaf: from a department that is the first
                // lesson of its first class.
                QModelIndex first = node;
                while (model.rowCount(first) > 0)
                    first = model.index(0, 0, first);
                model.setData(first, Qt::Checked, Qt::CheckStateRole);
                return false;
            }
            untick(model, leaves);
            return true;
        }
        if (requested == Qt::Unchecked)
            untick(model, leaves);
        return true;
    }
    if (requested == Qt::Checked) {
        const QModelIndex parent = node.parent();
        // A leaf at the top level has no parent and so no siblings to untick.
        if (parent.isValid()) {
            QVector<QModelIndex> others;
            for (int i = 0; i < model.rowCount(parent); ++i) {
                const QModelIndex sibling = model.index(i, 0, parent);
                // Siblings with children of their own are left alone; only leaves compete for the
                // single tick.
                if (sibling != node && model.rowCount(sibling) == 0)
                    others << sibling;
            }
            untick(model, others);
        }
    }
    return true;
}
