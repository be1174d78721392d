/*
 * Answers a table view's questions from the sheet at the moment they are asked and keeps no copy
 * of the cells. The sheet's two signals therefore keep the view current: a rebuild becomes a model
 * reset, a change of colours a dataChanged for the background role alone. The sheet is held by a
 * guarded pointer, so once it is destroyed the model reports 0 x 0 and empty values.
 */
#include "timetable/TimetableSheetModel.h"

#include <QColor>
#include <QFont>

TTimetableSheetModel::TTimetableSheetModel(TTimetableSheet *sheet, QObject *parent)
    : QAbstractTableModel(parent), m_sheet(sheet)
{
    connect(sheet, &TTimetableSheet::sheetReset, this, &TTimetableSheetModel::onReset);
    connect(sheet, &TTimetableSheet::backgroundsChanged, this, &TTimetableSheetModel::onBackgrounds);
}

void TTimetableSheetModel::onReset()
{
    beginResetModel();
    endResetModel();
}

void TTimetableSheetModel::onBackgrounds()
{
    // An empty sheet has no valid corner index to announce. A 2 x 3 sheet announces (0, 0) to (1,
    // 2).
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

int TTimetableSheetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_sheet ? 0 : m_sheet->RowCount();
}

int TTimetableSheetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_sheet ? 0 : m_sheet->ColCount();
}

QVariant TTimetableSheetModel::data(const QModelIndex &index, int role) const
{
    if (!m_sheet || !index.isValid())
        return {};
    const TSheetCell &c = m_sheet->Cell(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole: {
        QString text = c.Text;
        // The replacement works on a copy, so the sheet keeps its "\r\n".
        return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    case Qt::ToolTipRole:
        return c.Comment.isEmpty() ? QVariant() : QVariant(c.Comment);
    case Qt::FontRole: {
        QFont f;
        f.setPointSizeF(c.FontSize > 0 ? c.FontSize : 11);
        f.setBold(c.Bold);
        return f;
    }
    case Qt::TextAlignmentRole: {
        Qt::Alignment a;
        // Unset (0) falls through to centre, on both axes.
        a |= c.HAlign == 3 ? Qt::AlignRight : c.HAlign == 1 ? Qt::AlignLeft : Qt::AlignHCenter;
        a |= c.VAlign == 1 ? Qt::AlignTop : c.VAlign == 3 ? Qt::AlignBottom : Qt::AlignVCenter;
        return int(a);
    }
    case Qt::BackgroundRole:
        // This constructor ignores the alpha byte, so 0xRRGGBB comes out opaque.
        return QColor(QRgb(c.Background));
    case BordersRole:
        // Left and top together give 1 | 4 = 5; no border gives 0.
        return (c.BorderLeft ? Left : 0) | (c.BorderRight ? Right : 0) | (c.BorderTop ? Top : 0) |
               (c.BorderBottom ? Bottom : 0);
    default:
        return {};
    }
}

Qt::ItemFlags TTimetableSheetModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
