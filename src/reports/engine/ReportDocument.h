#pragma once
// A built report: pages of display items in report units from the sheet's
// top-left corner, everything resolved (texts evaluated, fonts chosen and
// fitted). Preview, printer, PDF, images and the cell exports all read this.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QVector>

#include <Qt>

enum class TReportItemKind { Text, Line, Rect, Image, Diagonal };

struct TReportItem {
    TReportItemKind ItemKind = TReportItemKind::Text;
    QRectF Rect;          // Line: from top-left to bottom-right of Rect
    QString Text;         // Text; Diagonal: its three parts joined by ";"
    QString Family;       // a family the machine has
    double FontSize = 11; // points, after fitting
    bool Bold = false, Italic = false, Underline = false;
    Qt::Alignment Align = Qt::AlignLeft | Qt::AlignTop;
    bool WordWrap = true;
    QColor TextColor = Qt::black;
    bool Clipped = false; // did not fit at the smallest size
    QColor Fill;          // invalid: none
    int FrameSides = 0;   // TReportFrameSide bits
    double LineWidth = 1; // frames and lines
    QColor LineColor = Qt::black;
    QByteArray Image; // Image: file bytes, decoded when painted
    QImage Picture;   // Image: decoded once by the layout (drawn instead of Image)
    bool KeepAspect = true;
    // Items made from a table cell: which table on the page and where, so
    // that the cell exports can rebuild the grid with its joins.
    int TableId = -1;
    int Row = 0, Col = 0, RowSpan = 1, ColSpan = 1;
};

struct TReportPage {
    double Width = 0, Height = 0; // report units (the sheet)
    double WidthMm = 0, HeightMm = 0;
    QVector<TReportItem> Items;
    // The record a page of its own was started for ("初一(1)班"), naming the
    // page's sheet in a workbook; empty on other pages.
    QString Name;
};

struct TReportDocument {
    QVector<TReportPage> Pages;
};
