#pragma once
#include "PdfLinks.h"

#include <QImage>
#include <QList>
#include <QPolygonF>
#include <QWidget>

class QPdfDocument;

// One PDF page drawn with QPdfDocument::render at a zoom and a quarter turn,
// with the text selection and the search match painted over it. Mouse
// presses and drags select text; releasing copies it to the clipboard. A
// click on a link of the page reports the link instead.
class PdfPageView : public QWidget
{
    Q_OBJECT
public:
    explicit PdfPageView(QWidget *parent = nullptr);

    void setDocument(QPdfDocument *doc) { FDoc = doc; }
    // Page is 0-based; -1 shows nothing.
    void setPage(int page, double zoom, int quarterTurns);
    int page() const { return FPage; }
    // Page size in points after the turn (width and height swapped at 90°/270°).
    QSizeF turnedPointSize() const;

    void setSelection(const QList<QPolygonF> &bounds);
    void setMatch(const QList<QPolygonF> &bounds);
    void clearMarks();
    // Selects the word (letters and digits) under a point of the widget.
    bool SelectWordAt(QPointF widgetPoint);
    QString selectedText() const { return FSelectedText; }
    // The links of the page shown (set after setPage).
    void setLinks(const QList<TPdfLink> &links) { FLinks = links; }
    // The link under a point of the widget, or nullptr.
    const TPdfLink *linkAt(QPointF widgetPoint) const;

signals:
    void LinkActivated(const TPdfLink &link);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    QPointF toPagePoint(QPointF widgetPoint) const;
    QPolygonF toWidget(const QPolygonF &pagePolygon) const;
    void updateSelection(QPointF end);

    QPdfDocument *FDoc = nullptr;
    int FPage = -1;
    double FZoom = 1;
    int FTurns = 0;
    QImage FImage;
    QList<QPolygonF> FSelection, FMatch;
    QString FSelectedText;
    QPointF FDragStart;
    bool FSelecting = false;
    QList<TPdfLink> FLinks;
};
