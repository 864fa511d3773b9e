#pragma once

#include <numbers>

// Degrees to radians and back; angles in the geometry are radians, counter-clockwise.
inline constexpr double GM_DEG_TO_RAD = std::numbers::pi / 180.0;
inline constexpr double GM_RAD_TO_DEG = 180.0 / std::numbers::pi;
