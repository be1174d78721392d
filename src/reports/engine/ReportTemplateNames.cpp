/*
 * Turns a colour or a set of frame sides into the short text a template stores, where empty text
 * stands for no colour or no sides.
 */
#include "reports/engine/ReportTemplateNames.h"

namespace ReportTemplateNames
{

QString ColorText(const QColor &c)
{
    if (!c.isValid())
        return QString();
    return c.name(c.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

QString SidesText(int sides)
{
    QString s;
    if (sides & fsLeft)
        s += QLatin1Char('l');
    if (sides & fsTop)
        s += QLatin1Char('t');
    if (sides & fsRight)
        s += QLatin1Char('r');
    if (sides & fsBottom)
        s += QLatin1Char('b');
    return s;
}
} // namespace ReportTemplateNames
