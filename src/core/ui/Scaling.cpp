/*
 * Converts sizes between pixel densities with one multiplication and one division. The short
 * overloads fetch the densities and delegate to the explicit ones, so the arithmetic stays in one
 * place.
 */
#include "core/ui/Scaling.h"

#include "core/api/ApiRegistry.h"
#include "core/notice/Messages.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace
{
// Without a main window to answer, sizes are taken as designed at 96 (a
// zero would divide by nothing).
int DesignPPI(int designPPI)
{
    return designPPI > 0 ? designPPI : 96;
}
} // namespace

int ScreenPPI()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInch())) : 96;
}

int ScaleByDesignPPI(int value, int screenPPI, int designPPI)
{
    return MulDiv(value, screenPPI, DesignPPI(designPPI));
}

int ScaleFrom96PPI(int value, int screenPPI)
{
    return MulDiv(value, screenPPI, 96);
}

// At 144 on screen and 120 in design, 100 becomes 100 * 144 / 96 = 150; at 96 on screen it becomes
// 100 * 120 / 96 = 125. The second branch divides by screenPPI, which must not be zero.
int ScaleToScreen(int value, int screenPPI, int designPPI)
{
    const int design = DesignPPI(designPPI);
    if (screenPPI >= design)
        return MulDiv(value, screenPPI, 96);
    return MulDiv(value, design, screenPPI);
}

int ScaleByDesignPPI(int value)
{
    return ScaleByDesignPPI(value, ScreenPPI(), GetDesignTimePPI());
}

int ScaleFrom96PPI(int value)
{
    return ScaleFrom96PPI(value, ScreenPPI());
}

int ScaleToScreen(int value)
{
    return ScaleToScreen(value, ScreenPPI(), GetDesignTimePPI());
}
