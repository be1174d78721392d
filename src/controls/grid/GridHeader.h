#pragma once
// The title row of the data grid: sort markers, the check mark of the
// "checked" column, and titles written "a|b" (or "a|b|c") drawn as a band
// "a" over the neighbouring columns that share it, with "b" below (and a
// band "b" over those sharing "a|b", with "c" below).
#include <QHeaderView>

class TDataGrid;

class TGridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit TGridHeader(TDataGrid *grid);

    bool HasGroups() const;
    // Title rows: one more than the most "|" in a shown title.
    int Levels() const;
    // The band text of a column's title ("" when it has none) and its own text.
    static QString GroupOf(const QString &title);
    static QString LeafOf(const QString &title);

protected:
    QSize sizeHint() const override;
    void paintEvent(QPaintEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    QString titleOf(int logical) const;
    void paintCheckMark(QPainter &p) const;
    TDataGrid *m_grid;
    int m_paintLevels = 0; // the title rows while a paint runs
};
