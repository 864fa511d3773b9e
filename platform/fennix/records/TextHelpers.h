#pragma once

#include <QByteArray>
#include <QString>

// Number text with a fixed number of decimals (0 to 15, '.' as the decimal point);
// never "-0.00", NaN or infinity (those show as 0).
QString gf_GetFloatStr(double value, int digits);

// The leading decimal number of a text, as the C library's atof reads it (gf_LeadingNumber).
double ATOF(const QString& text);

// The text as 8-bit bytes for the system's file and process calls (UTF-8).
QByteArray gf_StrToChar(const QString& text);
