/*
 * Multiplies lengths by screen over design resolution; ScaleValue first replaces a design value of
 * 96 with the form's own.
 */
#include "shell/mainwindow/DPIScaling.h"

#include <cmath>

int TDPIScaling::Scale(double value) const
{
    // With the default rounding mode, a factor of 1.5 turns 5 into 8 (from 7.5) and 3 into 4 (from
    // 4.5).
    return int(std::nearbyint(value * Factor()));
}

int TDPIScaling::DesignPPIOf(int formDesignPpi)
{
    return formDesignPpi > 0 ? formDesignPpi : 96;
}

int TDPIScaling::ScaleValue(double value, int designPpi, int formDesignPpi, int screenPpi)
{
    if (designPpi == 96)
        designPpi = DesignPPIOf(formDesignPpi);
    return TDPIScaling(designPpi, screenPpi).Scale(value);
}
