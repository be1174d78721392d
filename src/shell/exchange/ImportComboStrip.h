#pragma once
// The strip of column combos above the import grid: one drop-down list per
// loaded sheet column, kept over that column's title while columns are
// resized, moved or scrolled.
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QTableView;

class TImportComboStrip : public QWidget
{
    Q_OBJECT
public:
    // firstColumn: the grid column that sheet column 1 stands in.
    TImportComboStrip(QTableView *grid, int firstColumn, QWidget *parent = nullptr);

    // One combo per sheet column, each holding items with item 0 chosen.
    void SetColumns(int count, const QStringList &items);
    int Count() const { return int(m_combos.size()); }
    QComboBox *Combo(int index) const; // nullptr out of range
    // Chosen item per combo (the field-list row; 0 = no field).
    QList<int> ChosenIndexes() const;
    void Place();

    // The index last chosen above 0 in any combo.
    int LastChosen() const { return m_lastChosen; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QPointer<QTableView> m_grid;
    int m_firstColumn;
    QWidget *m_clip; // lies exactly over the grid's viewport, so combos clip at its edges
    QList<QComboBox *> m_combos;
    int m_lastChosen = 0;
};
