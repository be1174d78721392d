#pragma once
// What a grid asks before it draws one data cell; a cell-parameters hook may
// change any of it.
#include <QColor>
#include <QFont>
#include <QString>

struct TCellParams {
    int row = -1;    // visible row of the table
    int column = -1; // grid column
    QString fieldName;
    QString text; // the text drawn
    QFont font;
    QColor background; // invalid: the grid's own
    QColor foreground; // invalid: the grid's own
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int imageIndex = -1; // delete and link-image columns
    bool selected = false;
    bool wordWrap = false;
};
