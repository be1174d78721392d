#pragma once
// Sizes scaled to the screen's pixel density. The forms with explicit pixels
// per inch hold the arithmetic; the others read the screen and the main
// window's design-time pixels per inch ("asGetDesignTimePPI").

int ScreenPPI(); // the primary screen's logical pixels per inch, 96 without a screen

int ScaleByDesignPPI(int value);
int ScaleFrom96PPI(int value);
int ScaleToScreen(int value);

int ScaleByDesignPPI(int value, int screenPPI, int designPPI);
int ScaleFrom96PPI(int value, int screenPPI);
int ScaleToScreen(int value, int screenPPI, int designPPI);
