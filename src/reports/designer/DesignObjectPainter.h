#pragma once
// Draws template objects as the designer shows them: texts unevaluated,
// table grids with their cell texts, empty pictures as a marked box.
#include "reports/engine/ReportTemplate.h"

#include <QPointF>

class QPainter;

// The object with its band's top-left corner at origin, in report units.
void PaintDesignObject(QPainter &painter, const TReportObject &object, QPointF origin);
