#pragma once

#include <QString>

// The leading decimal number of a text, as the C library's atof reads it: blanks skipped, an
// optional sign, digits with an optional '.' and exponent; the rest of the text is ignored.
// 0 when there is no number. Never NaN or infinity: "nan", "inf" and overflow give 0.
double gf_LeadingNumber(const QString& text);
