#include "reports/ui/ReportPageView.h"

#include "reports/engine/ReportPainter.h"
#include "reports/engine/ReportTemplate.h"

#include <QPainter>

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
    Render();
}

void TReportPageView::SetZoom(double zoom)
{
    if (zoom <= 0 || qFuzzyCompare(zoom, m_zoom))
        return;
    m_zoom = zoom;
    Render();
}

QSize TReportPageView::PageSize() const
{
    return QSize(qRound(m_page.Width), qRound(m_page.Height));
}

void TReportPageView::Render()
{
    if (!m_hasPage)
        return;
    m_image = RenderReportPage(m_page, kReportUnitsPerInch * m_zoom * devicePixelRatioF());
    m_image.setDevicePixelRatio(devicePixelRatioF());
    setFixedSize(sizeHint());
    update();
}

QSize TReportPageView::sizeHint() const
{
    if (m_image.isNull())
        return QSize(200, 280);
    return m_image.deviceIndependentSize().toSize() + QSize(kShadow, kShadow);
}

void TReportPageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_image.isNull())
        return;
    const QSize size = m_image.deviceIndependentSize().toSize();
    painter.fillRect(QRect(QPoint(kShadow, kShadow), size), QColor(80, 80, 80));
    painter.drawImage(QPoint(0, 0), m_image);
}
