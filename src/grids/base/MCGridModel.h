#pragma once
// The text model under TMCStringGrid: dimensions, fixed column and row
// counts, cell texts, column widths, row heights and hidden columns and rows.
// Texts are stored per cell as written; merging is the grid's business.
#include <QAbstractTableModel>
#include <QVector>

class TMCGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int DefaultColWidth = 64;
    static constexpr int DefaultRowHeight = 24;

    explicit TMCGridModel(QObject *parent = nullptr);

    int ColCount() const { return m_cols; }
    int RowCount() const { return m_rows; }
    // Resizing keeps the texts and sizes of the cells that remain (one reset).
    void SetSize(int cols, int rows);
    int FixedCols = 0;
    int FixedRows = 0;
    bool IsFixed(int col, int row) const { return col < FixedCols || row < FixedRows; }

    QString Text(int col, int row) const;
    void SetText(int col, int row, const QString &text);
    void ClearTexts();

    int ColWidth(int col) const { return m_colWidths.value(col, DefaultColWidth); }
    int RowHeight(int row) const { return m_rowHeights.value(row, DefaultRowHeight); }
    bool ColHidden(int col) const { return m_colHidden.value(col, false); }
    bool RowHidden(int row) const { return m_rowHidden.value(row, false); }
    void SetColWidth(int col, int width);
    void SetRowHeight(int row, int height);
    void SetColHidden(int col, bool hidden);
    void SetRowHidden(int row, bool hidden);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    bool inside(int col, int row) const { return col >= 0 && row >= 0 && col < m_cols && row < m_rows; }

    int m_cols = 0;
    int m_rows = 0;
    QVector<QString> m_texts; // row * m_cols + col
    QVector<int> m_colWidths;
    QVector<int> m_rowHeights;
    QVector<bool> m_colHidden;
    QVector<bool> m_rowHidden;
};
