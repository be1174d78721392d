#pragma once
// The footer strip under the data grid's rows: one cell per shown column,
// placed and scrolled with the title row.
#include <QWidget>

class TDataGrid;

class TGridFooter : public QWidget
{
    Q_OBJECT
public:
    explicit TGridFooter(TDataGrid *grid);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TDataGrid *m_grid;
};
