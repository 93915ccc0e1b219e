#pragma once
// Contrast between two colours as the web content accessibility guidelines
// define it: (L1 + 0.05) / (L2 + 0.05) of the lighter and the darker
// colour's relative luminance, from 1 (same) to 21 (black on white).

#include <QRgb>

namespace kelvo::skin {

// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
double RelativeLuminance(QRgb colour);

double ContrastRatio(QRgb a, QRgb b);

// A focus mark is seen when it reaches this ratio against what it lies on.
inline constexpr double kFocusMarkMinContrast = 3.0;

}  // namespace kelvo::skin
