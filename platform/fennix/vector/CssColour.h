#pragma once

// Colours as CSS writes them (SVG's fill, stroke, stop-color and color): every form of CSS
// Color 3 and the alpha forms of hex that files also carry:
// - a keyword, any case: the full list of extended colour keywords (gainsboro, darkslategrey,
//   ...), and transparent (black at opacity 0);
// - #rgb, #rrggbb, #rgba, #rrggbbaa;
// - rgb() and rgba() of numbers (0 to 255) or percentages, hsl() and hsla() of a hue in degrees
//   (or with deg, rad, grad or turn) and percentages; commas or blanks between the values, an
//   alpha as a number (0 to 1) or a percentage, values past their range clamped to it.
// none and currentColor are the caller's: they are not colours of their own.

#include <QColor>

#include <string_view>

// The colour the text names; false, colour untouched, when the text is none of the forms above.
bool ParseCssColour(std::string_view text, QColor& colour);
