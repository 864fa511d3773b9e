#pragma once

#include <numbers>

// Degrees to radians and back; angles in the geometry are radians, counter-clockwise.
inline constexpr double GM_DEG_TO_RAD = std::numbers::pi / 180.0;
inline constexpr double GM_RAD_TO_DEG = 180.0 / std::numbers::pi;

// The most a curve turns round its centre (an arc, an elliptic arc): once, within rounding.
inline constexpr double GM_MAX_SWEEP = 2.0 * std::numbers::pi + 1e-9;
