#pragma once
// The list model of every grid: the visible rows of one in-memory table in
// the table's own order (its filter and IndexFieldNames), one column per
// GridSetInfo. No proxy sits between it and the view, so the row a view
// shows is the table's row: the table's cursor and the view's current row
// follow each other (SetCurrentRow / currentRowChanged).
#include "core/data/GridSetInfo.h"
#include "core/data/QMemTable.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVector>

class TQMemTable;

class TMemTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role {
        RawValueRole = Qt::UserRole + 1, // the stored value
        FieldNameRole,                   // the column's field name
        FontTextRole,                    // font text of the column
        BackColorTextRole,               // "#RRGGBB" of the column, or empty
        ColumnKindRole,                  // int(TGridColumnKind)
        TitleRole                        // header: the title before translation
    };

    explicit TMemTableModel(QObject *parent = nullptr);
    ~TMemTableModel() override;

    // ---- binding ----
    void SetTable(TQMemTable *table);
    TQMemTable *Table() const { return m_table; }
    void SetColumns(const QList<GridSetInfo> &columns);
    const QList<GridSetInfo> &Columns() const { return m_columns; }
    const GridSetInfo &Column(int column) const { return m_columns.at(column); }
    // Changes one column's description in place (titles, formats); views repaint.
    void SetColumn(int column, const GridSetInfo &info);
    int ColumnOfField(const QString &fieldName) const; // -1 when absent
    int FieldIndexOfColumn(int column) const;          // table field, -1 when none
    // Editing through setData (the grid's edit mode).
    void SetEditable(bool on) { m_editable = on; }
    bool Editable() const { return m_editable; }

    // ---- cursor ----
    int CurrentRow() const; // the table's current row, -1 when none
    void SetCurrentRow(int row);

    // ---- display ----
    QString DisplayText(int row, int column) const;
    QVariant RawValue(int row, int column) const;

    // ---- sorting: the table's IndexFieldNames ----
    // A click on another column sorts descending, on the same column the
    // direction reverses. sortField replaces the column's field when given.
    // Answers the new order; the table then moves to its first row.
    Qt::SortOrder SortByColumn(int column, const QString &sortField = QString());
    int SortColumn() const { return m_sortColumn; } // -1: none
    Qt::SortOrder SortOrder() const { return m_sortOrder; }
    void ClearSortMarker();

    // ---- ticks: the integer field "checked" ----
    bool HasCheckedField() const;
    int CheckedCount() const;
    bool IsChecked(int row) const;
    void SetChecked(int row, bool on);
    // Ticks exactly the given rows (or unticks all when they are all ticked).
    void ToggleCheckedRows(const QList<int> &rows);
    void SetAllChecked(bool on);

    // ---- sums for the footer (visible rows) ----
    double ColumnSum(int column) const;

    // ---- QAbstractTableModel ----
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void currentRowChanged(int row); // the table's cursor moved (-1: no row)
    void checksChanged();            // a tick changed or the rows were replaced
    void columnsChanged();           // SetColumns gave a new column list

private:
    void resolveFields();
    void onReset();
    void onStructure();
    void onRowChanged(int row);
    void onRowInserted(int row);
    void onRowRemoved(int row);
    void onCurrent(int recNo);
    bool writeValue(int row, int field, const QVariant &value);
    QString formatValue(const GridSetInfo &col, int field, const QVariant &v) const;

    QPointer<TQMemTable> m_table;
    QList<GridSetInfo> m_columns;
    QVector<int> m_fieldOfColumn;
    QVector<QString> m_numberFormat; // per column display format
    int m_checkedField = -1;
    int m_rowCount = 0;
    bool m_editable = false;
    bool m_settingCursor = false;
    // While ticks are written row by row: changed rows are collected and
    // told once, the cursor's moves not at all.
    bool m_batch = false;
    int m_batchFirst = -1;
    int m_batchLast = -1;
    void beginBatch();
    void endBatch();
    QList<quint64> bookmarksOf(const QList<int> &rows);
    void writeTicks(const QList<int> &untick, const QList<int> &tick);
    int m_sortColumn = -1;
    QString m_sortField;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    QList<QMetaObject::Connection> m_connections;
};
