/*
 * Keeps the grid's texts in one row-by-row array beside the sizes and hidden flags of columns and
 * rows. A new size goes out as a model reset and a new text as dataChanged; the setters for
 * widths, heights and hidden flags send no signal, so their caller must pass the change to the
 * view itself.
 */
#include "grids/base/MCGridModel.h"

TMCGridModel::TMCGridModel(QObject *parent) : QAbstractTableModel(parent) {}

void TMCGridModel::SetSize(int cols, int rows)
{
    cols = qMax(0, cols);
    rows = qMax(0, rows);
    if (cols == m_cols && rows == m_rows)
        return;
    beginResetModel();
    QVector<QString> texts(qsizetype(cols) * rows);
    // A text's offset depends on the column count, so resizing the array in place would shift the
    // rows: from 3 to 4 columns, row 1, column 0 moves from offset 3 to 4.
    for (int r = 0; r < qMin(rows, m_rows); ++r)
        for (int c = 0; c < qMin(cols, m_cols); ++c)
            texts[qsizetype(r) * cols + c] = m_texts[qsizetype(r) * m_cols + c];
    m_texts = std::move(texts);
    m_cols = cols;
    m_rows = rows;
    // Only added entries take the default; a column cut off and added again has lost its old
    // width.
    m_colWidths.resize(cols, DefaultColWidth);
    m_rowHeights.resize(rows, DefaultRowHeight);
    m_colHidden.resize(cols, false);
    m_rowHidden.resize(rows, false);
    endResetModel();
}

QString TMCGridModel::Text(int col, int row) const
{
    return inside(col, row) ? m_texts[qsizetype(row) * m_cols + col] : QString();
}

void TMCGridModel::SetText(int col, int row, const QString &text)
{
    if (!inside(col, row))
        return;
    QString &cell = m_texts[qsizetype(row) * m_cols + col];
    // An equal text sends no signal, so refilling a grid reports only the cells that differ.
    if (cell == text)
        return;
    cell = text;
    const QModelIndex i = index(row, col);
    emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
}

void TMCGridModel::ClearTexts()
{
    for (QString &t : m_texts)
        t.clear();
    if (m_rows > 0 && m_cols > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_cols - 1), {Qt::DisplayRole, Qt::EditRole});
}

void TMCGridModel::SetColWidth(int col, int width)
{
    if (col >= 0 && col < m_cols)
        m_colWidths[col] = qMax(0, width);
}

void TMCGridModel::SetRowHeight(int row, int height)
{
    if (row >= 0 && row < m_rows)
        m_rowHeights[row] = qMax(0, height);
}

void TMCGridModel::SetColHidden(int col, bool hidden)
{
    if (col >= 0 && col < m_cols)
        m_colHidden[col] = hidden;
}

void TMCGridModel::SetRowHidden(int row, bool hidden)
{
    if (row >= 0 && row < m_rows)
        m_rowHidden[row] = hidden;
}

int TMCGridModel::rowCount(const QModelIndex &parent) const
{
    // Cells have no children, and a table model must answer 0 under a valid parent.
    return parent.isValid() ? 0 : m_rows;
}

int TMCGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_cols;
}

QVariant TMCGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return Text(index.column(), index.row());
}

bool TMCGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !inside(index.column(), index.row()))
        return false;
    // The answer is true also when the text was already the same, though no dataChanged goes out
    // then.
    SetText(index.column(), index.row(), value.toString());
    return true;
}

Qt::ItemFlags TMCGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Header cells take no cursor and no editor.
    if (IsFixed(index.column(), index.row()))
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}
