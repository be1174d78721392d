#pragma once
// Scales a length from design pixels to screen pixels. Qt already scales
// the program as a whole, so the program passes equal values (factor 1);
// the routines stay pure so any pair of resolutions can be worked out.
class TDPIScaling
{
public:
    TDPIScaling(int designPpi, int screenPpi) : DesignPPI(designPpi), ScreenPPI(screenPpi) {}
    int DesignPPI;
    int ScreenPPI;

    double Factor() const { return DesignPPI > 0 ? double(ScreenPPI) / DesignPPI : 1.0; }
    // Rounded to the nearest integer, ties to even.
    int Scale(double value) const;
    // The design resolution of a form: its own when above 0, else 96.
    static int DesignPPIOf(int formDesignPpi);
    // 96 stands for "the active or main form's design": formDesignPpi then.
    static int ScaleValue(double value, int designPpi, int formDesignPpi, int screenPpi);
};
