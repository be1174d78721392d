#pragma once
// How the data grid draws one column, beyond the column's description in
// the model (GridSetInfo): sizes, buttons, links, footer and title looks.
#include <QColor>
#include <QFont>
#include <QString>

enum class TCellButtonStyle { Auto, Ellipsis, DropDown };
enum class TFooterKind { None, Sum, Static };

struct TGridColumnLook {
    int minWidth = 0; // 0: none
    int maxWidth = 0; // 0: none
    bool readOnly = false;
    bool wordWrap = false;
    Qt::Alignment verticalAlign = Qt::AlignVCenter;

    // Buttons in the cell.
    bool alwaysShowEditButton = false;
    TCellButtonStyle buttonStyle = TCellButtonStyle::Auto;
    bool cellButton = false; // captioned button inside the cell
    QString cellButtonCaption;

    // Links: underlined text that reacts to a click (or a double click).
    bool link = false;
    bool linkImage = false; // an image from the grid's link images before the text

    // Cell font and colours; invalid values leave the grid's own.
    bool hasFont = false;
    QFont font;
    QColor background;
    QColor fontColor;

    // Title.
    QColor titleFontColor;
    int titleFontSize = 0;

    // Footer.
    TFooterKind footerKind = TFooterKind::None;
    QString footerText;   // static text
    QString footerFormat; // number format of the sum
    bool hasFooterAlign = false;
    Qt::Alignment footerAlign = Qt::AlignRight;
    QColor footerColor;
    QColor footerFontColor;
    int footerFontSize = 0;
    bool footerBold = false;
};
