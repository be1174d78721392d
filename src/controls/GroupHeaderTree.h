#pragma once
// A tree with a group header above it and a footer below it, both kept in
// step with the tree's column widths: a group section is as wide as its
// columns together; widening a group spreads the change over its columns
// one pixel at a time within their limits; a footer section follows its
// column and dragging it resizes that column.
#include <QTreeView>
#include <QVector>

class QHeaderView;

class TVirtualQRVDBTreeEx : public QTreeView
{
    Q_OBJECT
public:
    explicit TVirtualQRVDBTreeEx(QWidget *parent = nullptr);
    ~TVirtualQRVDBTreeEx() override;

    QHeaderView *GroupHeader() const { return m_groupHeader; }
    // nullptr detaches the current one. The companion is placed in the
    // tree's parent and named after the tree.
    void SetGroupHeader(QHeaderView *header);
    QHeaderView *Footer() const { return m_footer; }
    void SetFooter(QHeaderView *footer);

    // The group section of each column.
    void SetColumnGroup(int column, int group);
    int ColumnGroup(int column) const { return m_groups.value(column, 0); }
    // Width limits of a column (0: none).
    void SetColumnLimits(int column, int minWidth, int maxWidth);
    int ColumnMin(int column) const;
    int ColumnMax(int column) const;

    // A header control with one section per title (for the group header and footer).
    static QHeaderView *NewHeaderControl(const QStringList &titles, QWidget *parent = nullptr);

    void PositionCompanions();
    void Synchronize();
    // A group section dragged to width w: the group's columns share the change.
    void TrackGroupSection(int group, int w);
    void TrackFooterSection(int column, int w);

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void ColumnResized(int column);
    void Detach(QHeaderView *&header);
    void Attach(QHeaderView *&slot, QHeaderView *header, const QString &suffix);
    void Rename();
    int GroupWidth(int group) const;

    QHeaderView *m_groupHeader = nullptr;
    QHeaderView *m_footer = nullptr;
    QVector<int> m_groups;
    QVector<int> m_min, m_max;
    bool m_syncing = false;
};
