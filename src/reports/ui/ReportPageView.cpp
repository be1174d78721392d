/*
 * Paints one report page from a cached image with a drop shadow behind it. A new page or zoom goes
 * through Changed, which drops the cache and resizes the widget; paintEvent then has Render
 * rebuild the image when it is null or was made for another device pixel ratio.
 */
#include "reports/ui/ReportPageView.h"

#include "reports/engine/ReportPainter.h"
#include "reports/engine/ReportTemplate.h"

#include <QPainter>

#include <algorithm>

namespace
{
constexpr int kShadow = TReportPageView::Shadow;
} // namespace

TReportPageView::TReportPageView(QWidget *parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("报表页面"));
}

void TReportPageView::SetPage(const TReportPage &page)
{
    m_page = page;
    m_hasPage = true;
    Changed();
}

void TReportPageView::SetZoom(double zoom)
{
    if (zoom <= 0 || qFuzzyCompare(zoom, m_zoom))
        return;
    m_zoom = zoom;
    Changed();
}

QSize TReportPageView::PageSize() const
{
    return QSize(qRound(m_page.Width), qRound(m_page.Height));
}

void TReportPageView::Changed()
{
    // Drawn at the next paint: a page set and then fitted is drawn once.
    m_image = QImage();
    setFixedSize(sizeHint());
    update();
}

void TReportPageView::Render()
{
    // The device pixel ratio goes into the resolution and back onto the image: at ratio 2 the
    // image has twice the pixels per side yet covers the same widget area.
    m_image = RenderReportPage(m_page, kReportUnitsPerInch * m_zoom * devicePixelRatioF());
    m_image.setDevicePixelRatio(devicePixelRatioF());
}

QSize TReportPageView::sizeHint() const
{
    if (!m_hasPage)
        return QSize(200, 280);
    return QSize(std::max(1, qRound(m_page.Width * m_zoom)), std::max(1, qRound(m_page.Height * m_zoom))) +
           QSize(kShadow, kShadow);
}

void TReportPageView::paintEvent(QPaintEvent *)
{
    if (!m_hasPage)
        return;
    if (m_image.isNull() || !qFuzzyCompare(m_image.devicePixelRatio(), devicePixelRatioF()))
        Render();
    QPainter painter(this);
    const QSize size = m_image.deviceIndependentSize().toSize();
    // The shadow goes first, since the page image then covers all of it but a strip at the right
    // and bottom.
    painter.fillRect(QRect(QPoint(kShadow, kShadow), size), QColor(80, 80, 80));
    painter.drawImage(QPoint(0, 0), m_image);
}
