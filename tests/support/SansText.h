#pragma once

// A text with elements in the tests' font, DejaVu Sans, not yet laid out; null without the font.

#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/text/FontMgr.h"

#include <QString>

inline CEntSuperText* SansText(const QString& shown)
{
    const int font = gf_GetFontMgr() ? gf_GetFontMgr()->GetFontID(QStringLiteral("DejaVu Sans")) : -1;
    if (font < 0)
        return nullptr;
    auto* text = new CEntSuperText;
    text->m_strText = shown;
    text->m_font.m_nFontID = font;
    return text;
}
