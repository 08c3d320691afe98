#pragma once

#include <cmath>

namespace report {

// Bands and elements are measured in screen pixels at 96 per inch, whatever the output device.
inline constexpr double kPixelsPerInch = 96.0;
inline constexpr double kMillimetresPerInch = 25.4;
inline constexpr double kPointsPerInch = 72.0;

inline double mmToPixels(double mm) { return mm * kPixelsPerInch / kMillimetresPerInch; }
// Whole pixels that fit in a length: 190 mm is 718 pixels, 277 mm is 1046.
inline int mmToWholePixels(double mm) { return static_cast<int>(std::floor(mmToPixels(mm) + 1e-9)); }
inline double pointsToPixels(double points) { return points * kPixelsPerInch / kPointsPerInch; }

}  // namespace report
