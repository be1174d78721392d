#pragma once
// Fits the picture of an image control to a box (the login logo).
class QLabel;

// Scales the label's picture smoothly so that it covers width x height
// (the larger of the two ratios), on a white 32-bit background. Nothing when
// the label has no picture or a size is below 1.
void FitImageToSize(QLabel *image, int width, int height);
