#pragma once

// A serial number as the operator types one: a plain serial text, or a text with one serial
// element. Not in a document, its curves not built yet.

#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/text/EntText.h"
#include "platform/fennix/text/VarText.h"

#include <QString>

#include <memory>

inline CEntSuperText* NewSerialText(bool elements, const QString& start)
{
    if (elements) {
        auto* text = new CEntSuperText;
        text->m_bVarElements = 1;
        auto sn = std::make_unique<CTextElementSerialNo>();
        sn->m_strStart = sn->m_strCur = start;
        text->m_elements.push_back(std::move(sn));
        return text;
    }
    auto* text = new CEntText;
    text->m_bVarText = 1;
    text->m_nVarKind = VARTEXT_SERIAL;
    text->m_strSnStart = text->m_strSnCur = start;
    text->UpdateValue();
    return text;
}
