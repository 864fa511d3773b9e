#pragma once

// The document-preview renderer: the marking curves of entities fitted, with a small margin,
// into a white picture of the given size, each in its pen's colour. Used for the preview a
// document file stores and for the import dialogs' previews.

#include <QImage>

#include <vector>

class CEntity;

// A null image for a size below 1 or above 4096 pixels; a white one when the entities have
// nothing to draw.
QImage gf_DrawPrevBitmap(const std::vector<const CEntity*>& ents, int width, int height);
