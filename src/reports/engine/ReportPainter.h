#pragma once
// The one renderer of a built page: preview, printer, PDF and images all
// paint through PaintReportPage, so their outputs cannot drift apart.
#include "reports/engine/ReportDocument.h"

#include <QImage>

class QPainter;

// Paints the page with its top-left at the painter's origin, scaled from
// report units (96 per inch) to the device's resolution (logicalDpiX/Y).
void PaintReportPage(QPainter &painter, const TReportPage &page);
// The page as a white image of the given resolution.
QImage RenderReportPage(const TReportPage &page, double dpi);

// Pixels of the page's image at that resolution; an image export refuses a
// page past kReportMaxImagePixels before it draws (an A0 sheet at 150 dpi
// is 35 million).
qint64 ReportPagePixels(const TReportPage &page, double dpi);
inline constexpr qint64 kReportMaxImagePixels = 40000000;
