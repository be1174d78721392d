#pragma once
// Shows one built page, drawn by the report renderer at a zoom of the screen
// size (1: the sheet's real size on a 96-ppi screen). The page is drawn when
// it is painted, at the zoom it is shown at, never larger first.
#include "reports/engine/ReportDocument.h"

#include <QImage>
#include <QWidget>

class TReportPageView : public QWidget
{
    Q_OBJECT
public:
    explicit TReportPageView(QWidget *parent = nullptr);
    void SetPage(const TReportPage &page);
    void SetZoom(double zoom);
    double Zoom() const { return m_zoom; }
    // The sheet at zoom 1; the view adds its shadow (Shadow) at any zoom.
    QSize PageSize() const;
    static constexpr int Shadow = 4;
    QSize sizeHint() const override;
    // Pixels of the page as last drawn (empty before the first paint).
    QSize RenderedSize() const { return m_image.size(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void Changed();
    void Render();

    TReportPage m_page;
    bool m_hasPage = false;
    double m_zoom = 1;
    QImage m_image;
};
