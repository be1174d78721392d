#pragma once
// The table model over a timetable sheet: texts, fonts (size and weight
// only: the screen's CJK font), alignment, backgrounds, comments as tool
// tips and each cell's borders for TSheetBorderDelegate. One reset per
// sheet rebuild; highlights only repaint.
#include <QAbstractTableModel>
#include <QPointer>

#include "timetable/TimetableSheet.h"

class TTimetableSheetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role {
        BordersRole = Qt::UserRole + 1 // int: 1 left, 2 right, 4 top, 8 bottom
    };
    enum Border { Left = 1, Right = 2, Top = 4, Bottom = 8 };

    explicit TTimetableSheetModel(TTimetableSheet *sheet, QObject *parent = nullptr);
    TTimetableSheet *Sheet() const { return m_sheet; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void onReset();
    void onBackgrounds();

    QPointer<TTimetableSheet> m_sheet;
};
