#pragma once
// Painting routines of the grids' header cells.
#include <QColor>

class QPainter;
class QRect;

namespace GridPainting
{
// The colour percent (0..100) of the way from c1 to c2, per channel rounded
// (the menu painter's BlendColors weighs by 0..255 instead).
QColor BlendColors(const QColor &c1, const QColor &c2, int percent);
} // namespace GridPainting
// White at the top to #EDEDED at the bottom, one line per pixel row; nothing
// for a rectangle of height 0 or less.
void DrawGradientBackground(QPainter &painter, const QRect &rect);
// White left and top edges, #D0D0D0 right and bottom edges.
void DrawRaisedFrame(QPainter &painter, const QRect &rect);
