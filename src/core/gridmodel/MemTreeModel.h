#pragma once
// A tree over the rows of one in-memory table: each row is a node, hung
// under the row whose key equals its parent key, in the table's data order.
// A row whose parent is missing (or would close a loop) shows at the root.
// Nodes with children use image 0 (1 when selected); leaves use image 2
// when DefaultImages is set, else the value of the image field.
#include "core/data/QMemTable.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVector>

#include <functional>

class TQMemTable;

class TMemTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Role {
        ImageIndexRole = Qt::UserRole + 1, // normal image
        SelectedImageIndexRole,            // image when selected
        KeyRole,                           // the row's key value
        TableRowRole                       // the row's index among the table's visible rows
    };

    explicit TMemTreeModel(QObject *parent = nullptr);

    // view field, image field ("" for none), key and parent fields, check
    // field ("" for a tree without check boxes).
    void SetTable(TQMemTable *table, const QString &viewField, const QString &imageField,
                  const QString &keyField, const QString &parentField, const QString &checkField = QString());
    TQMemTable *Table() const { return m_table; }
    void SetDefaultImages(bool on);
    bool DefaultImages() const { return m_defaultImages; }
    // Ticking a node ticks its descendants (check trees).
    void SetCheckChildren(bool on) { m_checkChildren = on; }

    QModelIndex IndexOfTableRow(int row) const;
    int TableRowOf(const QModelIndex &index) const; // -1 for none
    QModelIndex IndexOfKey(const QVariant &key) const;
    // Moves the table's cursor to the node's row.
    void SetCurrent(const QModelIndex &index);

    // Asked before setData changes a tick (the node, the state asked for);
    // false refuses the change.
    std::function<bool(const QModelIndex &index, Qt::CheckState requested)> OnChecking;
    // Ticks exactly the nodes whose key is in keys, none of their subtrees
    // with them, and unticks every other one, without asking OnChecking;
    // only rows whose tick changes are written.
    void SetTickedKeys(const QSet<QString> &keys);
    // Ticks the nodes whose key is in keys with their subtrees (as a tick
    // by hand would) and unticks every other one, without asking OnChecking.
    void TickKeysWithSubtrees(const QSet<QString> &keys);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void currentRowChanged(const QModelIndex &index); // the table's cursor moved

private:
    struct Node {
        int tableRow = -1;
        int parent = -1; // node index, -1 root
        int rowInParent = 0;
        QString key, parentKey; // as read at the last rebuild
        QVector<int> children;
    };
    void rebuild();
    void onRowChanged(int row);
    void onCurrent(int recNo);
    bool ticked(int node) const;
    Qt::CheckState checkState(int node) const;
    void writeCheck(int node, bool on);
    void writeOne(int node, bool on);
    // Writes the tick of every node whose state differs from on[node].
    void applyTicks(const QVector<bool> &on);
    // Tick writes are gathered and told to views once, grouped by parent.
    void beginCheckWrites();
    void endCheckWrites();

    QPointer<TQMemTable> m_table;
    QString m_viewField, m_imageField, m_keyField, m_parentField, m_checkField;
    int m_view = -1, m_image = -1, m_key = -1, m_parentKey = -1, m_check = -1;
    bool m_defaultImages = true;
    bool m_checkChildren = true;
    bool m_settingCursor = false;
    int m_checkWrites = 0;  // depth of tick writes under way
    QVector<int> m_touched; // nodes whose tick changed during the writes
    QVector<Node> m_nodes;
    QVector<int> m_roots;
    QVector<int> m_nodeOfRow; // table row -> node
    QList<QMetaObject::Connection> m_connections;
};
