#pragma once
// The parts every tick-tree dialog sets up alike: the tree table filled
// from loaded rows with an unticked "checked" column, the read-only grid of
// the chosen list, the search box and "勾选" button over the tree, and the
// chosen list rebuilt once after a run of tick changes.
#include <QObject>
#include <QString>

#include <functional>

class QTreeView;
class TBaseDBGridEh;
class TDataGrid;
class TMemTreeModel;
class TQMemTable;
struct TTickPickerSpec;

// Replaces tree's fields and rows by those of rows plus "checked" = 0.
// The caller turns the controls off around it and moves to the first row.
void FillTickTree(TQMemTable &tree, const TQMemTable &rows);

// Every row no other row hangs under gets img_state = image (none when
// image < 0 or the tree has no such field).
void MarkLeaves(TQMemTable &tree, int image);
// The tool picture number of the things a picker's model lists; 0: none.
int LeafPictureOf(const char *model);

// The picker's columns and layout key, sorting by title, no check column, no
// editing, the copy and refresh popups; the double click is the caller's.
void SetUpChosenGrid(TBaseDBGridEh &g, TDataGrid *grid, const TTickPickerSpec &spec, TQMemTable *chosen);

// The search box: makes the first node whose name contains text (trimmed)
// current and scrolls to it; false for an empty text or no match.
bool ShowNodeContaining(QTreeView &tree, TMemTreeModel &model, const TQMemTable &nodes, const QString &text);
// The "勾选" button: ticks the nodes whose names contain one of the course
// names of text, each with its subtree, replacing the ticks; an empty text
// is told. False when nothing matched (the ticks stay as they were).
bool TickNodesNamed(TMemTreeModel &model, const TQMemTable &nodes, const QString &text);

// The chosen list follows the ticks once, at the next turn of the event
// loop, however many ticks changed before; a direct rebuild calls Done.
class TPendingRebuild
{
public:
    TPendingRebuild(QObject *owner, std::function<void()> rebuild)
        : m_owner(owner), m_rebuild(std::move(rebuild))
    {
    }
    void Queue();
    bool Pending() const { return m_pending; }
    void Done() { m_pending = false; }

private:
    QObject *m_owner;
    std::function<void()> m_rebuild;
    bool m_pending = false;
};
