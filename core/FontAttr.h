#pragma once

// A font set (the configuration's and the size conversions' order: font, width, height, ...)
// into a text's font record (font, height, width, ...). The TEXT command and the text pages both
// use it.

#include "platform/fennix/text/EntSuperText.h"

// Width and height change places; character space, angle and space width are copied; the
// record's bold and italic stay as they are.
void ConvertFontAttr(const tagFontSet& src, CFontAttrib& dst);
