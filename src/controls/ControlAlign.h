#pragma once
// Where a control sits along its parent's edges, as the sizing panels reckon
// the free space of their parent. Panels keep their own; any other widget may
// say it with the dynamic property "Align" (an int of TAlign). A widget that
// says nothing counts as filling the rest (alClient).
class QWidget;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

TAlign AlignOf(const QWidget *w);
void SetAlignOf(QWidget *w, TAlign align);
