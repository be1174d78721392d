#pragma once
// The background drawing of the sizing panels and the base forms: a vertical
// gradient in two halves, the upper from #DEE6F5 to #DCE6F5, the lower from
// #DEE8F5 to #F5F9FF, no border.
#include <QImage>
#include <QRect>

class QPainter;

enum TBCSampleDrawing { sdWindows7Toolbar = 3 };

void DrawSampleDrawing(QPainter &painter, const QRect &rect, TBCSampleDrawing element = sdWindows7Toolbar);
// The drawing as an image of the given size (callers cache it per size).
QImage RenderSampleDrawing(const QSize &size, TBCSampleDrawing element = sdWindows7Toolbar);
