/*
 * Keeps the alignment as a dynamic property on the widget; a null widget or an unset or
 * out-of-range value reads as alClient.
 */
#include "controls/ControlAlign.h"

#include <QVariant>
#include <QWidget>

TAlign AlignOf(const QWidget *w)
{
    const QVariant v = w ? w->property("Align") : QVariant();
    if (!v.isValid())
        return alClient;
    const int a = v.toInt();
    return a >= alNone && a <= alCustom ? TAlign(a) : alClient;
}

void SetAlignOf(QWidget *w, TAlign align)
{
    if (w)
        w->setProperty("Align", int(align));
}
