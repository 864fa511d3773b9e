#pragma once

// A text drawn as a Code 128 barcode that counts serial numbers.

#include "platform/fennix/text/BarCode.h"
#include "platform/fennix/text/BarCodeFont.h"
#include "platform/fennix/text/EntText.h"

#include <QString>

// Makes t a Code 128 barcode serial text in the font fontId (the barcode font's id).
inline void MakeCode128Serial(CEntText& t, int fontId)
{
    t.m_font.m_nFontID = fontId;
    CBarCodeFont record;
    record.SetFontName(QStringLiteral("Code 128B"));
    t.m_strBarCodeFont = BarCodeToText(record);
    t.m_bVarText = 1;
    t.m_nVarKind = VARTEXT_SERIAL;
}
