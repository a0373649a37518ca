#pragma once
// Layouts are measured in millimetres and fonts in points; devices work in their own dots.

namespace nemra::report {

inline constexpr double kMmPerInch = 25.4;
inline constexpr double kPointsPerInch = 72.0;
// Rules are drawn 0.75 pt thick unless a layout says otherwise.
inline constexpr double kDefaultRuleWeightPt = 0.75;

constexpr double pointsToMm(double pt) { return pt * kMmPerInch / kPointsPerInch; }
constexpr double mmToPoints(double mm) { return mm * kPointsPerInch / kMmPerInch; }
constexpr double mmToDots(double mm, double dpi) { return mm * dpi / kMmPerInch; }
constexpr double dotsToMm(double dots, double dpi) { return dots * kMmPerInch / dpi; }

} // namespace nemra::report
