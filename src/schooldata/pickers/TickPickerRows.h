#pragma once
// The tick-tree pickers' rules, apart from their window: the chosen list
// built from the ticks, the caller's rows matched to tree rows, the search
// and course-name matching over the tree rows, and the one-lesson-per-class
// rule asked before a tick changes.
#include <QHash>
#include <QModelIndex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

struct TTickPickerSpec;
class TMemTreeModel;
class TQMemTable;

// Defines and opens the chosen list with the member's fields.
void DefineChosenFields(const TTickPickerSpec &spec, TQMemTable &chosen);

// Builds chosen rows from tree rows (columns resolved once per tree).
class TChosenRows
{
public:
    TChosenRows(const TTickPickerSpec &spec, const TQMemTable &tree, bool oneLessonPerClass);

    // The row is an object of the member's kind (not a root, group,
    // department or grade row).
    bool IsObject(int treeRow) const;
    int ClassId(int treeRow) const;
    QVariant NodeKey(int treeRow) const;
    // A chosen row for a ticked tree row.
    QVariantList FromTick(int treeRow) const;
    // A chosen row for a caller row matched to a tree row.
    QVariantList FromCaller(int treeRow, const QVariant &callerKey) const;
    // Tree row of the object whose key column holds key; -1 when none.
    int FindObject(const QVariant &key) const;

private:
    QVariantList build(int treeRow, bool fromCaller, const QVariant &callerKey) const;

    const TTickPickerSpec &m_spec;
    const TQMemTable &m_tree;
    bool m_oneLesson;
    int m_id = -1, m_key = -1, m_condition = -1, m_classId = -1;
    std::vector<int> m_sources, m_callerSources;
    QHash<QString, int> m_objects; // key column value -> first object row
};

// Empties the chosen list and fills it from the ticked nodes in tree order;
// with oneLessonPerClass only the first lesson of a class is taken.
void RebuildChosenList(const TTickPickerSpec &spec, const TMemTreeModel &model, TQMemTable &chosen,
                       bool oneLessonPerClass);

// The values of a field over the visible rows, as the keys of tree nodes.
QSet<QString> KeysInField(const TQMemTable &table, const QString &field);

// The course names of the "勾选" text: split at the first of ",", ";",
// "，", "；" found, each piece trimmed, empty pieces dropped.
QStringList SplitCourseNames(const QString &text);
// Node keys of the tree rows whose name contains one of the names.
QSet<QString> KeysOfNamesContaining(const TQMemTable &tree, const QStringList &names);
// The first tree row whose name contains text; -1 when none.
int FirstRowContaining(const TQMemTable &tree, const QString &text);

// The one-lesson-per-class rule, asked before the node's tick changes to
// requested: ticking a class (or a node above) with no lesson ticked ticks
// its first leaf instead and refuses; with lessons ticked it unticks them
// and lets the change go ahead; ticking a lesson unticks the other lessons
// of its class. Answers whether the change may go ahead.
bool OneLessonChecking(TMemTreeModel &model, const QModelIndex &node, Qt::CheckState requested);
