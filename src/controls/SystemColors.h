#pragma once
// The desktop's named colours, read from the application palette so that
// frames follow the user's theme.
#include <QColor>

namespace SysColor
{
QColor BtnFace();      // button face
QColor BtnHighlight(); // the light edge of a raised face
QColor BtnShadow();    // the dark edge of a raised face
QColor Light3D();      // between face and highlight
QColor DkShadow3D();   // the darkest edge
QColor BtnText();
QColor Window();
QColor Highlight();
QColor GrayText();
} // namespace SysColor
