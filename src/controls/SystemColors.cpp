/*
 * Maps each named system colour to a role of the application palette through Role. The palette is
 * asked again on every call and nothing is cached here, so the next repaint after a theme change
 * picks up the new colours.
 */
#include "controls/SystemColors.h"

#include <QGuiApplication>
#include <QPalette>

namespace SysColor
{

namespace
{
QColor Role(QPalette::ColorRole role, QPalette::ColorGroup group = QPalette::Active)
{
    return QGuiApplication::palette().color(group, role);
}
} // namespace

QColor BtnFace()
{
    return Role(QPalette::Button);
}
QColor BtnHighlight()
{
    return Role(QPalette::Light);
}
QColor BtnShadow()
{
    return Role(QPalette::Mid);
}
QColor Light3D()
{
    return Role(QPalette::Midlight);
}
QColor DkShadow3D()
{
    return Role(QPalette::Shadow);
}
QColor BtnText()
{
    return Role(QPalette::ButtonText);
}
QColor Window()
{
    return Role(QPalette::Base);
}
QColor Highlight()
{
    return Role(QPalette::Highlight);
}
QColor GrayText()
{
    // The disabled group supplies the greyed shade of the ordinary text role.
    return Role(QPalette::Text, QPalette::Disabled);
}

} // namespace SysColor
