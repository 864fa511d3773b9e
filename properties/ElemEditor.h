#pragma once

// An editor of one kind of text element, shown by the element dialog in its frame. The editor
// owns one element of its kind: the dialog copies an element into it before Create, Create
// builds the controls from it, and SaveToElement writes the controls back (false after the
// editor's own message when a value is refused, which keeps the dialog open). Enter and Escape
// inside an editor do nothing.

#include "platform/fennix/text/VarText.h"

#include <memory>

class QWidget;

class CElemEditor
{
public:
    virtual ~CElemEditor() = default;
    virtual CTextElement& GetElement() = 0;
    // Builds the editor's widget as a child of frame (which owns it) and fills it.
    virtual QWidget* Create(QWidget* frame) = 0;
    virtual bool SaveToElement() = 0;
};

// The editor of an element kind (TEXTELEM_*), or null for a kind that has none.
std::unique_ptr<CElemEditor> gf_CreateElemEditor(int kind);
